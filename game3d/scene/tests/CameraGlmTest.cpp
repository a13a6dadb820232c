// Projections, look-at views and Euler rotations against GLM's own on seeded random inputs.

#include "game3d/core/tests/MathExpect.h"
#include "game3d/scene/CCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <random>

namespace Hollo3D::testing {
namespace {

// One engine with a fixed seed feeds all draws of a test, so a traced case number means the same
// inputs on the next run. Adding or moving a draw changes the inputs of the cases after it.
class Random {
public:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    int Whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // Each coordinate is drawn by itself, so the point lies in a cube and can be up to extent
    // times the square root of 3 from the origin.
    Vector3 Point(float extent) {
        return Vector3(Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent));
    }

private:
    std::mt19937 m_rng{125};
};

TEST(CameraGlm, ProjectionsAgreeOnRandomInputs) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        CCamera camera;
        const float n = rnd.Uniform(0.1f, 10.0f);
        // Far is at least about 1 beyond near, which keeps the divisor f - n of both projections
        // away from zero.
        const float f = n + rnd.Uniform(1.0f, 1000.0f);
        const int x = rnd.Whole(-500, 500);
        const int y = rnd.Whole(-500, 500);
        const int w = rnd.Whole(16, 2048);
        const int h = rnd.Whole(16, 2048);
        camera.SetNearFar(n, f);

        // Set before SetViewport, which rebuilds the projection from it.
        camera.m_fFov = rnd.Uniform(10.0f, 150.0f);
        camera.SetViewport(x, y, w, h);
        ASSERT_TRUE(
            Near(camera.m_mProjection, glm::perspective(glm::radians(camera.m_fFov), float(w) / float(h), n, f)));

        // Zero and negative angles must both select the orthographic projection. This field and
        // the scale are plain members, so UpdateProjection has to follow.
        camera.m_fFov = i % 2 ? 0.0f : -30.0f;
        camera.m_fOrthoScale = rnd.Uniform(0.01f, 4.0f);
        camera.UpdateProjection();
        // The box is centred on the viewport's x and y, not on its middle: 200 pixels at scale 0.5
        // reach 50 units to each side.
        const float halfW = float(w) * camera.m_fOrthoScale / 2.0f;
        const float halfH = float(h) * camera.m_fOrthoScale / 2.0f;
        ASSERT_TRUE(Near(camera.m_mProjection,
                         glm::ortho(float(x) - halfW, float(x) + halfW, float(y) - halfH, float(y) + halfH, n, f)));
    }
}

TEST(CameraGlm, LookAtAgreesOnRandomInputs) {
    Random rnd;
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        CCamera camera;
        camera.m_vPosition = rnd.Point(10.0f);
        camera.m_vTarget = camera.m_vPosition + rnd.Point(10.0f);
        // Nearly coincident points would make the view direction mostly rounding error.
        if (length(camera.m_vTarget - camera.m_vPosition) < 0.5f) {
            continue;
        }
        camera.m_vUp = Vector3(rnd.Uniform(-0.2f, 0.2f), rnd.Uniform(-0.2f, 0.2f), 1.0f);
        const Vector3 back = normalize(camera.m_vPosition - camera.m_vTarget);
        if (length(cross(normalize(camera.m_vUp), back)) < 0.1f) {
            continue;  // up along the view: no sideways direction
        }
        camera.RefreshView();
        ASSERT_TRUE(Near(camera.m_mView, glm::lookAt(camera.m_vPosition, camera.m_vTarget, camera.m_vUp)));
        ASSERT_TRUE(Near(camera.m_mCamera, glm::inverse(camera.m_mView), 1e-4f));
    }
}

TEST(CameraGlm, EyeMatrixIsYawPitchRollTurns) {
    Random rnd;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        CEye eye;
        // Yaw and roll go past half a turn (3.14) to cover wrapped angles, while pitch stays short
        // of a quarter turn (1.57).
        eye.m_euler.m_fYaw = rnd.Uniform(-4.0f, 4.0f);
        eye.m_euler.m_fPitch = rnd.Uniform(-1.5f, 1.5f);
        eye.m_euler.m_fRoll = rnd.Uniform(-4.0f, 4.0f);
        eye.m_vPosition = rnd.Point(50.0f);
        // Each GLM call multiplies on the right, so a point is rolled first, then pitched, then
        // yawed and at last moved to the eye.
        Matrix4 want = glm::translate(Matrix4(1.0f), eye.m_vPosition);
        want = glm::rotate(want, eye.m_euler.m_fYaw, Vector3(0.0f, 0.0f, 1.0f));
        want = glm::rotate(want, eye.m_euler.m_fPitch, Vector3(0.0f, 1.0f, 0.0f));
        want = glm::rotate(want, eye.m_euler.m_fRoll, Vector3(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Near(eye.GetMatrix(), want));
    }
}

}  // namespace
}  // namespace Hollo3D::testing
