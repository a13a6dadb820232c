/*
 * Sets up the ES2 engine and does its basic drawing: it loads shaders, builds frame buffers and
 * draws 2D shapes and lines. Init builds the programs and so has to run before any drawing;
 * CreateRenderEngineES2 sees to that. The Begin functions set m_pProgCurr, from which DrawShape2D
 * and EndDraw take their attribute locations. Begin2D goes before DrawTexture2D and BeginLines
 * before DrawLine, because the draw calls send only what changes from one shape or line to the
 * next.
 */
#include "game3d/render/CRenderEngineES2.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/Check.h"
#include "game3d/core/GLState.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CShape.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

#include <memory>

using namespace Hollo3D;

namespace {

// The newline ends the directive; without it the first line of the shader source would become part
// of the macro.
constexpr const char* kDefineReflectSkybox = "#define ENABLE_REFLECT_SKYBOX \n";

// Two points, four floats apart, and their packed colours.
struct SLineBuffer {
    // Floats 3 and 7 are padding: GL reads three floats per point and steps 16 bytes, so the
    // second point starts at index 4.
    float points[8];
    uint32_t colors[2];
};
// Static because BeginLines gives GL the addresses of these arrays and GL reads them later, at
// each DrawLine.
SLineBuffer s_es2Lines{};

// Holds the one quad that DrawTexture2D reuses when it is given no shape. It is returned by
// reference so that the caller can fill it on first use.
std::unique_ptr<CShape>& shape2D() {
    static std::unique_ptr<CShape> shape;
    return shape;
}

}  // namespace

// glGetString needs a current GL context, so the context has to exist before the engine is made.
CRenderEngineES2::CRenderEngineES2(const plat::gl::RenderTargetFunctions& renderTarget)
    : CRenderEngineGL(renderTarget) {
    GLSLVersion = reinterpret_cast<const char*>(plat::gl::api().glGetString(GL_SHADING_LANGUAGE_VERSION));
}

CRenderEngineES2::~CRenderEngineES2() {
    ReleaseFBOs(false);
}

// The engine comes from a plain new, so the caller has to delete it.
CRenderEngineES2* CreateRenderEngineES2(const plat::gl::RenderTargetFunctions& renderTarget) {
    auto* engine = new CRenderEngineES2(renderTarget);
    engine->Init();
    return engine;
}

// The bytes are copied out with an explicit length, because the buffer belongs to a local file
// object and need not end in a zero.
std::string CRenderEngineES2::LoadShaderCode(const char* name) {
    CIOmemory file;
    const int nSize = file.LoadFile((std::string("shader/") + name).c_str());
    HOLLO_CHECK(nSize > 0);
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(nSize));
}

void CRenderEngineES2::Init() {
    CRenderEngineGL::Init();
    if (CAppEngine::m_pResource != nullptr) {
        // The empty string stands in for a null version, which %s cannot print.
        CAppEngine::m_pResource->Log("=== GLSL: %s", GLSLVersion != nullptr ? GLSLVersion : "");
    }
    m_progSimple.Create(LoadShaderCode("Simple.es2.vert").c_str(), LoadShaderCode("Simple.es2.frag").c_str());
    m_progRect.Create(LoadShaderCode("Rect.es2.vert").c_str(), LoadShaderCode("Rect.es2.frag").c_str());
    // The sky-box sources are kept in strings because two programs are built from them; the
    // reflecting one differs only by the define in front of its vertex shader.
    const std::string skyboxVertex = LoadShaderCode("Skybox.es2.vert");
    const std::string skyboxFragment = LoadShaderCode("Skybox.es2.frag");
    m_progSkybox.Create(skyboxVertex.c_str(), skyboxFragment.c_str());
    m_progReflectSkybox.Create((kDefineReflectSkybox + skyboxVertex).c_str(), skyboxFragment.c_str());
    // Cartoon mode counts only together with pixel lighting: with RENDER_CARTOON alone the masked
    // value lacks the pixel bit, so both arguments are false.
    SetLightingMode(
        (RenderFlags & RENDER_PIXEL_LIGHTING) != 0,
        (RenderFlags & (RENDER_PIXEL_LIGHTING | RENDER_CARTOON)) == (RENDER_PIXEL_LIGHTING | RENDER_CARTOON));
    m_pProgCurr = &m_progSimple;
    CheckGLError();
}

// GL answers for the render buffer bound at the moment, so the one to be measured has to be bound
// first.
void CRenderEngineES2::GetRenderbufferSize(int* width, int* height) {
    m_rt.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, width);
    m_rt.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, height);
}

void CRenderEngineES2::BindOSRenderbuffer() {
    m_rt.glBindRenderbuffer(GL_RENDERBUFFER, m_fboOS.m_nColorBuffer);
}

// The smaller levels are computed from the image just uploaded, so the order of the two calls
// matters. glGenerateMipmap works on the texture bound to GL_TEXTURE_2D.
void CRenderEngineES2::TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height,
                                        int border, uint32_t format, uint32_t type, const void* pixels) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    gl.glGenerateMipmap(GL_TEXTURE_2D);
}

// Leaves the new buffer bound, which GenerateFBO relies on when it allocates storage straight
// afterwards.
uint32_t CRenderEngineES2::GenRenderbuffer() {
    GLuint name = 0;
    m_rt.glGenRenderbuffers(1, &name);
    m_rt.glBindRenderbuffer(GL_RENDERBUFFER, name);
    return name;
}

// Leaves the new frame buffer bound, so the attachments GenerateFBO makes next go to it.
uint32_t CRenderEngineES2::GenFramebuffer() {
    GLuint name = 0;
    m_rt.glGenFramebuffers(1, &name);
    m_rt.glBindFramebuffer(GL_FRAMEBUFFER, name);
    return name;
}

// Gives the record at most one colour and one depth attachment. Within each pair the render buffer
// flag wins: if both colour flags are set, no colour texture is made.
void CRenderEngineES2::GenerateFBO(SFrameBuffer& frameBuffer, int width, int height, uint32_t flags) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLint oldFrameBuffer = 0;
    GLint oldRenderBuffer = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFrameBuffer);
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);

    // A record made before: its objects go, all but the colour render buffer flag 0x001 reuses.
    const uint32_t colorBuffer = frameBuffer.m_nColorBuffer;
    // A zero handle hides the colour buffer from DeleteFBO while the rest of the record is
    // deleted; the handle is put back right after.
    frameBuffer.m_nColorBuffer = 0;
    CRenderEngineGL::DeleteFBO(frameBuffer);
    frameBuffer.m_nColorBuffer = colorBuffer;
    // Without the flag nothing below would use the old colour buffer again, so it is deleted here
    // rather than leaked.
    if ((flags & SFrameBuffer::FBO_COLOR_BUFFER) == 0 && colorBuffer != 0) {
        m_rt.glDeleteRenderbuffers(1, &frameBuffer.m_nColorBuffer);
        frameBuffer.m_nColorBuffer = 0;
    }

    frameBuffer.m_nWidth = static_cast<uint32_t>(width);
    frameBuffer.m_nHeight = static_cast<uint32_t>(height);
    frameBuffer.m_nFlags = flags;
    frameBuffer.m_nFrameBuffer = GenFramebuffer();

    if ((flags & SFrameBuffer::FBO_COLOR_BUFFER) != 0) {
        // Storage is allocated only for a new buffer. A reused one keeps the size it has, so the
        // caller has to pass the width and height that match it.
        if (frameBuffer.m_nColorBuffer == 0) {
            frameBuffer.m_nColorBuffer = GenRenderbuffer();
            m_rt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        }
        m_rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       frameBuffer.m_nColorBuffer);
    } else if ((flags & SFrameBuffer::FBO_COLOR_TEXTURE) != 0) {
        frameBuffer.m_pTexColor = CTexture::CreateColorTarget(width, height);
        m_rt.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                    frameBuffer.m_pTexColor->m_nTexture, 0);
    }

    if ((flags & SFrameBuffer::FBO_DEPTH_BUFFER) != 0) {
        // The stencil flag is read only here, so it has no effect without FBO_DEPTH_BUFFER.
        const bool stencil = (flags & SFrameBuffer::FBO_STENCIL) != 0;
        frameBuffer.m_nDepthBuffer = GenRenderbuffer();
        m_rt.glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, width,
                                   height);
        m_rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       frameBuffer.m_nDepthBuffer);
        // Depth and stencil share one packed buffer, and ES2 has a separate attachment point for
        // each, so the same buffer is attached twice.
        if (stencil) {
            m_rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           frameBuffer.m_nDepthBuffer);
        }
    } else if ((flags & SFrameBuffer::FBO_DEPTH_TEXTURE) != 0) {
        frameBuffer.m_pTexDepth = CTexture::CreateDepthTarget(width, height);
        m_rt.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                    frameBuffer.m_pTexDepth->m_nTexture, 0);
    }

    // The status is that of the bound frame buffer, so it has to be checked before the old binding
    // returns. Flags that ask for no attachment fail here too.
    const GLenum fboStatus = m_rt.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    HOLLO_CHECK(GL_FRAMEBUFFER_COMPLETE == fboStatus);
    m_rt.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    m_rt.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFrameBuffer));
    CheckGLError();
}

// The viewport belongs to the context and not to the frame buffer, so it is set to the whole
// target on every bind. A caller that wants a smaller area has to set it after this call.
void CRenderEngineES2::BindFBO(SFrameBuffer& frameBuffer) {
    m_rt.glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.m_nFrameBuffer);
    ApplyWriteMasks(frameBuffer);
    SetViewportScissor(0, 0, static_cast<int>(frameBuffer.m_nWidth), static_cast<int>(frameBuffer.m_nHeight));
}

// Turns off the current program's vertex arrays, so that a later draw with another program does
// not read through pointers left enabled here.
void CRenderEngineES2::EndDraw() {
    if (m_pProgCurr == nullptr) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (int32_t location : {m_pProgCurr->m_nColor, m_pProgCurr->m_nTexCoord, m_pProgCurr->m_nNormal}) {
        // A location of -1 means the linked program does not use that attribute; cast to unsigned
        // it would be an invalid index.
        if (location != -1) {
            gl.glDisableVertexAttribArray(static_cast<GLuint>(location));
        }
    }
    gl.glDisableVertexAttribArray(static_cast<GLuint>(m_pProgCurr->m_nVertex));
    // With an index buffer still bound, a later indexed draw from client memory would have its
    // pointer taken as an offset into that buffer.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CRenderEngineES2::BeginSimple() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDisable(GL_BLEND);
    m_pProgCurr = &m_progSimple;
    gl.glUseProgram(m_progSimple.m_nProgram);
    m_progSimple.Begin();
    // Runs after the switch of program, so it is the simple program's arrays that are turned off.
    EndDraw();
}

// Starts drawing into the record m_pFBO points to, which has to be set. The blend, depth and cull
// states chosen here stay in force after the 2D drawing, so a 3D pass has to set its own.
void CRenderEngineES2::Begin2D(const Matrix4& projection) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    BindFBO(*m_pFBO);
    m_pProgCurr = &m_progRect;
    gl.glUseProgram(m_progRect.m_nProgram);
    m_progRect.Begin();
    gl.glUniformMatrix4fv(m_progRect.m_nProjection, 1, GL_FALSE, &projection[0][0]);
    // Without a depth test, later shapes cover earlier ones, and without culling a matrix that
    // mirrors a shape does not make it vanish.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The 2D shapes are client memory.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glEnableVertexAttribArray(static_cast<GLuint>(m_progRect.m_nVertex));
    gl.glEnableVertexAttribArray(static_cast<GLuint>(m_progRect.m_nTexCoord));
}

// Needs the arrays Begin2D enabled and no array buffer bound, or the addresses would be taken as
// offsets. A stride of 8 bytes is two floats. The shape has to live only until the draw call
// returns.
void CRenderEngineES2::DrawShape2D(const CShape& shape) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glVertexAttribPointer(static_cast<GLuint>(m_pProgCurr->m_nVertex), 2, GL_FLOAT, GL_FALSE, 8,
                             shape.m_vVert.data());
    gl.glVertexAttribPointer(static_cast<GLuint>(m_pProgCurr->m_nTexCoord), 2, GL_FLOAT, GL_FALSE, 8,
                             shape.m_vTex.data());
    gl.glDrawArrays(shape.m_nPrimitive, 0, shape.m_nNumVert);
}

// Without a shape the texture is drawn on the shared quad at its own size, so a 256 x 128 texture
// covers 256 x 128 units before the modelview. The quad is rebuilt on each such call, since it may
// still have the size of an earlier texture.
void CRenderEngineES2::DrawTexture2D(const CTexture* texture, const Matrix4& modelview, const Vector4& color,
                                     const CShape* shape) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (shape == nullptr) {
        std::unique_ptr<CShape>& quad = shape2D();
        if (!quad) {
            quad = std::make_unique<CShape>(4, GL_TRIANGLE_FAN);
        }
        quad->BuildRoundRect(0.0f, 0.0f, static_cast<float>(texture->m_nWidth), static_cast<float>(texture->m_nHeight),
                             0.0f);
        // For a flipped texture v starts at 1 and has a height of -1, so it runs down to 0 instead
        // of up from 0.
        if (texture->m_bFlip != 0) {
            quad->SetTexRect(0.0f, 1.0f, 1.0f, -1.0f);
        } else {
            quad->SetTexRect(0.0f, 0.0f, 1.0f, 1.0f);
        }
        shape = quad.get();
    }
    gl.glUniformMatrix4fv(m_progRect.m_nModelview, 1, GL_FALSE, &modelview[0][0]);
    // No array is enabled for the colour, so this one constant value applies to every vertex of
    // the shape.
    gl.glVertexAttrib4f(CProgram::ATTRIB_COLOR, color.x, color.y, color.z, color.w);
    gl.glBindTexture(GL_TEXTURE_2D, texture->m_nTexture);
    DrawShape2D(*shape);
}

// Sets up the state that the DrawLine calls share. The model matrix is the identity, so line ends
// are given in world space.
void CRenderEngineES2::BeginLines(const Matrix4& projection, const Matrix4& view) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    BeginSimple();
    m_progSimple.ActiveMatrix(projection, view, Matrix4(1.0f));
    if (CAppEngine::m_pTexWhite != nullptr) {
        gl.glBindTexture(GL_TEXTURE_2D, CAppEngine::m_pTexWhite->m_nTexture);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glEnableVertexAttribArray(static_cast<GLuint>(m_progSimple.m_nVertex));
    // Set once for many lines: GL reads client memory only when it draws, so DrawLine just has to
    // rewrite the same array.
    gl.glVertexAttribPointer(static_cast<GLuint>(m_progSimple.m_nVertex), 3, GL_FLOAT, GL_FALSE, 16, s_es2Lines.points);
    if (m_progSimple.m_nColor != -1) {
        gl.glEnableVertexAttribArray(static_cast<GLuint>(m_progSimple.m_nColor));
        // Three of each colour's four bytes are read, and 255 becomes 1.0. On a little-endian
        // machine the lowest byte comes first, so 0x0000FF is red; the top byte has no effect.
        gl.glVertexAttribPointer(static_cast<GLuint>(m_progSimple.m_nColor), 3, GL_UNSIGNED_BYTE, GL_TRUE, 4,
                                 s_es2Lines.colors);
    }
}

// Overwrites the shared arrays and draws at once, one call for each line. Another program or array
// binding set since BeginLines would break it.
void CRenderEngineES2::DrawLine(const Vector3& a, const Vector3& b, uint32_t colorA, uint32_t colorB) {
    s_es2Lines.points[0] = a.x;
    s_es2Lines.points[1] = a.y;
    s_es2Lines.points[2] = a.z;
    s_es2Lines.points[4] = b.x;
    s_es2Lines.points[5] = b.y;
    s_es2Lines.points[6] = b.z;
    s_es2Lines.colors[0] = colorA;
    s_es2Lines.colors[1] = colorB;
    plat::gl::api().glDrawArrays(GL_LINES, 0, 2);
}
