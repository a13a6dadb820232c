// Camera moves: around the targets or between the eyes, with or without the viewport.

#include "game3d/core/tests/MathExpect.h"
#include "game3d/scene/CCamera.h"
#include "game3d/scene/CTransitCameraView.h"

#include <cmath>
#include <type_traits>

namespace Hollo3D::testing {
namespace {

Vector3 Angles(const CCamera& camera) {
    return Vector3(camera.m_euler.m_fYaw, camera.m_euler.m_fPitch, camera.m_euler.m_fRoll);
}

// RefreshView derives the angles and the distance from the two points. A move reads those fields,
// so without the call it would start or end on stale ones.
void Place(CCamera& camera, const Vector3& eye, const Vector3& target) {
    camera.m_vPosition = eye;
    camera.m_vTarget = target;
    camera.RefreshView();
}

TEST(CameraTransition, OrbitPassesTheMeanAtHalfTimeAndEndsOnTheOtherView) {
    CCamera camera;
    CCamera to;
    Place(camera, Vector3(-10.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 0.0f));
    Place(to, Vector3(4.0f, 6.0f, 2.0f), Vector3(2.0f, 2.0f, 1.0f));
    // Copied before the move, because Update overwrites the camera's angles and distance.
    const Vector3 fromAngles = Angles(camera);
    const float fromDistance = camera.m_fDistance;

    camera.MoveTo(to, true, 2.0f, 0, false);
    // One of two seconds gives progress 0.5. The yaws, 0 and about -117 degrees, are less than
    // half a turn apart, so the short way is the plain mean.
    camera.Update(1.0f);
    EXPECT_TRUE(Near(Angles(camera), (fromAngles + Angles(to)) * 0.5f));
    EXPECT_NEAR(camera.m_fDistance, (fromDistance + to.m_fDistance) * 0.5f, 1e-5);
    EXPECT_TRUE(Near(camera.m_vTarget, Vector3(1.0f, 1.0f, 0.5f)));

    camera.Update(1.0f);
    // The view is rebuilt from blended angles and distance instead of being copied, hence the
    // wider tolerance.
    EXPECT_TRUE(Near(camera.m_mView, to.m_mView, 1e-4f));
    EXPECT_TRUE(Near(camera.m_vPosition, to.m_vPosition, 1e-4f));

    // Finished: later frames leave a hand-placed camera alone.
    Place(camera, Vector3(0.0f, -3.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    const Matrix4 placed = camera.m_mView;
    camera.Update(1.0f);
    EXPECT_TRUE(Near(camera.m_mView, placed));
}

TEST(CameraTransition, WithoutOrbitTheEyeMoves) {
    CCamera camera;
    CCamera to;
    // Looks along +x, so all angles start at 0. The other camera looks along +y with yaw 90
    // degrees, and halfway the yaw is 45 and the eye (5, 2, 1).
    Place(camera, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    Place(to, Vector3(10.0f, 4.0f, 2.0f), Vector3(10.0f, 5.0f, 2.0f));
    camera.MoveTo(to, false, 1.0f, 0, false);
    camera.Update(0.5f);
    EXPECT_TRUE(Near(camera.m_vPosition, Vector3(5.0f, 2.0f, 1.0f)));
    EXPECT_TRUE(Near(Angles(camera), Angles(to) * 0.5f));  // from all zero
}

// Angles across the half turn: 350 to 10 degrees passes 0, -170 to 170 passes 180.
TEST(CameraTransition, AnglesTurnTheShortWay) {
    constexpr float kDegree = 3.14159265f / 180.0f;
    struct Case {
        float from, to, halfWay;  // yaw in degrees
    };
    // The cases cross 0 upwards, cross the half turn, cross 0 downwards and cross nothing.
    for (const Case& c : {Case{350, 10, 0}, Case{-170, 170, 180}, Case{10, 350, 0}, Case{20, 80, 50}}) {
        CCamera camera;
        CCamera to;
        camera.SetEuler(c.from * kDegree, 0.0f, 0.0f, 5.0f);
        to.SetEuler(c.to * kDegree, 0.0f, 0.0f, 5.0f);
        camera.MoveTo(to, true, 1.0f, 0, false);
        camera.Update(0.5f);
        const float yaw = camera.m_euler.m_fYaw;
        // Sine and cosine ignore whole turns, which the move can add: 350 to 10 runs to 370 and is
        // at 360 halfway, where 0 is expected. Likewise -170 to 170 passes -180, not 180.
        EXPECT_NEAR(std::cos(yaw), std::cos(c.halfWay * kDegree), 1e-4) << c.from << " to " << c.to;
        EXPECT_NEAR(std::sin(yaw), std::sin(c.halfWay * kDegree), 1e-4) << c.from << " to " << c.to;
        camera.Update(0.5f);
        // The final yaw may be 370 where the other camera has 10, so the views are compared and
        // not the angles.
        EXPECT_TRUE(Near(camera.m_mView, to.m_mView, 1e-4f)) << c.from << " to " << c.to;
    }
}

TEST(CameraTransition, ViewFormRoundsTheViewport) {
    CCamera camera;
    CCamera to;
    camera.SetViewport(10, 20, 800, 600);
    to.m_fFov = 90.0f;
    to.SetNearFar(3.0f, 51.0f);
    to.SetViewport(11, 20, 401, 300);
    // The last argument picks the move that includes the viewport, which the cast below confirms.
    camera.MoveTo(to, true, 1.0f, 0, true);
    ASSERT_NE(dynamic_cast<const CTransitCameraView*>(camera.GetTransition()), nullptr);
    camera.Update(0.5f);
    EXPECT_EQ(camera.m_nViewX, 11);  // 10.5 + 0.5
    EXPECT_EQ(camera.m_nViewY, 20);
    // The mean of 800 and 401 is 600.5. A cast without the added half would give 600.
    EXPECT_EQ(camera.m_nViewWidth, 601);  // 600.5 + 0.5
    EXPECT_EQ(camera.m_nViewHeight, 450);
    // The camera starts from its defaults of 45 degrees and depth 1 to 1000, so the means are
    // 67.5, 2 and 525.5.
    EXPECT_FLOAT_EQ(camera.m_fFov, 67.5f);
    EXPECT_FLOAT_EQ(camera.m_fNear, 2.0f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 525.5f);
    // The projection is rebuilt from the moved values.
    EXPECT_NEAR(camera.m_mProjection[1][1], 1.0f / std::tan(67.5f * 3.14159265f / 360.0f), 1e-5);
}

TEST(CameraTransition, CopyFromTakesTheViewAndDropsTheMove) {
    CCamera camera;
    CCamera other;
    Place(other, Vector3(3.0f, 3.0f, 3.0f), Vector3(0.0f, 1.0f, 0.0f));
    other.m_fFov = 60.0f;
    other.SetViewport(5, 6, 320, 240);
    // A move is left pending without an Update, so the copy below has something to drop.
    camera.MoveTo(other, true, 1.0f, 4, true);
    ASSERT_NE(camera.GetTransition(), nullptr);

    camera.CopyFrom(other);
    // If the move survived the copy, the next Update would pull the camera back onto its path.
    EXPECT_EQ(camera.GetTransition(), nullptr);
    EXPECT_TRUE(Near(camera.m_mProjection, other.m_mProjection));
    EXPECT_TRUE(Near(camera.m_mView, other.m_mView));
    EXPECT_TRUE(Near(camera.m_mCamera, other.m_mCamera));
    EXPECT_TRUE(Near(camera.m_vPosition, other.m_vPosition));
    EXPECT_TRUE(Near(camera.m_vTarget, other.m_vTarget));
    EXPECT_TRUE(Near(Angles(camera), Angles(other)));
    EXPECT_EQ(camera.m_fDistance, other.m_fDistance);
    EXPECT_EQ(camera.m_nViewWidth, 320);
    camera.Update(0.5f);  // nothing left to run
    EXPECT_TRUE(Near(camera.m_mView, other.m_mView));
}

// A camera deletes a view move through its plain camera-move pointer, and lights are cameras.
static_assert(std::has_virtual_destructor_v<CTransitCamera>);
// Deleting a derived object through a base pointer is undefined behaviour without a virtual
// destructor, so losing it stops the build.
static_assert(std::has_virtual_destructor_v<CCamera>);

}  // namespace
}  // namespace Hollo3D::testing
