// Projections, split distances, Euler angles, frustum corners and the reflection helpers, on
// worked numbers and against GLM's look-at.

#include "game3d/core/tests/MathExpect.h"
#include "game3d/scene/CCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace Hollo3D::testing {
namespace {

constexpr float kPi = 3.14159265358979f;

// Applies a projection and divides by w, giving clip-cube coordinates. Under a perspective matrix
// w is the distance ahead of the eye, so the point must not lie in the eye's plane.
Vector3 Projected(const Matrix4& m, const Vector3& p) {
    const Vector4 h = m * Vector4(p, 1.0f);
    return Vector3(h) / h.w;
}

TEST(Projection, PerspectiveFromFieldOfViewAndViewport) {
    CCamera camera;
    camera.m_fFov = 90.0f;
    camera.SetNearFar(1.0f, 101.0f);
    camera.SetViewport(0, 0, 200, 100);
    // Listed column by column. Half of 90 degrees has tangent 1, so y scales by 1 and x by 1 / 2
    // for the 2:1 viewport. The depth terms are -(101 + 1) / 100 = -1.02 and -2 * 101 * 1 / 100 =
    // -2.02.
    const Matrix4 want(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.02f, -1, 0, 0, -2.02f, 0);
    EXPECT_TRUE(Near(camera.m_mProjection, want));
}

TEST(Projection, OrthographicCentresOnTheViewport) {
    CCamera camera;
    camera.m_fFov = 0.0f;
    camera.m_fOrthoScale = 0.5f;
    camera.SetNearFar(1.0f, 11.0f);
    camera.SetViewport(100, 50, 200, 100);  // 100 x 50 world units around (100, 50)
    // The eye looks along -z, so z = -1 lies on the near plane and -11 on the far one.
    // Orthographic depth is linear, which puts -6, halfway between them, at 0.
    EXPECT_TRUE(Near(Projected(camera.m_mProjection, Vector3(100.0f, 50.0f, -1.0f)), Vector3(0.0f, 0.0f, -1.0f)));
    EXPECT_TRUE(Near(Projected(camera.m_mProjection, Vector3(150.0f, 75.0f, -11.0f)), Vector3(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Near(Projected(camera.m_mProjection, Vector3(50.0f, 25.0f, -6.0f)), Vector3(-1.0f, -1.0f, 0.0f)));
}

TEST(Projection, DepthRangeInEitherOrderAndItsDepthValues) {
    CCamera camera;
    // Far is passed first on purpose: the call has to sort the two, and the checks below rely on
    // near being 3.
    camera.SetNearFar(300.0f, 3.0f);
    EXPECT_EQ(camera.m_fNear, 3.0f);
    EXPECT_EQ(camera.m_fFar, 300.0f);
    EXPECT_NEAR(camera.DepthOf(3.0f), 0.0f, 1e-6);
    EXPECT_NEAR(camera.DepthOf(300.0f), 1.0f, 1e-6);
    // In between, what the projection itself gives a point that far ahead.
    for (float distance : {4.0f, 30.0f, 250.0f}) {
        // The projection gives depth in -1..1 and DepthOf in 0..1, hence the half and the shift.
        // The curve is steep near the eye: distance 4 already has depth 300 * 1 / (4 * 297) =
        // 0.2525.
        const float ndc = Projected(camera.m_mProjection, Vector3(0.0f, 0.0f, -distance)).z;
        EXPECT_NEAR(camera.DepthOf(distance), ndc * 0.5f + 0.5f, 1e-6) << distance;
    }
}

TEST(Camera, SplitDistances) {
    struct Case {
        int count;
        float lambda;
        std::vector<float> want;
    };
    // Each split mixes a logarithmic and an even distance by lambda. For the first inner split of
    // four, the logarithmic one is 3 * 100^(1/4) = 9.487 and the even one 3 + 297 / 4 = 77.25, so
    // 0.9 * 9.487 + 0.1 * 77.25 = 16.263. Counts are held to 1..8 and lambda to 0..1.
    const Case cases[] = {
        {4, 0.9f, {3.0f, 16.263f, 42.15f, 107.956f, 300.0f}},
        {0, 2.0f, {3.0f, 300.0f}},         // at least one, lambda at most 1
        {2, 1.0f, {3.0f, 30.0f, 300.0f}},  // logarithmic
        {20, -1.0f, {3, 40.125f, 77.25f, 114.375f, 151.5f, 188.625f, 225.75f, 262.875f, 300}},  // 8, even
    };
    for (const Case& c : cases) {
        CCamera camera;
        camera.SetNearFar(3.0f, 300.0f);
        camera.SetSplits(c.count, c.lambda);
        // Stops the test on a wrong size, since the loop below indexes both lists by the expected
        // one.
        ASSERT_EQ(camera.m_vSplits.size(), c.want.size()) << c.count;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_NEAR(camera.m_vSplits[i], c.want[i], 1e-3) << c.count << " [" << i << "]";
        }
    }
}

TEST(Camera, EulerFromDirection) {
    struct Case {
        Vector3 direction;
        float yaw, pitch, roll;
    };
    // Yaw turns from +x towards +y, and positive pitch looks down: the direction (-1, 0, 1) points
    // back and up, giving half a turn of yaw and -45 degrees of pitch.
    const Case cases[] = {
        {{0, 0, -1}, 0, kPi / 2, 0.3f},  // straight down; the roll stays
        {{2, 2, 0}, kPi / 4, 0, 0.3f},
        {{-1, 0, 1}, kPi, -kPi / 4, 0.3f},
        {{0, 0, 1e-8f}, 0, 0, 0},  // too short: all zero
    };
    for (const Case& c : cases) {
        CEuler euler;
        // Values that no case expects, so an angle left unwritten shows up as a failure.
        euler.m_fYaw = euler.m_fPitch = 1.0f;
        euler.m_fRoll = 0.3f;
        euler.SetEuler(c.direction);
        EXPECT_TRUE(Near(Vector3(euler.m_fYaw, euler.m_fPitch, euler.m_fRoll), Vector3(c.yaw, c.pitch, c.roll)))
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

// A look-at gives the angles from which SetEuler rebuilds the same view.
TEST(Camera, LookAtAndEulerViewsAgree) {
    const Vector3 eye(4.0f, -3.0f, 2.0f);
    const Vector3 target(1.0f, 1.0f, 0.0f);
    CCamera look;
    look.m_vPosition = eye;
    look.m_vTarget = target;
    look.RefreshView();
    const Matrix4 want = glm::lookAt(eye, target, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Near(look.m_mView, want));
    EXPECT_TRUE(Near(look.m_mCamera * look.m_mView, Matrix4(1.0f)));
    EXPECT_NEAR(look.m_fDistance, length(target - eye), 1e-5);

    CCamera orbit;
    orbit.m_vTarget = target;
    // With a distance given, the target stays and the eye is worked out behind it. Roll 0 fits
    // because the look-at kept z as up.
    orbit.SetEuler(look.m_euler.m_fYaw, look.m_euler.m_fPitch, 0.0f, look.m_fDistance);
    EXPECT_TRUE(Near(orbit.m_mView, want));
    EXPECT_TRUE(Near(orbit.m_vPosition, eye));

    // No distance: the eye stays and the target swings round in front of it.
    orbit.SetEuler(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Near(orbit.m_vPosition, eye));
    // Yaw and pitch 0 face +x. The zero passed as distance does not replace the stored one, which
    // still places the target.
    EXPECT_TRUE(Near(orbit.m_vTarget, eye + Vector3(look.m_fDistance, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(orbit.m_mView, glm::lookAt(eye, orbit.m_vTarget, Vector3(0.0f, 0.0f, 1.0f))));
}

TEST(Camera, LookingStraightDownTakesYAsUp) {
    CCamera camera;
    camera.m_vPosition = Vector3(2.0f, 3.0f, 10.0f);
    camera.m_vTarget = Vector3(2.0f, 3.0f, 0.0f);
    // The view runs along z, the usual up, so their cross product is zero and gives no sideways
    // axis. RefreshView has to switch to y here.
    camera.RefreshView();
    EXPECT_TRUE(Near(camera.m_mView, glm::lookAt(camera.m_vPosition, camera.m_vTarget, Vector3(0.0f, 1.0f, 0.0f))));
}

TEST(Camera, FrustumCornersNearPlaneFirstXFastest) {
    CCamera camera;  // at the origin, looking along +x with z up
    camera.m_fFov = 90.0f;
    camera.SetViewport(0, 0, 100, 100);
    Vector3 corners[8];
    // Far comes first again; the call sorts the pair and leaves it on the camera as its depth
    // range. At 90 degrees and a square viewport, the half width and half height equal the
    // distance, hence corners of 2 and 40.
    camera.GetFrustumCorners(corners, 40.0f, 2.0f);
    EXPECT_EQ(camera.m_fNear, 2.0f);
    EXPECT_EQ(camera.m_fFar, 40.0f);
    // Screen left is +y, screen up +z.
    const Vector3 want[8] = {{2, 2, -2},    {2, -2, -2},    {2, 2, 2},    {2, -2, 2},
                             {40, 40, -40}, {40, -40, -40}, {40, 40, 40}, {40, -40, 40}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Near(corners[i], want[i], 1e-4f)) << i;
    }

    // Any pose: four corners on each plane.
    camera.m_vPosition = Vector3(5.0f, -2.0f, 3.0f);
    camera.m_vTarget = Vector3(-1.0f, 4.0f, 0.5f);
    camera.RefreshView();
    camera.SetViewport(0, 0, 320, 200);
    camera.GetFrustumCorners(corners, 0.5f, 80.0f);
    // The dot product with the unit forward measures depth along the view, not the longer straight
    // line to a corner, so it must equal the plane's distance.
    const Vector3 forward = normalize(camera.m_vTarget - camera.m_vPosition);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(dot(corners[i] - camera.m_vPosition, forward), i < 4 ? 0.5f : 80.0f, 1e-3) << i;
    }
}

TEST(Camera, ReflectSeesTheMirrorImage) {
    CCamera camera;
    camera.m_vPosition = Vector3(1.0f, 5.0f, 10.0f);
    camera.m_vTarget = Vector3(0.0f, 0.0f, 0.0f);
    camera.m_vUp = Vector3(0.0f, 1.0f, 0.0f);
    camera.RefreshView();
    const Matrix4 view = camera.m_mView;
    camera.Reflect(Vector4(0.0f, 1.0f, 0.0f, -1.0f));  // the plane y = 1
    for (const Vector3& p : {Vector3(0.0f, 3.0f, 0.0f), Vector3(-4.0f, 1.5f, 2.0f), Vector3(3.0f, 7.0f, -5.0f)}) {
        // Reflection over y = 1 takes y to 2 - y, so 3 becomes -1. The reflected view must put a
        // point where the old view put its mirror image.
        const Vector3 mirrored(p.x, 2.0f - p.y, p.z);
        EXPECT_TRUE(Near(Vector3(camera.m_mView * Vector4(p, 1.0f)), Vector3(view * Vector4(mirrored, 1.0f)), 1e-4f));
    }
    // The eye is mirrored too, from y = 5 to 2 - 5 = -3, and the camera matrix must remain the
    // inverse of the view.
    EXPECT_TRUE(Near(camera.m_vPosition, Vector3(1.0f, -3.0f, 10.0f), 1e-4f));
    EXPECT_TRUE(Near(camera.m_mCamera * camera.m_mView, Matrix4(1.0f)));
}

// The plane y = 1, facing down, clips what lies between it and a camera above it.
TEST(Camera, ClipPlaneBecomesTheNearPlane) {
    CCamera camera;
    camera.m_fFov = 60.0f;
    camera.SetViewport(0, 0, 100, 100);
    camera.SetNearFar(1.0f, 100.0f);
    camera.m_vPosition = Vector3(0.0f, 5.0f, 10.0f);
    camera.m_vTarget = Vector3(0.0f, 0.0f, 0.0f);
    camera.m_vUp = Vector3(0.0f, 1.0f, 0.0f);
    camera.RefreshView();
    // The plane is in world coordinates and keeps the side where -y + 1 is positive. The camera at
    // y = 5 is on the cut side.
    camera.SetClipPlane(Vector4(0.0f, -1.0f, 0.0f, 1.0f));
    const Matrix4 clip = camera.m_mProjection * camera.m_mView;
    for (const Vector3& p : {Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 1.0f, -2.0f), Vector3(-1.5f, 1.0f, 3.0f)}) {
        // Depth -1 is the near plane, so points on the clip plane land exactly on the clipping
        // limit.
        EXPECT_NEAR(Projected(clip, p).z, -1.0f, 1e-4) << "on the plane: " << p.x << " " << p.z;
    }
    // A point on the kept side has to stay inside the depth range, so the far limit is checked as
    // well as the near one.
    const float below = Projected(clip, Vector3(0.0f, -1.0f, -1.0f)).z;
    EXPECT_GT(below, -1.0f);
    EXPECT_LE(below, 1.0f);
    EXPECT_LT(Projected(clip, Vector3(0.0f, 2.0f, 2.0f)).z, -1.0f);  // between camera and plane
}

}  // namespace
}  // namespace Hollo3D::testing
