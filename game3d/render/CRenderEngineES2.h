#pragma once
// The render engine the application engine makes: the GL base plus everything that draws through
// the engine's programs. Shader sources are the files under "shader/", read through the engine's
// file layer; variants get define lines in front.

#include "game3d/render/CProgram.h"
#include "game3d/render/CProgramEye.h"
#include "game3d/render/CProgramLighting.h"
#include "game3d/render/CProgramShadowCSM.h"
#include "game3d/render/CProgramShadowmap.h"
#include "game3d/render/CProgramWater.h"
#include "game3d/render/CRenderEngineGL.h"

#include <string>

class CRenderEngineES2 : public CRenderEngineGL {
public:
    explicit CRenderEngineES2(const plat::gl::RenderTargetFunctions& renderTarget);
    ~CRenderEngineES2() override;

    void GetRenderbufferSize(int* width, int* height) override;
    void Init() override;
    void BindOSRenderbuffer() override;
    void SetLightingMode(bool pixelLighting, bool cartoon) override;
    // The light of the lighting, fog lighting, shadow and water programs.
    void SetLight(Hollo3D::CLight* light) override;
    // The reflection and refraction records at this size, the mirror, water and fog programs.
    void InitMirror(bool waterSpecular, int width, int height) override;
    void InitWater(bool specular) override;
    // The shadow-map record at this size and the two shadow programs.
    void InitShadowMap(int width, int height) override;
    // Only once the shadow-map record exists.
    void InitShadowPrograms(bool pcf) override;
    // Flags 0x001 reuse the record's colour render buffer; what else the record held is deleted
    // first. The earlier frame and render buffer bindings are restored.
    void GenerateFBO(SFrameBuffer& frameBuffer, int width, int height, uint32_t flags) override;
    void DeleteFBO(SFrameBuffer& frameBuffer) override { CRenderEngineGL::DeleteFBO(frameBuffer); }
    void TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height, int border,
                          uint32_t format, uint32_t type, const void* pixels) override;
    uint32_t GenRenderbuffer() override;
    uint32_t GenFramebuffer() override;
    void BindFBO(SFrameBuffer& frameBuffer) override;
    // The water's reflection and refraction textures, for the passes whose records are built.
    void RenderWaterEffect(Hollo3D::CScene* scene) override;
    // One frame of the scene into the target record, resolved when multisampled.
    void RenderSceneFrame(Hollo3D::CScene* scene) override;
    // Opaque (or shadowed), transparent, sky-box reflections, water, planar shadows, simple bodies.
    void RenderScene(Hollo3D::CScene* scene) override;
    // Also sets ViewFrustum to the view's.
    int RenderBodies(const std::vector<Hollo3D::CBodyModel*>& bodies, const Hollo3D::Matrix4& projection,
                     const Hollo3D::Matrix4& view) override;
    void DrawSkybox(Hollo3D::CTexture* cubeTexture, Hollo3D::CCamera* camera) override;
    void DrawSceneDebug(Hollo3D::CScene* scene) override;
    // The camera's axes, its frustum box, far (white) and near (red) planes and, with splits, one
    // blue grid per inner split.
    void DrawCameraDebug(Hollo3D::CCamera* camera, const Hollo3D::Matrix4& projection, const Hollo3D::Matrix4& view,
                         bool splits) override;
    void DrawLightDebug(Hollo3D::CLight* light, const Hollo3D::Matrix4& projection,
                        const Hollo3D::Matrix4& view) override;
    void DrawModelMesh(Hollo3D::CBodyModel* body, int meshNode) override;
    void DrawMeshPrimitives(Hollo3D::CModelMesh* mesh, bool indexed) override;
    // With the current program; wire mode draws the line lists without normals or texture
    // coordinates.
    void DrawGeom(Hollo3D::CGeom* geom) override;
    void BeginSimple() override;
    void DrawShape2D(const Hollo3D::CShape& shape) override;
    void Begin2D(const Hollo3D::Matrix4& projection) override;
    void DrawTexture2D(const Hollo3D::CTexture* texture, const Hollo3D::Matrix4& modelview,
                       const Hollo3D::Vector4& color, const Hollo3D::CShape* shape) override;
    void BeginLines(const Hollo3D::Matrix4& projection, const Hollo3D::Matrix4& view) override;
    void DrawLine(const Hollo3D::Vector3& a, const Hollo3D::Vector3& b, uint32_t colorA, uint32_t colorB) override;
    void EndDraw() override;

    // The bytes of "shader/" + name; a missing or empty file ends the process.
    static std::string LoadShaderCode(const char* name);

    Hollo3D::CProgram m_progSimple;
    Hollo3D::CProgram m_progRect;
    Hollo3D::CProgram m_progMirror;
    Hollo3D::CProgramWater m_progWater;
    Hollo3D::CProgram m_progSkybox;
    Hollo3D::CProgramEye m_progReflectSkybox;
    Hollo3D::CProgramLighting m_progLighting;
    Hollo3D::CProgramLighting m_progFogLighting;
    Hollo3D::CProgramShadowmap m_progShadowmap;
    Hollo3D::CProgramShadowCSM m_progShadowCSM;
    Hollo3D::CProgram* m_pProgCurr = nullptr;

private:
    // Makes the program current and begins it.
    void UseProgram(Hollo3D::CProgram& program);
    // The low bits of RenderFlags.
    static void SetPass(uint32_t pass);
    void DrawWaterSurface(Hollo3D::CScene* scene);
    void DrawPlanarShadows(Hollo3D::CScene* scene);
    void RenderShadowMapped(Hollo3D::CScene* scene, SFrameBuffer& target);
    // Casters into the shadow map: one cascade over the whole map, or (-1) every cascade in its band.
    void RenderShadowDepth(Hollo3D::CScene* scene, int cascade);
    // The target record of a scene frame.
    SFrameBuffer& SceneTarget();
};

// Makes the engine and runs its Init.
CRenderEngineES2* CreateRenderEngineES2(const plat::gl::RenderTargetFunctions& renderTarget);
