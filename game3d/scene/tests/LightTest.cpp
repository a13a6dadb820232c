// The light's direction, its crop choice and the shadow cascades it cuts from a camera.

#include "game3d/core/tests/MathExpect.h"
#include "game3d/scene/CLight.h"

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace Hollo3D::testing {
namespace {

// A camera looking across the scene, with a light shining down on it at a slant.
struct Rig {
    Rig() {
        camera.m_vPosition = Vector3(-20.0f, -5.0f, 8.0f);
        camera.m_vTarget = Vector3(10.0f, 3.0f, 0.0f);
        camera.RefreshView();
        camera.SetViewport(0, 0, 640, 360);
        camera.SetNearFar(3.0f, 300.0f);
        light.SetDirection(Vector3(0.3f, -0.4f, 1.0f));
    }
    CCamera camera;
    CLight light;
};

TEST(Light, CascadesShareTheAtlasByPowersOfTwo) {
    struct Case {
        int cascades;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {1, {1.0f}},
        {3, {0.5f, 0.25f, 0.25f}},
        {4, {0.25f, 0.25f, 0.25f, 0.25f}},
        {5, {0.25f, 0.25f, 0.25f, 0.125f, 0.125f}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.camera.SetSplits(c.cascades, 0.9f);
        rig.light.UpdateCascades(rig.camera);
        ASSERT_EQ(rig.light.m_vCrops.size(), c.widths.size()) << c.cascades;
        float offset = 0.0f;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ(rig.light.m_vCrops[i].m_fWidth, c.widths[i]) << c.cascades << " [" << i << "]";
            EXPECT_EQ(rig.light.m_vCrops[i].m_fOffset, offset) << c.cascades << " [" << i << "]";
            offset += c.widths[i];
        }
        EXPECT_EQ(rig.light.m_vSplits, rig.camera.m_vSplits);
        EXPECT_EQ(rig.camera.m_fNear, 3.0f);
        EXPECT_EQ(rig.camera.m_fFar, 300.0f);
    }
}

// Each crop fits its slice of the camera's frustum (corners computed here with GLM) to the clip
// cube: every corner inside, and each face of the cube touched.
TEST(Light, EachCropHoldsItsCascade) {
    Rig rig;
    rig.camera.SetSplits(3, 0.9f);
    rig.light.UpdateCascades(rig.camera);
    const Matrix4 view = glm::lookAt(rig.camera.m_vPosition, rig.camera.m_vTarget, Vector3(0.0f, 0.0f, 1.0f));
    const std::vector<float>& splits = rig.camera.m_vSplits;
    for (size_t i = 0; i + 1 < splits.size(); ++i) {
        const Matrix4 unproject =
            inverse(glm::perspective(glm::radians(45.0f), 640.0f / 360.0f, splits[i], splits[i + 1]) * view);
        const Matrix4 crop = rig.light.m_vCrops[i].m_mProjection * rig.light.m_mView;
        Vector3 lo(10.0f);
        Vector3 hi(-10.0f);
        for (int k = 0; k < 8; ++k) {
            const Vector4 corner = unproject * Vector4(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1, 1);
            const Vector4 p = crop * (corner / corner.w);
            lo = minPerElem(lo, Vector3(p) / p.w);
            hi = maxPerElem(hi, Vector3(p) / p.w);
        }
        EXPECT_TRUE(Near(lo, Vector3(-1.0f), 1e-3f)) << "cascade " << i;
        EXPECT_TRUE(Near(hi, Vector3(1.0f), 1e-3f)) << "cascade " << i;
    }
}

TEST(Light, SelectCropKeepsSelectsOrFallsBack) {
    Rig rig;
    rig.camera.SetSplits(3, 0.9f);
    rig.light.UpdateCascades(rig.camera);
    const Matrix4* own = &rig.light.m_mProjection;
    EXPECT_EQ(&rig.light.SelectCrop(-1), own);  // nothing chosen yet
    EXPECT_EQ(&rig.light.SelectCrop(1), &rig.light.m_vCrops[1].m_mProjection);
    EXPECT_EQ(&rig.light.SelectCrop(-5), &rig.light.m_vCrops[1].m_mProjection);
    EXPECT_EQ(&rig.light.SelectCrop(3), own);
    EXPECT_EQ(&rig.light.GetCurrentCrop(), own);

    // A choice that fewer cascades no longer hold falls back to the light's own projection.
    rig.light.SelectCrop(2);
    rig.camera.SetSplits(2, 0.9f);
    rig.light.UpdateCascades(rig.camera);
    EXPECT_EQ(&rig.light.GetCurrentCrop(), own);
}

TEST(Light, DirectionalPositionFollowsTheView) {
    CLight light;
    light.m_vTarget = Vector3(2.0f, 1.0f, 0.0f);
    light.m_vPosition = light.m_vTarget;
    light.SetDirection(Vector3(0.0f, 3.0f, 4.0f));
    EXPECT_TRUE(Near(light.m_vLightPosition, Vector4(0.0f, 0.6f, 0.8f, 0.0f)));
    EXPECT_TRUE(Near(Vector3(light.m_vLightPosition), Vector3(row(light.m_mView, 2))));
    EXPECT_TRUE(Near(light.m_vPosition, Vector3(2.0f, 1.6f, 0.8f)));  // 1 away: never nearer

    light.SetEuler(0.5f, 0.2f, 0.0f, 10.0f);
    EXPECT_TRUE(Near(light.m_vLightPosition, Vector4(Vector3(row(light.m_mView, 2)), 0.0f)));

    // A point light keeps its place.
    light.m_vLightPosition = Vector4(1.0f, 2.0f, 3.0f, 1.0f);
    light.SetDirection(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Near(light.m_vLightPosition, Vector4(1.0f, 2.0f, 3.0f, 1.0f)));
}

// The light's up follows the camera's forward, or the camera's up when the light shines along the
// camera's axis, where the forward would leave it no sideways direction.
TEST(Light, UpAlignsWithTheCamera) {
    struct Case {
        Vector3 direction;
        Vector3 up;  // the light's view up row afterwards
    };
    const Case cases[] = {
        {{0.0f, 0.6f, 0.8f}, {1.0f, 0.0f, 0.0f}},   // from above, aside: up is the camera's forward
        {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // along the axis: the camera's up
    };
    for (const Case& c : cases) {
        CCamera camera;  // looking along +x with z up
        camera.SetSplits(2, 0.5f);
        CLight light;
        light.SetDirection(c.direction);
        light.UpdateCascades(camera);
        EXPECT_TRUE(Near(Vector3(row(light.m_mView, 1)), c.up)) << c.direction.x << " " << c.direction.y;
    }
}

// A camera without split distances casts one cascade over its depth range.
TEST(Light, NoSplitsMeanOneCascade) {
    Rig rig;
    rig.light.UpdateCascades(rig.camera);
    ASSERT_EQ(rig.light.m_vCrops.size(), 1u);
    EXPECT_EQ(rig.light.m_vCrops[0].m_fWidth, 1.0f);
    EXPECT_EQ(rig.light.m_vSplits, (std::vector<float>{3.0f, 300.0f}));
    EXPECT_EQ(rig.camera.m_fNear, 3.0f);
    EXPECT_EQ(rig.camera.m_fFar, 300.0f);
}

}  // namespace
}  // namespace Hollo3D::testing
