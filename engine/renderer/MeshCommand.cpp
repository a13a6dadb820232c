/*
 * Draws one indexed mesh in three steps: a set-up of state and buffers, the uniforms and draw
 * call, and a tear-down. init must run first, because it stores the handles and computes the
 * material id by which the renderer lets neighbouring commands share one set-up. Where shareable
 * vertex arrays are supported, the buffer and attribute bindings are recorded in an array at the
 * first set-up; otherwise each set-up binds them again. The vertex array is the one GL object this
 * class creates and deletes.
 */
#include "engine/renderer/MeshCommand.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d {

MeshCommand::MeshCommand() {
    m_type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand() {
    releaseVAO();
}

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
                       GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat,
                       int64_t indexCount, const Mat4& mv) {
    m_globalOrder = globalOrder;
    m_textureID = textureID;
    m_glProgramState = glProgramState;
    m_blendType = blendType;
    m_vertexBuffer = vertexBuffer;
    m_indexBuffer = indexBuffer;
    m_primitive = primitive;
    m_indexFormat = indexFormat;
    m_indexCount = indexCount;
    m_mv = mv;
    // A command without a program state hashes program 0, so its id still tells textures and
    // blends apart.
    GLuint program = glProgramState != nullptr ? glProgramState->getGLProgram()->getProgram() : 0;
    m_materialID = hashMaterialID(program, textureID, blendType);
}

void MeshCommand::preBatchDraw() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (m_cullFaceEnabled) {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(m_cullFace);
    }
    if (m_depthTestEnabled) {
        gl.glEnable(GL_DEPTH_TEST);
    }
    if (m_depthWriteEnabled) {
        gl.glDepthMask(GL_TRUE);
    }
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    // Building waits for the first draw, when init has supplied the buffers and program state to
    // record; later draws find m_vao set.
    if (Configuration::getInstance()->supportsShareableVAO() && m_vao == 0) {
        buildVAO();
    }
    // The test is on m_vao and not on the configuration, so a build that yields no name also falls
    // back to plain bindings.
    if (m_vao == 0) {
        // GL ties attribute pointers to the array buffer bound when they are set, so this bind
        // comes before applyAttributes.
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        if (m_glProgramState != nullptr) {
            m_glProgramState->applyAttributes(true);
        }
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    } else {
        GL::bindVAO(m_vao);
    }
}

void MeshCommand::buildVAO() {
    releaseVAO();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glGenVertexArraysOES(1, &m_vao);
    GL::bindVAO(m_vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (m_glProgramState != nullptr) {
        uint32_t flags = m_glProgramState->getVertexAttribsFlags();
        // Bit i stands for attribute i: flags of 5 (binary 101) enable attributes 0 and 2, and the
        // loop stops once no set bit is left.
        for (GLuint i = 0; flags != 0; ++i, flags >>= 1) {
            if ((flags & 1) != 0) {
                gl.glEnableVertexAttribArray(i);
            }
        }
        m_glProgramState->applyAttributes(false);
    }
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // The element buffer binding is part of the vertex array's state. The array is unbound first,
    // since binding element buffer 0 while it was current would erase the index buffer just
    // recorded.
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (m_vao != 0) {
        plat::gl::api().glDeleteVertexArraysOES(1, &m_vao);
        m_vao = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::batchDraw() {
    if (m_glProgramState != nullptr) {
        m_glProgramState->setUniformVec4("u_color", m_displayColor);
        if (m_matrixPaletteSize != 0 && m_matrixPalette != nullptr) {
            // Straight to GL, past the uniform cache; the callback outlives this draw in the shared
            // state, so it keeps the palette itself rather than this command.
            m_glProgramState->setUniformCallback(
                "u_matrixPalette",
                [palette = m_matrixPalette, size = m_matrixPaletteSize](GLProgram*, Uniform* uniform) {
                    plat::gl::api().glUniform4fv(uniform->location, size, reinterpret_cast<const GLfloat*>(palette));
                });
        }
        // The program goes first, because glUniform calls write to the program in use.
        m_glProgramState->applyGLProgram(m_mv);
        m_glProgramState->applyUniforms();
    }
    // With an element buffer bound, the null pointer means byte offset 0 in it.
    plat::gl::api().glDrawElements(m_primitive, static_cast<GLsizei>(m_indexCount), m_indexFormat, nullptr);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(m_indexCount);
}

// The renderer calls this on the command that ran preBatchDraw, even when others have drawn since,
// so the flags and m_vao read here match that set-up. State goes back to disabled, not to what it
// was before.
void MeshCommand::postBatchDraw() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (m_cullFaceEnabled) {
        gl.glDisable(GL_CULL_FACE);
    }
    if (m_depthTestEnabled) {
        gl.glDisable(GL_DEPTH_TEST);
    }
    if (m_depthWriteEnabled) {
        gl.glDepthMask(GL_FALSE);
    }
    if (m_vao == 0) {
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        GL::bindVAO(0);
    }
}

}  // namespace lumo2d
