// The ES2 engine's debug drawing of a scene: wire bodies, a camera's frustum and splits, the light's
// frustum and cascades, and the scene's own lines.

#include "game3d/core/CGeom.h"
#include "game3d/core/CMaterial.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CScene.h"
#include "platform/gl/GLFunctions.h"

using namespace Hollo3D;

namespace {

// 0x71 contains kDebugWireBit (0x40), so setting this pass turns wire drawing on.
constexpr uint32_t kDebugPassWire = 0x71;
constexpr uint32_t kDebugWireBit = 0x40;

}  // namespace

// Draws the wire shapes first, under one shared program and pass, and then the scene's own lines,
// which have their own flag and setup.
void CRenderEngineES2::DrawSceneDebug(CScene* scene) {
    CCamera& camera = scene->m_camera;
    if ((RenderFlags & (RENDER_DEBUG_BODIES | RENDER_DEBUG_CAMERA | RENDER_DEBUG_LIGHT)) != 0) {
        BeginSimple();
        SetPass(kDebugPassWire);
        if ((RenderFlags & RENDER_DEBUG_BODIES) != 0) {
            RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
        }
        if ((RenderFlags & RENDER_DEBUG_CAMERA) != 0) {
            // Draws the frustum of m_camera2 as seen through m_camera; a camera looking through
            // its own frustum would see it only edge-on.
            DrawCameraDebug(&scene->m_camera2, camera.m_mProjection, camera.m_mView, true);
        }
        if ((RenderFlags & RENDER_DEBUG_LIGHT) != 0) {
            DrawLightDebug(&scene->m_light, camera.m_mProjection, camera.m_mView);
        }
        // Ends wire mode, which would otherwise carry over into later DrawGeom calls. The other
        // bits of the pass stay.
        RenderFlags &= ~kDebugWireBit;
    }
    if ((RenderFlags & RENDER_DEBUG_SCENE) != 0) {
        // Clearing the depth lets the scene's lines show in front of the bodies already drawn.
        plat::gl::api().glClear(GL_DEPTH_BUFFER_BIT);
        BeginLines(camera.m_mProjection, camera.m_mView);
        scene->DrawDebug();
    }
}

// Places shapes modelled in the clip cube into the world with the inverse of the camera's
// projection times view, which turns the cube into the frustum. It draws with m_pProgCurr, so a
// program has to be in use.
void CRenderEngineES2::DrawCameraDebug(CCamera* camera, const Matrix4& projection, const Matrix4& view, bool splits) {
    const CMaterial material;
    CProgram& program = *m_pProgCurr;
    auto draw = [&](CGeom* geom, const Matrix4& model, const Vector4& color) {
        program.SetMaterial(material, color);
        program.ActiveMatrix(projection, view, model);
        DrawGeom(geom);
    };
    const Vector4 white(1.0f);
    // The inverse of the view matrix is the camera's placement in the world, so the axes appear at
    // its position.
    draw(m_pGeomAxis, inverse(camera->m_mView), white);
    const Matrix4 frustum = inverse(camera->m_mProjection * camera->m_mView);
    draw(m_pGeomBoxRGB, frustum, white);
    draw(m_pGeomFarGrid, frustum, white);
    // The far grid lies at z = 1 of the clip cube: 2 back is the near plane.
    Matrix4 toNear(1.0f);
    toNear[3][2] = -2.0f;
    draw(m_pGeomFarGrid, frustum * toNear, Vector4(1.0f, 0.0f, 0.0f, 1.0f));

    const size_t count = camera->m_vSplits.size();
    // Two split values bound a single slice, which has no inner split to show.
    if (!splits || count <= 2) {
        return;
    }
    // The last slice is left out because its far plane is the camera's own. Five splits give grids
    // at splits 1, 2 and 3, with blue at 1/4, 2/4 and 3/4.
    for (size_t i = 0; i + 2 < count; ++i) {
        // A copy of the projection part, so changing near and far leaves the camera as it was.
        CProjection slice = *camera;
        slice.SetNearFar(camera->m_vSplits[i], camera->m_vSplits[i + 1]);
        draw(m_pGeomFarGrid, inverse(slice.m_mProjection * camera->m_mView),
             Vector4(0.0f, 0.0f, static_cast<float>(i + 1) / static_cast<float>(count - 1), 1.0f));
    }
}

void CRenderEngineES2::DrawLightDebug(CLight* light, const Matrix4& projection, const Matrix4& view) {
    DrawCameraDebug(light, projection, view, false);
    const CMaterial material;
    for (const CropProjection& crop : light->m_vCrops) {
        m_pProgCurr->SetMaterial(material, Vector4(1.0f));
        // The crops share the light's view and differ only in projection, so each box shows the
        // part of the world that one cascade covers.
        m_pProgCurr->ActiveMatrix(projection, view, inverse(crop.m_mProjection * light->m_mView));
        DrawGeom(m_pGeomBoxRGB);
    }
}
