// The 3D scene: its fixed set-up, the test content it builds from the caches, the order of a frame's
// update, the scrolling water and the release back to empty caches.

#include "game3d/core/CBodyModel.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/scene/CScene.h"
#include "game3d/scene/TestContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace Hollo3D {
namespace {

constexpr float kSceneDegree = std::numbers::pi_v<float> / 180.0f;

void expectVector(const Vector3& actual, const Vector3& expected) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "component " << i;
    }
}

TEST(Scene, InitPlacesTheLightAndBothCameras) {
    CScene scene;
    scene.Init();
    expectVector(scene.m_light.m_vPosition, Vector3(-8.0f, 2.0f, 0.0f));
    expectVector(Vector3(scene.m_light.m_vLightPosition), Vector3(-1.0f, 0.0f, 0.0f));
    // With w at 0 the light position is a direction in homogeneous coordinates, so a translation
    // leaves it unchanged.
    EXPECT_EQ(scene.m_light.m_vLightPosition[3], 0.0f);
    EXPECT_FLOAT_EQ(scene.m_light.m_fNear, 1.0f);
    EXPECT_FLOAT_EQ(scene.m_light.m_fFar, 30.0f);
    // The splits are boundaries, so n of them enclose n - 1 cascades: the second camera's four
    // give the 3 here, and the main camera's five give 4 once Update has run with shadows on.
    EXPECT_EQ(scene.m_light.m_vCrops.size(), 3u) << "one cascade per split of the second camera";
    EXPECT_FLOAT_EQ(scene.m_light.m_vAmbient[0], 0.4f);
    EXPECT_FLOAT_EQ(scene.m_light.m_vDiffuse[0], 0.6f);

    EXPECT_FLOAT_EQ(scene.m_camera.m_fNear, 3.0f);
    EXPECT_FLOAT_EQ(scene.m_camera.m_fFar, 300.0f);
    EXPECT_EQ(scene.m_camera.m_vSplits.size(), 5u);
    expectVector(scene.m_camera.m_vPosition, Vector3(20.0f, 6.0f, 10.0f));
    EXPECT_FLOAT_EQ(scene.m_camera2.m_fNear, 1.0f);
    EXPECT_FLOAT_EQ(scene.m_camera2.m_fFar, 30.0f);
    EXPECT_EQ(scene.m_camera2.m_vSplits.size(), 4u);
    // The second camera looks along +x from (0, 0, 3).
    expectVector(Vector3(scene.m_camera2.m_mView * Vector4(6.0f, 0.0f, 3.0f, 1.0f)), Vector3(0.0f, 0.0f, -6.0f));
    EXPECT_EQ(scene.m_bClear, 1);
    EXPECT_EQ(scene.m_pSkyBox, nullptr);
}

// The cascades follow the main camera only with shadows on, and after it has moved this frame.
TEST(Scene, UpdateMovesTheCamerasBeforeTheCascadesAndThenTheWater) {
    for (bool shadows : {true, false}) {
        SCOPED_TRACE(shadows);
        CScene scene;
        scene.Init();
        scene.m_light.m_bShadow = shadows;
        CCamera elsewhere;
        elsewhere.CopyFrom(scene.m_camera);
        elsewhere.m_vPosition = Vector3(-20.0f, 6.0f, 10.0f);
        elsewhere.RefreshView();
        scene.m_camera.MoveTo(elsewhere, false, 1.0f, ENUM_INTERPOLATION(0), false);

        scene.Update(1.0f);
        expectVector(scene.m_camera.m_vPosition, Vector3(-20.0f, 6.0f, 10.0f));
        EXPECT_NEAR(scene.m_water.m_vBumpTranslateScale[0][0], 0.016f, 1e-6);
        if (!shadows) {
            EXPECT_EQ(scene.m_light.m_vCrops.size(), 3u);
            continue;
        }
        ASSERT_EQ(scene.m_light.m_vCrops.size(), 4u);
        // A copy is needed because the next call rewrites m_vCrops. That call works from the
        // camera after its move, so equal matrices show that Update moved the camera first;
        // cascades built before the move would belong to x = 20 instead of x = -20.
        const std::vector<CropProjection> updated = scene.m_light.m_vCrops;
        scene.m_light.UpdateCascades(scene.m_camera);
        for (size_t i = 0; i < updated.size(); ++i) {
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row) {
                    EXPECT_NEAR(updated[i].m_mProjection[column][row],
                                scene.m_light.m_vCrops[i].m_mProjection[column][row], 1e-5);
                }
            }
        }
    }
}

TEST(Scene, WaterOffsetsScrollAndStayInsideOne) {
    CEffectWater water;
    // One large step shows the wrap: an offset drops its whole part and keeps its sign, so it
    // stays between -1 and 1, and -1.4 becomes -0.4, not 0.6.
    water.Update(100.0f);
    const struct {
        int layer, axis;
        float expected;
    } rows[] = {
        {0, 0, 0.6f},   // 0.016 x 100 = 1.6
        {0, 1, -0.4f},  // -1.4 keeps its sign
        {1, 0, 0.5f},
        {1, 1, 0.0f},  // -3 wraps to 0
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(water.m_vBumpTranslateScale[row.layer][row.axis], row.expected, 1e-5)
            << row.layer << "," << row.axis;
    }
    EXPECT_FLOAT_EQ(water.m_vBumpTranslateScale[0][2], 0.0012f) << "scales stay";

    CEffectWater stepped;
    // The same 100 seconds in 6000 steps must end at the same offset, as each wrap removes only
    // whole units. The tolerance is wider, 1e-3, because rounding adds up over the steps.
    for (int frame = 0; frame < 6000; ++frame) {
        stepped.Update(1.0f / 60);
    }
    EXPECT_NEAR(stepped.m_vBumpTranslateScale[0][1], -0.4f, 1e-3);
}

// GoogleTest makes a new fixture, and so a new rig, for each test. Scenes are locals of the test
// bodies, so they are destroyed while the rig still exists.
class SceneGl : public ::testing::Test {
protected:
    testing::EngineRig rig;
};

TEST_F(SceneGl, TheTestSceneHas19BodiesOf7GeometriesAndOnlyLitOnesReflect) {
    auto scene = std::make_unique<CScene>();
    scene->Init();
    scene->BuildTestScene();
    ASSERT_EQ(GeomCache().size(), 7u);
    ASSERT_EQ(scene->m_vBodies.size(), 19u);
    EXPECT_EQ(scene->m_vBodies[0]->m_pModel, GeomCache()[0]);

    int reflective = 0;
    // After the first geometry's single body, bodies come in threes per geometry: 1 + 6 x 3 = 19.
    // So k = 5 gives geometry 2 and body 1, expected at (6, 5, 0) with a yaw of 45 and a roll of
    // 40 degrees.
    for (size_t k = 1; k < scene->m_vBodies.size(); ++k) {
        const int i = int(k - 1) / 3 + 1;
        const int j = int(k - 1) % 3;
        SCOPED_TRACE(::testing::Message() << "geometry " << i << " body " << j);
        const CBodyModel& body = *scene->m_vBodies[k];
        const auto* geometry = static_cast<const CGeom*>(body.m_pModel);
        ASSERT_EQ(geometry, GeomCache()[size_t(i)]);
        const bool normals = (geometry->m_nAttributes & CGeom::kNormal) != 0;
        // Only the middle body of three reflects and only the last has alpha 0.5, and both depend
        // on the geometry having normals. Reflectivity grows with the geometry: 1/7 for i = 1, up
        // to 0.5 for i = 6.
        const bool reflects = normals && j == 1;
        reflective += reflects;
        EXPECT_EQ(body.HasFlag(CFlag::FLAG_REFLECTIVE), reflects);
        EXPECT_FLOAT_EQ(body.m_fReflectivity, reflects ? float(i + 1) * 0.5f / 7.0f : 0.0f);
        EXPECT_FLOAT_EQ(body.m_vColor[3], normals && j == 2 ? 0.5f : 1.0f);
        expectVector(body.m_vPosition, Vector3(2.0f * float(i + 1), 2.0f + 3.0f * float(j), 0.0f));
        EXPECT_NEAR(body.m_euler.m_fYaw, 45.0f * float(j) * kSceneDegree, 1e-6);
        EXPECT_NEAR(body.m_euler.m_fRoll, 20.0f * float(i) * kSceneDegree, 1e-6);
        expectVector(Vector3(static_cast<const Matrix4&>(body)[3]), body.m_vPosition);  // refreshed at once
    }
    EXPECT_EQ(reflective, 6);
    EXPECT_EQ(scene->CountBodies(CFlag::FLAG_REFLECTIVE), 6);
    EXPECT_EQ(scene->CountBodies(CFlag::FLAG_SIMPLE), 1) << "the axes have no normals";
    // Either flag is enough for a body to count: if both were needed, the single simple body would
    // cap the result at 1. So the other 18 are lit.
    EXPECT_EQ(scene->CountBodies(CFlag::FLAG_LIT | CFlag::FLAG_SIMPLE), 19);
}

// The water program samples its waves from the normal map: the test scene makes one of unit
// normals, outside the texture cache and deleted with the scene.
TEST_F(SceneGl, TheTestSceneGivesTheWaterItsWaveNormalMap) {
    auto scene = std::make_unique<CScene>();
    scene->Init();
    scene->BuildTestScene();
    const CTexture* waves = scene->m_water.m_pNormalTexture;
    ASSERT_NE(waves, nullptr);
    EXPECT_NE(waves->m_nTexture, 0u);
    EXPECT_EQ(waves->m_nWidth, uint32_t(kWaveSize));
    EXPECT_EQ(std::count(TextureCache().begin(), TextureCache().end(), waves), 0);
    // Unit normals stored as (n + 1) / 2, facing up, and not all flat.
    const std::vector<uint8_t> texels = rig.pixels(*waves);
    ASSERT_EQ(texels.size(), size_t(kWaveSize * kWaveSize * 4));
    int tilted = 0;
    for (size_t i = 0; i < texels.size(); i += 4) {
        // Maps a byte from 0..255 back to -1..1, so 255 gives 1 and 128 about 0.004. One byte step
        // is about 0.008, hence the tolerance of 0.02 on the length.
        const Vector3 n = Vector3(texels[i], texels[i + 1], texels[i + 2]) / 127.5f - 1.0f;
        ASSERT_NEAR(length(n), 1.0f, 0.02f) << i / 4;
        ASSERT_GT(n.z, 0.5f) << i / 4;
        tilted += n.z < 0.99f;
    }
    EXPECT_GT(tilted, kWaveSize * kWaveSize / 2);
    scene->BuildTestScene();
    EXPECT_EQ(scene->m_water.m_pNormalTexture, waves) << "one is kept";
}

// The sky box comes after the two test textures, so the geometries find a cube map last and take
// no texture; with a sky box already set they take the picture loaded last.
TEST_F(SceneGl, GeometriesTakeTheLastTextureOnlyWhenItIsNoCubeMap) {
    for (bool skyFirst : {false, true}) {
        SCOPED_TRACE(skyFirst);
        auto scene = std::make_unique<CScene>();
        CTexture* sky = nullptr;
        if (skyFirst) {
            sky = LoadTextureCached("data_test/cubemap/Sorsele_256_565.pvr", true, false);
            ASSERT_NE(sky, nullptr);
            // The load leaves the texture without a hold, so the scene's pointer takes one here;
            // the count of 1 checked below shows that the build adds no second.
            scene->m_pSkyBox = static_cast<CTexture*>(sky->AttachCache());
        }
        scene->BuildTestScene();
        ASSERT_NE(scene->m_pSkyBox, nullptr);
        EXPECT_TRUE(scene->m_pSkyBox->m_bCubeMap);
        EXPECT_EQ(scene->m_pSkyBox->m_nRefCount, 1);
        ASSERT_EQ(TextureCache().size(), 3u);
        // Cache order is load order. Sky first gives sky, picture, picture, with Grasshopper at 2;
        // otherwise the sky comes last and Grasshopper is at 1.
        const auto* picture = static_cast<const CTexture*>(TextureCache()[skyFirst ? 2 : 1]);
        EXPECT_EQ(picture->m_strName.substr(picture->m_strName.size() - 15), "Grasshopper.png");
        int textured = 0;
        for (CCache* entry : GeomCache()) {
            const auto* geometry = static_cast<const CGeom*>(entry);
            const bool takes = skyFirst && (geometry->m_nAttributes & CGeom::kTexCoord) != 0;
            EXPECT_EQ(geometry->m_Material.m_pTexture[0], takes ? picture : nullptr) << geometry->m_strName;
            textured += takes;
        }
        // Each textured geometry has one hold on the picture. With the sky box loaded last the
        // count is 0, yet the picture stays cached until the scene goes.
        EXPECT_EQ(picture->m_nRefCount, textured);
        if (skyFirst) {
            // Guards against a pass in which no geometry has texture coordinates and the checks
            // above prove nothing.
            EXPECT_GT(textured, 0);
        }
        // The scene must go inside the loop: the next pass expects exactly three textures, counted
        // from an empty cache.
        scene.reset();
        EXPECT_TRUE(TextureCache().empty());
        EXPECT_TRUE(GeomCache().empty());
    }
}

TEST_F(SceneGl, ReleaseLeavesOnlyWhatOthersHold) {
    auto scene = std::make_unique<CScene>();
    scene->Init();
    scene->BuildTestScene();
    CTexture* land = LoadTextureCached("data_test/land.pvr", true, false);
    ASSERT_NE(land, nullptr);
    land->AttachCache();  // someone else's hold

    scene->Release();
    EXPECT_TRUE(scene->m_vBodies.empty());
    EXPECT_EQ(scene->m_pSkyBox, nullptr);
    EXPECT_TRUE(GeomCache().empty());
    ASSERT_EQ(TextureCache().size(), 1u);
    EXPECT_EQ(TextureCache()[0], land);
    EXPECT_EQ(scene->CountBodies(~0u), 0);
    scene->Update(0.5f);  // nothing left to move but cameras and water

    // Dropping the outside hold lets the second release remove the last entry, and shows that
    // Release may run again on an already emptied scene.
    land->DetachCache();
    scene.reset();  // the destructor releases again
    EXPECT_TRUE(TextureCache().empty());
}

}  // namespace
}  // namespace Hollo3D
