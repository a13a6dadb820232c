// The ES2 engine's effect passes: the water's reflection and refraction, the water surface, planar
// stencil shadows and shadow maps with their cascades.

#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/GLState.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/ProgramUniforms.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CScene.h"
#include "platform/gl/GLFunctions.h"

#include <algorithm>

using namespace Hollo3D;

namespace {

// The caster and receiver passes, 0x101 and 0x201, are made of the body flags 0x100 and 0x200
// below plus 0x01.
constexpr uint32_t kEffectPassOpaque = 0x11;
constexpr uint32_t kEffectPassTransparent = 0x12;
constexpr uint32_t kEffectPassCasters = 0x101;
constexpr uint32_t kEffectPassReceivers = 0x201;
constexpr uint32_t kEffectFlagCaster = 0x100;
constexpr uint32_t kEffectFlagReceiver = 0x200;

// Needed after BindFBO, which sets the viewport to the whole target rather than the camera's part
// of it.
void effectViewport(const CCamera& camera) {
    SetViewportScissor(camera.m_nViewX, camera.m_nViewY, camera.m_nViewWidth, camera.m_nViewHeight);
}

// The plane moved along its normal by the offset.
Vector4 effectShiftedPlane(const Vector4& plane, float offset) {
    // With normal (0, 1, 0), w = 0 and an offset of 0.1, the points with n . p + w = 0 go from y =
    // 0 to y = -0.1.
    return Vector4(plane.x, plane.y, plane.z, plane.w + offset);
}

// Numbers start at 1, and those above 5 give white. Alpha is 0 because the caller adds a grey with
// alpha 1.
Vector4 effectCascadeTint(int number) {
    switch (number) {
        case 1:
            return {1.0f, 0.0f, 0.0f, 0.0f};
        case 2:
            return {0.0f, 1.0f, 0.0f, 0.0f};
        case 3:
            return {0.0f, 0.0f, 1.0f, 0.0f};
        case 4:
            return {1.0f, 1.0f, 0.0f, 0.0f};
        case 5:
            return {1.0f, 0.0f, 1.0f, 0.0f};
        default:
            return {1.0f, 1.0f, 1.0f, 0.0f};
    }
}

}  // namespace

// Draws the scene once from the mirrored camera and once from the real one, each cut at the water
// plane. The last record drawn into stays bound, so the caller has to bind its own target
// afterwards.
void CRenderEngineES2::RenderWaterEffect(CScene* scene) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    SetLight(&scene->m_light);
    const CEffectWater& water = scene->m_water;
    // The plane's distance is its w: points p with n . p + w = 0.
    if (m_fboReflect.m_nFrameBuffer != 0 && water.m_bReflection != 0) {
        // Works on a copy, since mirroring and clipping would otherwise spoil the scene's camera
        // for the main pass.
        CCamera mirror;
        mirror.CopyFrom(scene->m_camera);
        mirror.Reflect(water.m_vPlane);
        BindFBO(m_fboReflect);
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        DrawSkybox(scene->m_pSkyBox, &mirror);
        // Set only after the sky box is drawn, so that the sky is not cut by the water plane.
        mirror.SetClipPlane(effectShiftedPlane(water.m_vPlane, water.m_fClipOffset));
        // A reflection reverses the winding of triangles, so the faces to drop now count as front
        // faces. The usual culling returns after the bodies.
        gl.glCullFace(GL_FRONT);
        UseProgram(m_progLighting);
        gl.glDisable(GL_BLEND);
        SetPass(kEffectPassOpaque);
        RenderBodies(scene->m_vBodies, mirror.m_mProjection, mirror.m_mView);
        gl.glCullFace(GL_BACK);
    }
    if (m_fboRefract.m_nFrameBuffer != 0 && water.m_bRefraction != 0) {
        CCamera below;
        below.CopyFrom(scene->m_camera);
        BindFBO(m_fboRefract);
        const bool fog = water.m_fFogDepth > 0.0f;
        if (fog) {
            // The screen keeps its own clear colour.
            GLfloat clear[4] = {};
            gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            // With fog, the places no body covers show the plain water colour, so no sky box is
            // drawn in this case.
            gl.glClearColor(water.m_vColor.x, water.m_vColor.y, water.m_vColor.z, water.m_vColor.w);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl.glClearColor(clear[0], clear[1], clear[2], clear[3]);
        } else {
            gl.glClear(GL_DEPTH_BUFFER_BIT);
            DrawSkybox(scene->m_pSkyBox, &below);
        }
        // Under the water the plane faces the other way: what lies beneath it stays.
        below.SetClipPlane(-effectShiftedPlane(water.m_vPlane, -water.m_fClipOffset));
        if (fog) {
            UseProgram(m_progFogLighting);
            // The program holds a pointer to the scene's plane and not a copy, so the scene has to
            // outlive its use. It is set before the bodies are drawn.
            m_progFogLighting.m_pFogPlane = &water.m_vPlane;
            SetUniform3(m_progFogLighting.m_nFogColor, Vector3(water.m_vColor));
            SetUniform1(m_progFogLighting.m_nFogDepth, water.m_fFogDepth);
        } else {
            UseProgram(m_progLighting);
        }
        gl.glDisable(GL_BLEND);
        SetPass(kEffectPassOpaque);
        RenderBodies(scene->m_vBodies, below.m_mProjection, below.m_mView);
    }
}

// Draws the visible part of the water plane as one polygon, textured with the results of
// RenderWaterEffect. Without a reflection record only the blend and depth states are set.
void CRenderEngineES2::DrawWaterSurface(CScene* scene) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDisable(GL_BLEND);
    gl.glDepthFunc(GL_LESS);
    if (m_fboReflect.m_nFrameBuffer == 0) {
        return;
    }
    const CEffectWater& water = scene->m_water;
    const CCamera& camera = scene->m_camera;
    // The plain mirror program serves only when reflection is on and refraction is off; every
    // other combination takes the water program.
    if (water.m_bReflection == 0 || water.m_bRefraction != 0) {
        UseProgram(m_progWater);
        m_progWater.SetEyePosition(Vector3(camera.m_mCamera[3]));
        m_progWater.SetWaterTextures(m_fboRefract.m_pTexColor, water);
    } else {
        UseProgram(m_progMirror);
    }
    CProgram& program = *m_pProgCurr;
    if (m_fboReflect.m_pTexColor != nullptr) {
        gl.glBindTexture(GL_TEXTURE_2D, m_fboReflect.m_pTexColor->m_nTexture);
    }
    SetConstantAttribute(program.m_nColor, water.m_vColor);
    SetUniform4(program.m_nCameraViewport,
                Vector4(static_cast<float>(camera.m_nViewX), static_cast<float>(camera.m_nViewY),
                        static_cast<float>(camera.m_nViewWidth), static_cast<float>(camera.m_nViewHeight)));

    const Matrix4 viewProjection = camera.m_mProjection * camera.m_mView;
    Vector3 polygon[5];
    // The corners are in world space, which is why viewProjection alone serves as the matrix. A
    // count of 0 means the plane is out of view.
    const int count = VisiblePlanePolygon(polygon, water.m_vPlane, viewProjection);
    if (count == 0) {
        return;
    }
    // The surface has to show from above and from below, whichever way the polygon winds.
    gl.glDisable(GL_CULL_FACE);
    program.SetModelviewProjection(viewProjection);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto vertex = static_cast<GLuint>(program.m_nVertex);
    gl.glEnableVertexAttribArray(vertex);
    gl.glVertexAttribPointer(vertex, 3, GL_FLOAT, GL_FALSE, 12, polygon);
    // Declared outside the block below because GL reads the array at glDrawArrays, after that
    // block has ended.
    float texCoords[10] = {};
    if (program.m_nTexCoord != -1) {
        const Vector3 normal = normalize(Vector3(water.m_vPlane));
        Vector3 tangent;
        Vector3 bitangent;
        BasisFromNormal(tangent, bitangent, normal);
        for (int i = 0; i < count; ++i) {
            // Coordinates come from the world position, so the waves stay in place when the camera
            // moves. With tangent (1, 0, 0) and bitangent (0, 0, 1), the point (3, 0, 7) gets (3,
            // 7).
            texCoords[2 * i] = dot(polygon[i], tangent);
            texCoords[2 * i + 1] = dot(polygon[i], bitangent);
        }
        program.SetTangentSpace(tangent, bitangent, normal);
        const auto texCoord = static_cast<GLuint>(program.m_nTexCoord);
        gl.glEnableVertexAttribArray(texCoord);
        gl.glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 8, texCoords);
    }
    gl.glDrawArrays(GL_TRIANGLE_FAN, 0, count);
    gl.glDisableVertexAttribArray(vertex);
    if (program.m_nTexCoord != -1) {
        gl.glDisableVertexAttribArray(static_cast<GLuint>(program.m_nTexCoord));
    }
    gl.glEnable(GL_CULL_FACE);
}

// Flattens the casters onto the shadow plane to mark the stencil, then darkens what was marked.
// Without casters it returns before touching the stencil state.
void CRenderEngineES2::DrawPlanarShadows(CScene* scene) {
    if (scene->CountBodies(kEffectFlagCaster) == 0) {
        return;
    }
    const CCamera& camera = scene->m_camera;
    BeginStencilMark();
    const Matrix4 shadow = MatrixPlaneShadow(scene->m_light.m_vLightPosition, scene->m_vShadowPlane);
    UseProgram(m_progSimple);
    SetPass(kEffectPassCasters);
    // The shadow matrix stands to the right of the view, so points are flattened in world space
    // before the camera sees them.
    RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView * shadow);
    BeginStencilShade();
    if (scene->CountBodies(kEffectFlagReceiver) == 0) {
        // The whole screen, on the near plane, darkened where the casters marked it.
        Matrix4 nearFar(1.0f);
        // Scaling takes z = -1 to -0.9999, just inside the near plane, so rounding cannot clip the
        // screen shape away.
        nearFar[2][2] = 0.9999f;
        m_pProgCurr->SetMaterial(m_pGeomScreen->m_Material, scene->m_light.m_vDiffuse);
        // The inverse cancels the projection and view, so the shape's corners land on the screen
        // as if given in clip space.
        m_pProgCurr->ActiveMatrix(camera.m_mProjection, camera.m_mView,
                                  inverse(camera.m_mProjection * camera.m_mView) * nearFar);
        DrawGeom(m_pGeomScreen);
    } else {
        SetPass(kEffectPassReceivers);
        RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView * shadow);
    }
    EndStencil();
}

// Takes one of two ways. With enough camera splits, each cascade gets the whole shadow map in turn
// and its own slice of the view. Otherwise the map is drawn once and the bodies are lit in a
// single pass.
void CRenderEngineES2::RenderShadowMapped(CScene* scene, SFrameBuffer& target) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    CLight& light = scene->m_light;
    CCamera& camera = scene->m_camera;
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, m_fboShadow.m_pTexDepth != nullptr ? m_fboShadow.m_pTexDepth->m_nTexture : 0);
    gl.glActiveTexture(GL_TEXTURE0);
    const int cascades = static_cast<int>(light.m_vCrops.size());
    // A number of slices needs one more split than that: 4 cascades need at least 5 values.
    if (cascades > 0 && static_cast<int>(camera.m_vSplits.size()) > cascades) {
        // Goes from the farthest slice to the nearest. The depth is cleared for each slice, so
        // nearer ones have to come later to paint over those behind them.
        for (int i = cascades - 1; i >= 0; --i) {
            if (light.m_bCascadeTint) {
                // For cascade 1 the sum is (1.5, 0.5, 0.5, 1), which the clamp turns into (1, 0.5,
                // 0.5, 1), a light red.
                light.m_vDiffuse = effectCascadeTint(i + 1) + Vector4(0.5f, 0.5f, 0.5f, 1.0f);
                ClampColor(light.m_vDiffuse, 0.0f, 1.0f);
            }
            BindFBO(m_fboShadow);
            gl.glClear(GL_DEPTH_BUFFER_BIT);
            // Also selects crop i on the light, which m_progShadowmap then uses as the current
            // crop. The map is reused by the next cascade, so the bodies of this slice have to be
            // drawn before the loop goes on.
            RenderShadowDepth(scene, i);
            BindFBO(target);
            effectViewport(camera);
            gl.glClear(GL_DEPTH_BUFFER_BIT);
            const float slices = static_cast<float>(cascades);
            // Each slice gets its own share of the depth range: with 4 cascades, slice 2 writes
            // depths from 0.5 to 0.75.
            gl.glDepthRangef(static_cast<float>(i) / slices, static_cast<float>(i + 1) / slices);
            // Narrows the scene's own camera to this slice; the range from the first to the last
            // split used is put back after the loop.
            camera.SetNearFar(camera.m_vSplits[static_cast<size_t>(i)], camera.m_vSplits[static_cast<size_t>(i) + 1]);
            UseProgram(m_progShadowmap);
            SetPass(kEffectPassOpaque);
            RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
            gl.glDepthRangef(0.0f, 1.0f);
        }
        camera.SetNearFar(camera.m_vSplits[0], camera.m_vSplits[static_cast<size_t>(cascades)]);
        // The depth of the whole view again, for the passes after this one.
        SetPass(kEffectPassOpaque);
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        // Only depth is wanted here. What the loop left covers just the nearest slice, on a
        // compressed range, so the bodies are drawn again without touching the picture.
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl.glDepthFunc(GL_LESS);
        UseProgram(m_progSimple);
        RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    BindFBO(m_fboShadow);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    RenderShadowDepth(scene, -1);
    BindFBO(target);
    effectViewport(camera);
    // The program has to match the map's layout: with crops RenderShadowDepth has filled one band
    // per cascade, without them a single view.
    if (cascades > 0) {
        UseProgram(m_progShadowCSM);
    } else {
        UseProgram(m_progShadowmap);
    }
    SetPass(kEffectPassOpaque);
    RenderBodies(scene->m_vBodies, camera.m_mProjection, camera.m_mView);
}

// Draws depth as the light sees it into the frame buffer bound by the caller, who also clears it.
// The winding and polygon offset are changed for this pass only.
void CRenderEngineES2::RenderShadowDepth(CScene* scene, int cascade) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    CLight& light = scene->m_light;
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep faces, so that surfaces
    // do not shadow themselves in speckles.
    gl.glPolygonOffset(0.3f, 0.2f);
    // Back faces go into the map.
    gl.glFrontFace(GL_CW);
    UseProgram(m_progSimple);
    SetPass(kEffectPassOpaque);
    if (cascade >= 0) {
        RenderBodies(scene->m_vBodies, light.SelectCrop(cascade), light.m_mView);
    } else if (light.m_vCrops.empty()) {
        RenderBodies(scene->m_vBodies, light.GetCurrentCrop(), light.m_mView);
    } else {
        const auto width = static_cast<float>(m_fboShadow.m_nWidth);
        const auto height = static_cast<float>(m_fboShadow.m_nHeight);
        for (size_t k = 0; k < light.m_vCrops.size(); ++k) {
            const CropProjection& crop = light.m_vCrops[k];
            // A crop's offset and width are fractions of the map's height: in a map 2048 high,
            // 0.25 and 0.25 give 512 rows starting at row 512. The scissor keeps each cascade from
            // drawing into another's band.
            SetViewportScissor(0, static_cast<int>(crop.m_fOffset * height), static_cast<int>(width),
                               static_cast<int>(crop.m_fWidth * height));
            RenderBodies(scene->m_vBodies, crop.m_mProjection, light.m_mView);
        }
    }
    SetPass(kEffectPassTransparent);
    // Counterclockwise fronts are what the camera passes expect; left clockwise, they would cull
    // the wrong faces.
    gl.glFrontFace(GL_CCW);
    gl.glPolygonOffset(0.0f, 0.0f);
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
}
