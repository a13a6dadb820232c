/*
 * Records a set of quads with its texture, blend and program state, and derives the material id
 * that decides whether neighbouring commands can share a draw call.
 */
#include "engine/renderer/QuadCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

namespace lumo2d {

QuadCommand::QuadCommand() {
    m_type = Type::QUAD_COMMAND;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
                       const V3F_C4B_T2F_Quad* quads, int64_t quadCount, const Mat4& mv) {
    m_globalOrder = globalOrder;
    m_quads = quads;
    m_quadsCount = quadCount;
    m_mv = mv;
    // An unchanged material keeps its id and skips the hash. A first init that equals the field
    // defaults keeps id 0, as generateMaterial gives for a null state.
    if (m_textureID != textureID || m_blendType != blendType || m_glProgramState != glProgramState) {
        m_textureID = textureID;
        m_blendType = blendType;
        m_glProgramState = glProgramState;
        generateMaterial();
    }
}

void QuadCommand::generateMaterial() {
    // Uniform values are not hashed, so states sharing a program but not their values would
    // otherwise get equal ids.
    if (m_glProgramState == nullptr || m_glProgramState->getUniformCount() > 0) {
        m_materialID = 0;
        return;
    }
    m_materialID = hashMaterialID(m_glProgramState->getGLProgram()->getProgram(), m_textureID, m_blendType);
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    if (m_glProgramState != nullptr) {
        m_glProgramState->apply(m_mv);
    }
}

}  // namespace lumo2d
