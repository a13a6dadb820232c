#pragma once
// The part of the render engine that needs no program: GL defaults and capability logging, the
// built-in geometry, the five frame-buffer records, pixel read-back and the window pass. Frame and
// render buffers go through the context's render-target table, given at construction.

#include "game3d/core/SFrameBuffer.h"
#include "game3d/render/IRenderEngine.h"

namespace Hollo3D {
class CTouchTracker;
}

namespace plat::gl {
struct RenderTargetFunctions;
}

class CRenderEngineGL : public IRenderEngine {
public:
    explicit CRenderEngineGL(const plat::gl::RenderTargetFunctions& renderTarget);
    ~CRenderEngineGL() override;
    CRenderEngineGL(const CRenderEngineGL&) = delete;
    CRenderEngineGL& operator=(const CRenderEngineGL&) = delete;

    void Init() override;
    void CreateScreenFBO(int width, int height) override;
    void ReleaseFBOs(bool keepEffects) override;
    bool CreateOSRenderbuffer() override;
    bool ReadPixels(TextureDescription& image, int x, int y, int width, int height) override;
    // Deletes the record's GL objects and textures and zeroes it.
    void DeleteFBO(SFrameBuffer& frameBuffer) override;
    void GenerateFBO_MSAA(SFrameBuffer& frameBuffer, int width, int height, int samples) override;
    // The window stack, then the overlays the option word asks for.
    void RenderWindows() override;
    // The tracker's path, when it holds 2 points or more: a red cross at the newest point and lines
    // back through the older ones, coloured by what the touch captured.
    void DrawTouchTrace(const Hollo3D::CTouchTracker& tracker);
    void BeginLines(const Hollo3D::Matrix4& /*projection*/, const Hollo3D::Matrix4& /*view*/) override {}
    void DrawLine(const Hollo3D::Vector3& /*a*/, const Hollo3D::Vector3& /*b*/, uint32_t /*colorA*/,
                  uint32_t /*colorB*/) override {}

    // The platform view's screen buffers: the engine never makes or deletes these.
    void SetFBO_OS(uint32_t frameBuffer, uint32_t renderBuffer, uint32_t width, uint32_t height, uint32_t flags);

    // glGetError, logged with "glGetError(%x)" when set.
    static uint32_t CheckGLError();

    SFrameBuffer* m_pFBO;  // the record the passes bind; the game points it at its own
    SFrameBuffer m_fboOS;
    SFrameBuffer m_fboMSAA;
    SFrameBuffer m_fboShadow;
    SFrameBuffer m_fboReflect;
    SFrameBuffer m_fboRefract;

    Hollo3D::CGeom* m_pGeomAxis = nullptr;
    Hollo3D::CGeom* m_pGeomBoxRGB = nullptr;
    Hollo3D::CGeom* m_pGeomScreen = nullptr;
    Hollo3D::CGeom* m_pGeomFarGrid = nullptr;

protected:
    const plat::gl::RenderTargetFunctions& m_rt;
};
