/*
 * Holds the part of the engine that does not depend on a shading method: default GL state, a few
 * shared geoms, the frame buffer records, pixel read-back and the window and debug overlays. The
 * constructor already queries GL, so a context must be current by then, and Init has to run before
 * anything draws the shared geoms. The render targets are SFrameBuffer records whose ids and flags
 * tell the rest of the engine what exists, with 0 meaning none. m_pFBO points at the record that
 * drawing and read-back take as their output.
 */
#include "game3d/render/CRenderEngineGL.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/Check.h"
#include "game3d/core/GeomBuilders.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CWidget.h"
#include "game3d/ui/CWinUI.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace Hollo3D;

namespace {

// GL returns null when the query fails, for instance without a current context, so users of the
// stored strings test for null. The text belongs to GL and must not be freed.
const char* glString(GLenum name) {
    return reinterpret_cast<const char*>(plat::gl::api().glGetString(name));
}

template <typename... Args>
void logEngineGL(const char* format, Args... args) {
    // Messages are dropped while no resource manager is set, so logging can be called at any time.
    if (CAppEngine::m_pResource != nullptr) {
        CAppEngine::m_pResource->Log(format, args...);
    }
}

}  // namespace

CRenderEngineGL::CRenderEngineGL(const plat::gl::RenderTargetFunctions& renderTarget)
    : m_pFBO(&m_fboOS), m_rt(renderTarget) {
    GLVendor = glString(GL_VENDOR);
    GLRenderer = glString(GL_RENDERER);
    GLVersion = glString(GL_VERSION);
    GLExtensions = glString(GL_EXTENSIONS);
}

CRenderEngineGL::~CRenderEngineGL() {
    delete m_pGeomAxis;
    delete m_pGeomBoxRGB;
    delete m_pGeomScreen;
    delete m_pGeomFarGrid;
}

void CRenderEngineGL::Init() {
    logEngineGL("=== Vendor: %s, GPU: %s", GLVendor != nullptr ? GLVendor : "",
                GLRenderer != nullptr ? GLRenderer : "");
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (GLExtensions != nullptr && std::strstr(GLExtensions, "GL_EXT_texture_filter_anisotropic") != nullptr) {
        GLfloat maximum = 0;
        gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        logEngineGL("GL_EXT_texture_filter_anisotropic: max(%3.1f)", static_cast<double>(maximum));
        // The preset acts as an upper limit: with a preset of 4 and a driver maximum of 16 it
        // stays 4, and with a driver maximum of 2 it drops to 2. Without the extension it becomes
        // 0.
        CTexture::s_fMaxAnisotropy = std::min(maximum, CTexture::s_fMaxAnisotropy);
    } else {
        CTexture::s_fMaxAnisotropy = 0.0f;
    }

    gl.glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    gl.glFrontFace(GL_CCW);
    gl.glCullFace(GL_BACK);
    // Rows of uploaded images are taken as tightly packed. With GL's default of 4, a row of 5 RGB
    // pixels would be read as 16 bytes instead of 15 and the image would shear.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);

    m_pGeomAxis = CreateAxisXYZ(1.0f);
    m_pGeomBoxRGB = CreateBoxRGB(2.0f, 2.0f, 2.0f);
    m_pGeomScreen = CreatePlane(1, 1, 0xFFFFFFFF, false, 2.01f, 2.01f, -1.0f, 1.0f, 1.0f);
    m_pGeomFarGrid = CreatePlane(10, 10, 0xFFFFFFFF, false, 1.98f, 1.98f, 1.0f, 1.0f, 1.0f);
    for (CGeom* geom : {m_pGeomAxis, m_pGeomBoxRGB, m_pGeomScreen, m_pGeomFarGrid}) {
        geom->UploadVBO();
    }
    CheckGLError();
}

// Only records ids made elsewhere and calls no GL. ReleaseFBOs later deletes them like any others
// in the record.
void CRenderEngineGL::SetFBO_OS(uint32_t frameBuffer, uint32_t renderBuffer, uint32_t width, uint32_t height,
                                uint32_t flags) {
    m_fboOS.m_nFrameBuffer = frameBuffer;
    m_fboOS.m_nColorBuffer = renderBuffer;
    m_fboOS.m_nWidth = width;
    m_fboOS.m_nHeight = height;
    m_fboOS.m_nFlags = flags;
    logEngineGL("SetFBO_OS: frame(%d), render(%d), (%dx%d)", static_cast<int>(frameBuffer),
                static_cast<int>(renderBuffer), static_cast<int>(width), static_cast<int>(height));
}

// glGetError hands out one recorded error and clears it, so a reported code may come from any GL
// call since the previous check.
uint32_t CRenderEngineGL::CheckGLError() {
    const GLenum error = plat::gl::api().glGetError();
    if (error != GL_NO_ERROR) {
        logEngineGL("glGetError(%x)", static_cast<unsigned>(error));
    }
    return error;
}

void CRenderEngineGL::CreateScreenFBO(int width, int height) {
    if (MultisampleCount < 1) {
        // The stencil option applies to the single-sampled screen only.
        const uint32_t stencil = (RenderFlags & RENDER_SCREEN_STENCIL) != 0 ? uint32_t(SFrameBuffer::FBO_STENCIL) : 0u;
        GenerateFBO(m_fboOS, width, height, SFrameBuffer::FBO_COLOR_BUFFER | SFrameBuffer::FBO_DEPTH_BUFFER | stencil);
    } else {
        // With multisampling the scene is drawn into m_fboMSAA, which has its own depth, and only
        // its colour is copied here, so the screen buffer needs no depth.
        GenerateFBO(m_fboOS, width, height, SFrameBuffer::FBO_COLOR_BUFFER);
        GenerateFBO_MSAA(m_fboMSAA, width, height, MultisampleCount);
    }
}

// With keepEffects the shadow, reflection and refraction targets survive, for when only the screen
// buffers have to be rebuilt.
void CRenderEngineGL::ReleaseFBOs(bool keepEffects) {
    DeleteFBO(m_fboOS);
    DeleteFBO(m_fboMSAA);
    if (!keepEffects) {
        DeleteFBO(m_fboShadow);
        DeleteFBO(m_fboReflect);
        DeleteFBO(m_fboRefract);
    }
}

// Makes and binds a colour renderbuffer but gives it no storage; that is left to the caller. When
// one already exists it returns false and binds nothing.
bool CRenderEngineGL::CreateOSRenderbuffer() {
    if (m_fboOS.m_nColorBuffer != 0) {
        return false;
    }
    m_rt.glGenRenderbuffers(1, &m_fboOS.m_nColorBuffer);
    m_rt.glBindRenderbuffer(GL_RENDERBUFFER, m_fboOS.m_nColorBuffer);
    return true;
}

// A width or height below 1 asks for the full size, and the result is cut to the record. On an 800
// pixel wide target, x 700 with width 200 reads 100 pixels. Sizes come from m_pFBO but GL reads
// the bound frame buffer, so the two must agree. An empty area returns false before the image is
// touched.
bool CRenderEngineGL::ReadPixels(TextureDescription& image, int x, int y, int width, int height) {
    const SFrameBuffer& record = *m_pFBO;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (width < 1) {
        width = static_cast<int>(record.m_nWidth);
    }
    if (height < 1) {
        height = static_cast<int>(record.m_nHeight);
    }
    width = std::min(width, static_cast<int>(record.m_nWidth) - x);
    height = std::min(height, static_cast<int>(record.m_nHeight) - y);
    if (width < 1 || height < 1) {
        return false;
    }
    image.Reset();
    if (!image.Create(width, height, 4)) {
        return false;
    }
    // Four bytes per pixel match the image created above, and rows of that size need no padding
    // under GL's default pack alignment. GL delivers the bottom row first.
    m_rt.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.m_pPixels);
    return true;
}

// Frees what the record owns, be it renderbuffers or textures, and zeroes each field, so a second
// call finds nothing to delete.
void CRenderEngineGL::DeleteFBO(SFrameBuffer& frameBuffer) {
    if (frameBuffer.m_nFrameBuffer != 0) {
        m_rt.glDeleteFramebuffers(1, &frameBuffer.m_nFrameBuffer);
        frameBuffer.m_nFrameBuffer = 0;
    }
    for (uint32_t* buffer : {&frameBuffer.m_nColorBuffer, &frameBuffer.m_nDepthBuffer}) {
        if (*buffer != 0) {
            m_rt.glDeleteRenderbuffers(1, buffer);
            *buffer = 0;
        }
    }
    delete frameBuffer.m_pTexColor;
    frameBuffer.m_pTexColor = nullptr;
    delete frameBuffer.m_pTexDepth;
    frameBuffer.m_pTexDepth = nullptr;
    frameBuffer.m_nWidth = 0;
    frameBuffer.m_nHeight = 0;
    frameBuffer.m_nFlags = 0;
}

// Overwrites the ids in the record without deleting them, so a used record must go through
// DeleteFBO first. Storage and attachment calls act on the bound objects, hence each renderbuffer
// is set up and attached before the next is made.
void CRenderEngineGL::GenerateFBO_MSAA(SFrameBuffer& frameBuffer, int width, int height, int samples) {
    frameBuffer.m_nWidth = static_cast<uint32_t>(width);
    frameBuffer.m_nHeight = static_cast<uint32_t>(height);
    frameBuffer.m_nFlags = SFrameBuffer::FBO_MULTISAMPLE;
    frameBuffer.m_nFrameBuffer = GenFramebuffer();
    frameBuffer.m_nColorBuffer = GenRenderbuffer();
    m_rt.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8_OES, width, height);
    m_rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameBuffer.m_nColorBuffer);
    frameBuffer.m_nDepthBuffer = GenRenderbuffer();
    // Depth uses the same sample count and size as colour; with differing sample counts the frame
    // buffer would not be complete.
    m_rt.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24_OES, width, height);
    m_rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameBuffer.m_nDepthBuffer);
    const GLenum fboStatus = m_rt.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    HOLLO_CHECK(GL_FRAMEBUFFER_COMPLETE == fboStatus);
    CheckGLError();
}

void CRenderEngineGL::RenderWindows() {
    CWinUI::DrawWindows(false);
    constexpr uint32_t overlays = RENDER_SHOW_SHADOWMAP | RENDER_SHOW_REFLECTION | RENDER_SHOW_REFRACTION |
                                  RENDER_SHOW_TOUCHES | RENDER_DEBUG_WINDOWS;
    if ((RenderFlags & overlays) == 0) {
        return;
    }
    if ((RenderFlags & RENDER_DEBUG_WINDOWS) != 0) {
        CWinUI::DrawWindows(true);
    }
    const float width = static_cast<float>(CAppEngine::m_nCurrWidth);
    const float height = static_cast<float>(CAppEngine::m_nCurrHeight);
    // Origin at the top left, y down.
    Matrix4 projection(1.0f);
    // Maps pixels to clip space: at width 800, x 0 gives -1, 400 gives 0 and 800 gives 1. The
    // negative y factor puts y 0 at the top.
    projection[0][0] = 2.0f / width;
    projection[1][1] = -2.0f / height;
    projection[2][2] = -1.0f;
    projection[3][0] = -1.0f;
    projection[3][1] = 1.0f;
    Begin2D(projection);

    const std::array<std::pair<uint32_t, const CTexture*>, 3> thumbnails = {{
        {RENDER_SHOW_REFLECTION, m_fboReflect.m_pTexColor},
        {RENDER_SHOW_REFRACTION, m_fboRefract.m_pTexColor},
        {RENDER_SHOW_SHADOWMAP, m_fboShadow.m_pTexDepth},
    }};
    for (size_t place = 0; place < thumbnails.size(); ++place) {
        const auto& [bit, texture] = thumbnails[place];
        // The width test also protects the division below.
        if ((RenderFlags & bit) == 0 || texture == nullptr || texture->m_nWidth == 0) {
            continue;
        }
        // 256 pixels wide on a line 10 pixels above the bottom, the bottom-up texture upright.
        const float scale = 256.0f / static_cast<float>(texture->m_nWidth);
        Matrix4 matrix(1.0f);
        matrix[0][0] = scale;
        matrix[1][1] = -scale;
        // Each thumbnail has a fixed place, at x 10, 276 or 542, so one that is switched off
        // leaves a gap.
        matrix[3][0] = 10.0f + 266.0f * static_cast<float>(place);
        matrix[3][1] = height - 10.0f;
        DrawTexture2D(texture, matrix, Vector4(1.0f, 1.0f, 1.0f, 1.0f), nullptr);
    }
    if ((RenderFlags & RENDER_SHOW_TOUCHES) != 0) {
        if (auto* app = dynamic_cast<CAppEngine*>(CAppEngine::m_pApp)) {
            BeginLines(projection, Matrix4(1.0f));
            for (int i = 0; i < CAppEngine::kTouchCount; ++i) {
                DrawTouchTrace(app->GetTouch(i));
            }
        }
    }
    EndDraw();
    CheckGLError();
}

// Needs the line drawing begun by BeginLines. Point 0 is the newest; it gets a red cross, and the
// path is drawn from there back in time. With fewer than two points nothing is drawn, not even the
// cross.
void CRenderEngineGL::DrawTouchTrace(const CTouchTracker& tracker) {
    // Colours with red in the lowest byte.
    constexpr uint32_t red = 0x0000FF;
    constexpr uint32_t darkCyan = 0x808000;
    constexpr uint32_t cyan = 0xFFFF00;
    constexpr uint32_t yellow = 0x00FFFF;
    constexpr uint32_t green = 0x00FF00;
    const int count = tracker.GetHistoryCount();
    if (count < 2) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const STouchPoint* newest = tracker.GetHistoryPoint(0);
    gl.glLineWidth(1.0f);
    DrawLine(Vector3(newest->x - 7.0f, newest->y - 7.0f, 0.0f), Vector3(newest->x + 7.0f, newest->y + 7.0f, 0.0f), red,
             red);
    DrawLine(Vector3(newest->x - 7.0f, newest->y + 7.0f, 0.0f), Vector3(newest->x + 7.0f, newest->y - 7.0f, 0.0f), red,
             red);
    gl.glLineWidth(2.0f);
    uint32_t color = green;
    // The path colour tells what the touch holds: cyan for a window, yellow for another widget,
    // green for none.
    if (tracker.m_pWidget != nullptr) {
        color = tracker.m_pWidget->m_nType == CWidget::kTagWindow ? cyan : yellow;
    }
    for (int j = 1; j < count; ++j) {
        const STouchPoint* older = tracker.GetHistoryPoint(j);
        const STouchPoint* newer = tracker.GetHistoryPoint(j - 1);
        // Each segment runs from dark cyan at its older end to the path colour at its newer one,
        // which shows the direction. The segment reaching the newest point ends in red.
        DrawLine(Vector3(older->x, older->y, 0.0f), Vector3(newer->x, newer->y, 0.0f), darkCyan, j == 1 ? red : color);
    }
}
