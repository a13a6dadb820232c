// The ES2 engine's scene frame on Mesa, 320 x 240, probed by pixel: lit, transparent and
// reflective bodies, the sky box and the clear colour, planar and mapped shadows, and the water.

#include "game3d/core/CBodyModel.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/GeomBuilders.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Hollo3D {
namespace {

// Renders whole scene frames through real GL into an off-screen target and checks single pixels
// against colours worked out by hand. The base fixture aims the engine at that target and sets up
// a camera and a light. Tests then add models and bodies, call frame() and read back with pixel().
// The shadow and water fixtures extend SetUp() with a ground plane and light placement, or with
// the mirror buffers. Models belong to the fixture and bodies refer to them, so the scene has to
// go first.
constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;

using Rgb = std::array<int, 3>;

// A cube map of one colour on every face.
std::unique_ptr<CTexture> plainCubeMap(const uint8_t rgba[4]) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    auto texture = std::make_unique<CTexture>();
    gl.glGenTextures(1, &texture->m_nTexture);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, texture->m_nTexture);
    // GL numbers the six face targets consecutively from positive X, so adding the index reaches
    // each of them.
    for (GLenum face = 0; face < 6; ++face) {
        gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // GL's default minifying filter reads mipmaps. With only level 0 supplied, the texture would
    // count as incomplete and would not sample its colour.
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    texture->m_nWidth = 1;
    texture->m_nHeight = 1;
    texture->m_bCubeMap = 1;
    return texture;
}

class ScenePassesGl : public ::testing::Test {
protected:
    void SetUp() override {
        // The planar shadow pass works with the stencil, so the target carries one beside its
        // colour texture and depth buffer.
        engine().GenerateFBO(
            target, kSceneWidth, kSceneHeight,
            SFrameBuffer::FBO_COLOR_TEXTURE | SFrameBuffer::FBO_DEPTH_BUFFER | SFrameBuffer::FBO_STENCIL);
        engine().m_pFBO = &target;
        scene = std::make_unique<CScene>();
        CCamera& camera = scene->m_camera;
        camera.SetViewport(0, 0, kSceneWidth, kSceneHeight);
        camera.SetNearFar(1.0f, 100.0f);
        lookFrom(Vector3(-10.0f, 0.0f, 0.0f), Vector3(0.0f));
        // Light from the camera's side, no highlights.
        scene->m_light.m_vLightPosition = Vector4(-1.0f, 0.0f, 0.0f, 0.0f);
        // Ambient 0.2 plus diffuse 0.6 gives a face turned straight to the light 0.8 of its
        // colour, so white comes out as 255 x 0.8 = 204. In full shadow only the ambient is left,
        // 255 x 0.2 = 51.
        scene->m_light.m_vAmbient = Vector4(0.2f, 0.2f, 0.2f, 1.0f);
        scene->m_light.m_vDiffuse = Vector4(0.6f, 0.6f, 0.6f, 1.0f);
        scene->m_water.m_bReflection = 0;
        scene->m_water.m_bRefraction = 0;
    }
    // The scene goes before the models its bodies refer to. The engine is pointed back at its own
    // record before the target is deleted, so it never holds a deleted one.
    void TearDown() override {
        scene.reset();
        models.clear();
        engine().m_pFBO = &engine().m_fboOS;
        engine().DeleteFBO(target);
    }

    CRenderEngineES2& engine() { return rig.engine(); }

    void lookFrom(const Vector3& eye, const Vector3& at) {
        scene->m_camera.m_vPosition = eye;
        scene->m_camera.m_vTarget = at;
        scene->m_camera.RefreshView();
    }

    // The fixture keeps ownership and the returned pointer is only borrowed. Black specular keeps
    // highlights out, so the expected colours need just the ambient and diffuse terms.
    CGeom* box(uint32_t color, float size) {
        models.emplace_back(CreateBox(color, size, size, size));
        auto* geom = static_cast<CGeom*>(models.back().get());
        geom->m_Material.m_vSpecular = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        return geom;
    }

    // The position has to be set before RefreshMatrix(), which brings the body's matrix up to date
    // with it. Flags are or-ed in, so those the constructor set are kept.
    CBodyModel* add(CCache* model, const Vector3& at, uint32_t flags = 0) {
        auto* body = new CBodyModel(model);
        body->m_vPosition = at;
        body->RefreshMatrix();
        body->m_nFlag |= flags;
        scene->m_vBodies.push_back(body);
        return body;
    }

    void frame() { engine().RenderSceneFrame(scene.get()); }

    // (x, y) from the top left.
    Rgb pixel(int x, int y) {
        // Selecting the target again makes the read independent of which buffer the frame left
        // current.
        engine().m_pFBO = &target;
        TextureDescription image;
        // GL counts rows from the bottom, so row 5 from the top is read as 240 - 1 - 5 = 234.
        EXPECT_TRUE(engine().ReadPixels(image, x, kSceneHeight - 1 - y, 1, 1));
        return {image.m_pPixels[0], image.m_pPixels[1], image.m_pPixels[2]};
    }

    static void expectNear(const Rgb& actual, const Rgb& expected, int slack = 2) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[c], expected[c], slack) << "channel " << c;
        }
    }

    // Declared first and so destroyed last, which keeps the engine alive while the other members
    // go.
    testing::EngineRig rig{kSceneWidth, kSceneHeight};
    SFrameBuffer target;
    std::vector<std::unique_ptr<CCache>> models;  // outlive the scene's bodies
    std::unique_ptr<CScene> scene;
};

// 0xAABBGGRR with red lowest.
constexpr uint32_t kPurple = 0xFFFF4080;  // (128, 64, 255)
constexpr uint32_t kRed = 0xFF000080;     // (128, 0, 0)

TEST_F(ScenePassesGl, LitOpaqueTransparentAndClassFourBodiesOverTheClearColour) {
    add(box(kPurple, 4.0f), Vector3(0.0f));
    // The camera looks along +x, so x = -3 puts the glass in front of the purple face at x = -2.
    // Negative y appears right of centre, which is where the ghost is probed.
    CBodyModel* glass = add(box(kRed, 1.0f), Vector3(-3.0f, 0.0f, 0.0f));
    glass->m_vColor.w = 0.5f;
    // Opacity below 1, opaque otherwise: drawn by no pass, so the purple face shows through.
    CGeom* ghost = box(0xFFFFFFFF, 1.0f);
    ghost->m_Material.m_fOpacity = 0.5f;
    add(ghost, Vector3(-3.0f, -1.5f, 0.0f));
    frame();

    // Material colour x (ambient 0.2 + diffuse 0.6).
    const Rgb purple = {102, 51, 204};
    expectNear(pixel(160, 120 - 60), purple);
    // The glass adds its lit colour over half of what lies behind (blend ONE, ONE_MINUS_SRC_ALPHA).
    expectNear(pixel(160, 120), {102 + 51, 25, 102});
    expectNear(pixel(160 + 70, 120), purple);
    // The clear colour where nothing stands.
    expectNear(pixel(5, 5), {51, 51, 51});
    // GL state outlasts the frame, so a pass that switches culling off has to switch it on again.
    GLboolean culling = GL_FALSE;
    plat::gl::api().glGetBooleanv(GL_CULL_FACE, &culling);
    EXPECT_TRUE(culling);
}

TEST_F(ScenePassesGl, TheSkyBoxShowsWhereNoBodyStandsAndReflectiveBodiesAddItsColour) {
    // With one colour on every face, the reflected colour does not depend on the viewing angle. A
    // quarter of (40, 80, 120) is the (10, 20, 30) expected on top of the lit white.
    const uint8_t sky[4] = {40, 80, 120, 255};
    std::unique_ptr<CTexture> cube = plainCubeMap(sky);
    cube->AttachTo(scene->m_pSkyBox);
    CBodyModel* mirror = add(box(0xFFFFFFFF, 2.0f), Vector3(0.0f, 1.5f, 0.0f), CFlag::FLAG_REFLECTIVE);
    mirror->m_fReflectivity = 0.25f;
    add(box(0xFFFFFFFF, 2.0f), Vector3(0.0f, -1.5f, 0.0f));
    frame();
    // The cube map is a local and dies when the test body ends, before TearDown() resets the
    // scene, so the scene has to let go of it here. The pixels read afterwards are already in the
    // target.
    scene->Release();  // gives the cube map back before it goes

    expectNear(pixel(5, 5), {40, 80, 120});
    // White x 0.8, plus a quarter of the sky on the reflective one.
    expectNear(pixel(160 + 40, 120), {204, 204, 204});
    expectNear(pixel(160 - 40, 120), {204 + 10, 204 + 20, 204 + 30});
}

TEST_F(ScenePassesGl, APlanarShadowDarkensTheGroundByOneMinusTheLightAndTurnsTheStencilOff) {
    lookFrom(Vector3(-10.0f, 0.0f, 6.0f), Vector3(0.0f));
    // With w = 0 this is a direction, straight down from +z, so the shadow lies directly beneath
    // the box around the origin.
    scene->m_light.m_vLightPosition = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    // Shadows fall a little above the ground, which would hide them half the time.
    scene->m_vShadowPlane = Vector4(0.0f, 0.0f, 1.0f, -0.01f);
    CGeom* ground = static_cast<CGeom*>(
        models.emplace_back(CreatePlane(1, 1, 0xFFFFFFFF, false, 40.0f, 40.0f, 0.0f, 1.0f, 1.0f)).get());
    ground->m_Material.m_vSpecular = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    add(ground, Vector3(0.0f));
    add(box(0xFFFFFFFF, 1.0f), Vector3(0.0f, 0.0f, 2.0f), 0x100);
    frame();

    // The ground under the box and beside its shadow, seen below the box from the camera.
    const Vector4 under = scene->m_camera.m_mProjection * scene->m_camera.m_mView * Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    const int x = int((under.x / under.w + 1.0f) * 0.5f * kSceneWidth);
    const int y = int((1.0f - under.y / under.w) * 0.5f * kSceneHeight);
    expectNear(pixel(x, y), {82, 82, 82});  // 204 x (1 - 0.6)
    expectNear(pixel(x, kSceneHeight - 5), {204, 204, 204});
    EXPECT_FALSE(plat::gl::api().glIsEnabled(GL_STENCIL_TEST));
}

// The screen pixel (from the top left) a world point lands on.
std::array<int, 2> screenOf(const CCamera& camera, const Vector3& point) {
    // Dividing by w gives -1 to 1 on both axes, and y is flipped because pixel() counts from the
    // top. A point on the view axis lands on (160, 120). The result means something only for
    // points in front of the camera.
    const Vector4 clip = camera.m_mProjection * camera.m_mView * Vector4(point, 1.0f);
    return {int((clip.x / clip.w + 1.0f) * 0.5f * kSceneWidth), int((1.0f - clip.y / clip.w) * 0.5f * kSceneHeight)};
}

class ShadowMapGl : public ScenePassesGl {
protected:
    void SetUp() override {
        ScenePassesGl::SetUp();
        CLight& light = scene->m_light;
        light.m_vTarget = Vector3(0.0f);
        light.m_vPosition = Vector3(0.0f, 0.0f, 20.0f);
        // The light looks down the z axis, so its up vector has to point elsewhere, or the view
        // would have no defined sideways direction.
        light.m_vUp = Vector3(0.0f, 1.0f, 0.0f);
        light.SetNearFar(1.0f, 50.0f);
        light.SetDirection(Vector3(0.0f, 0.0f, 1.0f));
        CGeom* ground = static_cast<CGeom*>(
            models.emplace_back(CreatePlane(1, 1, 0xFFFFFFFF, false, 80.0f, 80.0f, 0.0f, 1.0f, 1.0f)).get());
        ground->m_Material.m_vSpecular = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        add(ground, Vector3(0.0f));
    }
};

TEST_F(ShadowMapGl, AGroundPixelInABoxsShadowIsDarkerAndFilteringSoftensTheEdge) {
    lookFrom(Vector3(-10.0f, 0.0f, 6.0f), Vector3(0.0f));
    add(box(0xFFFFFFFF, 2.0f), Vector3(0.0f, 0.0f, 3.0f));
    const auto [x, y] = screenOf(scene->m_camera, Vector3(0.0f));
    for (bool pcf : {false, true}) {
        SCOPED_TRACE(pcf ? "pcf" : "plain");
        // RenderFlags is global, so only the filter bit is changed. It is set before the map is
        // made and the frame drawn, so both see the same mode.
        RenderFlags = pcf ? (RenderFlags | RENDER_PCF) : (RenderFlags & ~RENDER_PCF);
        engine().InitShadowMap(1024, 1024);
        frame();
        expectNear(pixel(x, y), {51, 51, 51});  // ambient only
        expectNear(pixel(x, kSceneHeight - 5), {204, 204, 204});
        // Between shadow and light only where the filter mixes both.
        int between = 0;
        for (int row = y - 30; row < y + 30; ++row) {
            for (int column = x - 40; column < x + 40; ++column) {
                const int red = pixel(column, row)[0];
                // The limits stay 9 away from full shadow (51) and full light (204), so rounding
                // cannot count as a mixture.
                between += red > 60 && red < 195 ? 1 : 0;
            }
        }
        EXPECT_EQ(between > 0, pcf) << between;
    }
}

TEST_F(ShadowMapGl, ThreeCascadesEachDrawTheirBandInTheirTint) {
    scene->m_light.m_vLightPosition.w = 0.0f;
    lookFrom(Vector3(-6.0f, 0.0f, 2.0f), Vector3(0.0f));
    scene->m_camera.SetNearFar(1.0f, 40.0f);
    scene->m_camera.SetSplits(3, 0.9f);
    // The crops are worked out from the camera, so its depth range and splits have to be set
    // first.
    scene->m_light.UpdateCascades(scene->m_camera);
    ASSERT_EQ(scene->m_light.m_vCrops.size(), 3u);
    scene->m_light.m_bCascadeTint = true;
    engine().InitShadowMap(512, 512);
    frame();

    // Up the middle column from the nearest ground: red, then green, then blue bands.
    std::vector<int> bands;
    // Rows are read from the bottom up, nearest ground first. A band is added only when a channel
    // is saturated and differs from the last one added, so a run of equal rows counts once and the
    // grey clear colour is ignored.
    for (int row = kSceneHeight - 1; row >= 0; --row) {
        const Rgb color = pixel(kSceneWidth / 2, row);
        const int strongest = int(std::max_element(color.begin(), color.end()) - color.begin());
        if (color[strongest] == 255 && (bands.empty() || bands.back() != strongest)) {
            bands.push_back(strongest);
        }
    }
    EXPECT_EQ(bands, (std::vector<int>{0, 1, 2}));
    // White ground x (ambient + tint + 0.5 grey) in the nearest band.
    expectNear(pixel(kSceneWidth / 2, kSceneHeight - 2), {255, 179, 179});
}

class WaterGl : public ScenePassesGl {
protected:
    void SetUp() override {
        ScenePassesGl::SetUp();
        lookFrom(Vector3(-10.0f, 0.0f, 6.0f), Vector3(0.0f));
        // White leaves the reflection unscaled, so a mirrored box can be compared with its own lit
        // colour.
        scene->m_water.m_vColor = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
        engine().InitMirror(false, kSceneWidth, kSceneHeight);
    }
};

TEST_F(WaterGl, ABoxAboveTheWaterShowsMirroredInItsSurface) {
    add(box(kPurple, 1.0f), Vector3(0.0f, 0.0f, 2.0f));
    scene->m_water.m_bReflection = 1;
    frame();
    // Mirroring in z = 0 takes the near face's centre from z = 2 to z = -2. The face still points
    // along -x towards the light, so both images have the same lit colour.
    const auto [x, y] = screenOf(scene->m_camera, Vector3(-0.5f, 0.0f, -2.0f));
    expectNear(pixel(x, y), {102, 51, 204});
    const auto [x0, y0] = screenOf(scene->m_camera, Vector3(-0.5f, 0.0f, 2.0f));
    expectNear(pixel(x0, y0), {102, 51, 204});
}

TEST_F(WaterGl, TheRefractionClearsToTheFogColourOrDrawsTheSkyWithoutFog) {
    const uint8_t sky[4] = {40, 80, 120, 255};
    std::unique_ptr<CTexture> cube = plainCubeMap(sky);
    cube->AttachTo(scene->m_pSkyBox);
    scene->m_water.m_bRefraction = 1;
    // As bytes this is (51, 102, 153). Red equals that of the usual grey clear colour, so green
    // and blue are what tell the two apart.
    scene->m_water.m_vColor = Vector4(0.2f, 0.4f, 0.6f, 1.0f);
    struct Row {
        float fogDepth;
        std::array<int, 4> expected;
    };
    for (const Row& row : {Row{100.0f, {51, 102, 153, 255}}, Row{0.0f, {40, 80, 120, 255}}}) {
        SCOPED_TRACE(row.fogDepth);
        scene->m_water.m_fFogDepth = row.fogDepth;
        frame();
        // The refraction texture is read directly, not the screen. Nothing but a uniform clear or
        // a one-colour sky is drawn into it, so its first texel is enough.
        const std::vector<uint8_t> texels = rig.pixels(*engine().m_fboRefract.m_pTexColor);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(texels[c], row.expected[size_t(c)], 2) << c;
        }
    }
    scene->Release();
}

TEST_F(WaterGl, AWaterPlaneTheCameraCannotSeeDrawsNothingAndLeavesCullingOn) {
    // From a height of 6 the camera looks steeply up to z = 30, which leaves the water plane at z
    // = 0 below the view.
    lookFrom(Vector3(-10.0f, 0.0f, 6.0f), Vector3(0.0f, 0.0f, 30.0f));
    scene->m_water.m_bReflection = 1;
    scene->m_water.m_bRefraction = 1;
    frame();
    for (int y : {5, kSceneHeight / 2, kSceneHeight - 5}) {
        expectNear(pixel(kSceneWidth / 2, y), {51, 51, 51});
    }
    EXPECT_TRUE(plat::gl::api().glIsEnabled(GL_CULL_FACE));
}

}  // namespace
}  // namespace Hollo3D
