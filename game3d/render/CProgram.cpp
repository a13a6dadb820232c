/*
 * Builds a GL program from two shader texts, looks up its inputs and uploads the values for a
 * draw. Create links first and then calls the virtual InitParam, so a derived class adds its own
 * lookups by overriding that and calling the base version. ActiveMatrix and SetMaterial work with
 * the locations stored there and expect this program to be the one in use. Release undoes the
 * build and may be called again, since it sets the names back to 0.
 */
#include "game3d/render/CProgram.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CMaterial.h"
#include "game3d/core/CTexture.h"
#include "game3d/render/ProgramUniforms.h"
#include "platform/gl/GLFunctions.h"

#include <cstdio>
#include <cstdlib>

namespace Hollo3D {

namespace {

// Includes the terminator, so GL cuts a longer log to 255 characters.
constexpr GLsizei kInfoLogSize = 256;

// When the shader's or program's status is false: its info log to standard output, and exit 1.
template <typename GetStatus, typename GetLog>
void ProgramExitUnlessDone(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog) {
    // Starts as false, so a query that writes nothing counts as a failure.
    GLint done = GL_FALSE;
    getStatus(object, status, &done);
    if (done != GL_FALSE) {
        return;
    }
    // Zero-filled, so printing ends properly even when GL writes no log.
    char log[kInfoLogSize] = {};
    getLog(object, kInfoLogSize, nullptr, log);
    std::fputs(log, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

CProgram::~CProgram() {
    // Named with its class because virtual calls do not reach derived classes from a destructor. A
    // derived class that overrides Release must free its own objects itself.
    CProgram::Release();
}

uint32_t CProgram::CompileShader(const char* source, uint32_t type) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const GLuint shader = gl.glCreateShader(type);
    // No lengths are passed, so the source must end in a zero byte.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    ProgramExitUnlessDone(shader, GL_COMPILE_STATUS, gl.glGetShaderiv, gl.glGetShaderInfoLog);
    return shader;
}

// Overwrites the stored names, so a program that is already built needs Release first.
void CProgram::BuildProgram(const char* vertexSource, const char* fragmentSource) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nVertexShader = CompileShader(vertexSource, GL_VERTEX_SHADER);
    m_nFragmentShader = CompileShader(fragmentSource, GL_FRAGMENT_SHADER);
    m_nProgram = gl.glCreateProgram();
    gl.glAttachShader(m_nProgram, m_nVertexShader);
    gl.glAttachShader(m_nProgram, m_nFragmentShader);
    // Attribute bindings take effect only at the next link, so they must all come before
    // glLinkProgram. Names that a shader does not have do no harm.
    gl.glBindAttribLocation(m_nProgram, ATTRIB_VERTEX, "inVertex");
    gl.glBindAttribLocation(m_nProgram, ATTRIB_COLOR, "inColor");
    gl.glBindAttribLocation(m_nProgram, ATTRIB_NORMAL, "inNormal");
    gl.glBindAttribLocation(m_nProgram, ATTRIB_TEXCOORD, "inTexCoord");
    gl.glBindAttribLocation(m_nProgram, ATTRIB_BONEINDEX, "inBoneIndex");
    gl.glBindAttribLocation(m_nProgram, ATTRIB_BONEWEIGHT, "inBoneWeight");
    gl.glLinkProgram(m_nProgram);
    ProgramExitUnlessDone(m_nProgram, GL_LINK_STATUS, gl.glGetProgramiv, gl.glGetProgramInfoLog);
}

void CProgram::Create(const char* vertexSource, const char* fragmentSource) {
    // Locations exist only after linking, so the lookups must come second.
    BuildProgram(vertexSource, fragmentSource);
    InitParam();
}

void CProgram::Release() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (uint32_t* shader : {&m_nVertexShader, &m_nFragmentShader}) {
        if (*shader != 0) {
            // GL keeps a deleted shader alive while it is attached, so it is detached first, while
            // the program still exists.
            gl.glDetachShader(m_nProgram, *shader);
            gl.glDeleteShader(*shader);
            *shader = 0;
        }
    }
    if (m_nProgram != 0) {
        gl.glDeleteProgram(m_nProgram);
        m_nProgram = 0;
    }
}

void CProgram::InitParam() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // The sampler value below goes to the program in use, not to one named in the call. The
    // program stays in use afterwards, which derived versions can build on.
    gl.glUseProgram(m_nProgram);
    m_nProjection = gl.glGetUniformLocation(m_nProgram, "Projection");
    m_nModelview = gl.glGetUniformLocation(m_nProgram, "Modelview");
    m_nModelviewProjection = gl.glGetUniformLocation(m_nProgram, "ModelviewProjection");
    m_nSamplerDiffuse = gl.glGetUniformLocation(m_nProgram, "SamplerDiffuse");
    m_nCameraViewport = gl.glGetUniformLocation(m_nProgram, "CameraViewport");
    // Gives the location bound in BuildProgram, or -1 when the linked shaders do not use the
    // attribute.
    m_nVertex = gl.glGetAttribLocation(m_nProgram, "inVertex");
    m_nColor = gl.glGetAttribLocation(m_nProgram, "inColor");
    m_nNormal = gl.glGetAttribLocation(m_nProgram, "inNormal");
    m_nTexCoord = gl.glGetAttribLocation(m_nProgram, "inTexCoord");
    m_nBoneCount = gl.glGetUniformLocation(m_nProgram, "BoneCount");
    m_nBoneMatrixArray = gl.glGetUniformLocation(m_nProgram, "BoneMatrixArray");
    m_nBoneMatrixArrayIT = gl.glGetUniformLocation(m_nProgram, "BoneMatrixArrayIT");
    m_nBoneIndex = gl.glGetAttribLocation(m_nProgram, "inBoneIndex");
    m_nBoneWeight = gl.glGetAttribLocation(m_nProgram, "inBoneWeight");
    if (m_nSamplerDiffuse != -1) {
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glUniform1i(m_nSamplerDiffuse, 0);
    }
}

void CProgram::ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) {
    SetUniformMatrix(m_nProjection, projection);
    // Products apply from right to left: model to world, world to camera, then projection.
    const Matrix4 modelview = view * model;
    SetUniformMatrix(m_nModelview, modelview);
    SetUniformMatrix(m_nModelviewProjection, projection * modelview);
}

void CProgram::SetMaterial(const CMaterial& material, const Vector4& color) {
    // Multiplied component by component, alpha included: (1, 0.5, 0.5, 1) times (1, 1, 1, 0.5)
    // gives (1, 0.5, 0.5, 0.5).
    SetConstantAttribute(m_nColor, material.m_vColor * color);
    // Without a diffuse sampler the texture binding is left alone.
    if (m_nSamplerDiffuse != -1) {
        const CTexture* texture = material.m_pTexture[0];
        if (texture == nullptr) {
            // Must run before m_pTexWhite is read, because the bind below uses the pointer.
            CTexture::CreateWhite();
            texture = CAppEngine::m_pTexWhite;
        }
        // Binds to whichever unit is active. The sampler reads unit 0, so code that selects
        // another unit must switch back before this call.
        plat::gl::api().glBindTexture(GL_TEXTURE_2D, texture->m_nTexture);
    }
}

void CProgram::SetModelviewProjection(const Matrix4& matrix) {
    SetUniformMatrix(m_nModelviewProjection, matrix);
}

}  // namespace Hollo3D
