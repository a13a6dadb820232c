#pragma once
// The render engine as the rest of the engine reaches it, through CAppEngine::m_pRenderEngine:
// frame-buffer records, texture upload, the 3D passes of a scene and the 2D drawing of windows.
// One per process, made by CreateRenderEngineES2; main thread only (GL context).

#include "game3d/core/Vectormath.h"

#include <cstdint>
#include <vector>

struct SFrameBuffer;
class TextureDescription;

namespace Hollo3D {
class CBodyModel;
class CCamera;
class CGeom;
class CLight;
class CModelMesh;
class CScene;
class CShape;
class CTexture;
}  // namespace Hollo3D

class IRenderEngine {
public:
    virtual ~IRenderEngine() = default;

    virtual void GetRenderbufferSize(int* width, int* height) = 0;
    virtual void Init() = 0;
    virtual void CreateScreenFBO(int width, int height) = 0;
    virtual void ReleaseFBOs(bool keepEffects) = 0;
    virtual bool CreateOSRenderbuffer() = 0;
    virtual void BindOSRenderbuffer() = 0;
    // RGBA rows, bottom row first, of a rectangle of the current record (width or height below 1:
    // to its edge). False, the image untouched, when the rectangle is empty.
    virtual bool ReadPixels(TextureDescription& image, int x, int y, int width, int height) = 0;
    virtual void InitMirror(bool waterSpecular, int width, int height) = 0;
    virtual void InitWater(bool specular) = 0;
    virtual void SetLightingMode(bool pixelLighting, bool cartoon) = 0;
    virtual void InitShadowPrograms(bool pcf) = 0;
    virtual void RenderSceneFrame(Hollo3D::CScene* scene) = 0;
    virtual void SetLight(Hollo3D::CLight* light) = 0;
    virtual void InitShadowMap(int width, int height) = 0;
    virtual void GenerateFBO(SFrameBuffer& frameBuffer, int width, int height, uint32_t flags) = 0;
    virtual void DeleteFBO(SFrameBuffer& frameBuffer) = 0;
    // glTexImage2D with these arguments, then the lower levels generated for GL_TEXTURE_2D.
    virtual void TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height, int border,
                                  uint32_t format, uint32_t type, const void* pixels) = 0;
    virtual uint32_t GenRenderbuffer() = 0;
    virtual uint32_t GenFramebuffer() = 0;
    virtual void GenerateFBO_MSAA(SFrameBuffer& frameBuffer, int width, int height, int samples) = 0;
    virtual void BindFBO(SFrameBuffer& frameBuffer) = 0;
    virtual void RenderWaterEffect(Hollo3D::CScene* scene) = 0;
    virtual void DrawSkybox(Hollo3D::CTexture* cubeTexture, Hollo3D::CCamera* camera) = 0;
    virtual void DrawSceneDebug(Hollo3D::CScene* scene) = 0;
    // Draws the bodies of the current pass that the view sees; returns the number of draws.
    virtual int RenderBodies(const std::vector<Hollo3D::CBodyModel*>& bodies, const Hollo3D::Matrix4& projection,
                             const Hollo3D::Matrix4& view) = 0;
    virtual void DrawCameraDebug(Hollo3D::CCamera* camera, const Hollo3D::Matrix4& projection,
                                 const Hollo3D::Matrix4& view, bool splits) = 0;
    virtual void DrawLightDebug(Hollo3D::CLight* light, const Hollo3D::Matrix4& projection,
                                const Hollo3D::Matrix4& view) = 0;
    virtual void DrawModelMesh(Hollo3D::CBodyModel* body, int meshNode) = 0;
    virtual void DrawMeshPrimitives(Hollo3D::CModelMesh* mesh, bool indexed) = 0;
    virtual void DrawGeom(Hollo3D::CGeom* geom) = 0;
    virtual void BeginSimple() = 0;
    virtual void DrawShape2D(const Hollo3D::CShape& shape) = 0;
    virtual void RenderWindows() = 0;
    virtual void Begin2D(const Hollo3D::Matrix4& projection) = 0;
    // The texture times the colour, through the shape or, without one, as its own rectangle
    // (0, 0, width, height).
    virtual void DrawTexture2D(const Hollo3D::CTexture* texture, const Hollo3D::Matrix4& modelview,
                               const Hollo3D::Vector4& color, const Hollo3D::CShape* shape) = 0;
    virtual void BeginLines(const Hollo3D::Matrix4& projection, const Hollo3D::Matrix4& view) = 0;
    // Colours packed R in the lowest byte; alpha is ignored.
    virtual void DrawLine(const Hollo3D::Vector3& a, const Hollo3D::Vector3& b, uint32_t colorA, uint32_t colorB) = 0;
    virtual void RenderScene(Hollo3D::CScene* scene) = 0;
    virtual void EndDraw() = 0;
};
