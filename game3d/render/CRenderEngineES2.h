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
    void SetLight(Hollo3D::CLight* /*light*/) override {}
    // Flags 0x001 reuse the record's colour render buffer; what else the record held is deleted
    // first. The earlier frame and render buffer bindings are restored.
    void GenerateFBO(SFrameBuffer& frameBuffer, int width, int height, uint32_t flags) override;
    void DeleteFBO(SFrameBuffer& frameBuffer) override { CRenderEngineGL::DeleteFBO(frameBuffer); }
    void TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height, int border,
                          uint32_t format, uint32_t type, const void* pixels) override;
    uint32_t GenRenderbuffer() override;
    uint32_t GenFramebuffer() override;
    void BindFBO(SFrameBuffer& frameBuffer) override;
    void RenderWaterEffect(Hollo3D::CScene* /*scene*/) override {}
    int RenderBodies(Hollo3D::CBody* /*bodies*/, const Hollo3D::Matrix4& /*projection*/,
                     const Hollo3D::Matrix4& /*view*/) override {
        return 0;
    }
    void DrawCameraDebug(Hollo3D::CCamera* /*camera*/, const Hollo3D::Matrix4& /*projection*/,
                         const Hollo3D::Matrix4& /*view*/, bool /*splits*/) override {}
    void DrawModelMesh(Hollo3D::CBody* /*body*/, int /*meshNode*/) override {}
    void DrawGeom(Hollo3D::CGeom* /*geom*/) override {}
    void BeginSimple() override;
    void DrawShape2D(const Hollo3D::CShape& shape) override;
    void Begin2D(const Hollo3D::Matrix4& projection) override;
    void DrawTexture2D(const Hollo3D::CTexture* texture, const Hollo3D::Matrix4& modelview,
                       const Hollo3D::Vector4& color, const Hollo3D::CShape* shape) override;
    void BeginLines(const Hollo3D::Matrix4& projection, const Hollo3D::Matrix4& view) override;
    void DrawLine(const Hollo3D::Vector3& a, const Hollo3D::Vector3& b, uint32_t colorA, uint32_t colorB) override;
    void RenderScene(Hollo3D::CScene* /*scene*/) override {}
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
};

// Makes the engine and runs its Init.
CRenderEngineES2* CreateRenderEngineES2(const plat::gl::RenderTargetFunctions& renderTarget);
