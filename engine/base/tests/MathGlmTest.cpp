// The matrix functions against GLM on seeded random inputs.

#include "engine/base/Mat4.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <random>

using namespace lumo2d;

namespace {

// Element c * 4 + r is row r of column c, which GLM reaches as g[c][r]. Index 12, the x
// translation, lands in g[3][0].
glm::mat4 toGlm(const Mat4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            g[c][r] = m.m[c * 4 + r];
        }
    }
    return g;
}

// Relative to the larger magnitude, absolute near zero.
::testing::AssertionResult close(const Mat4& ours, const glm::mat4& theirs) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const float a = ours.m[c * 4 + r];
            const float b = theirs[c][r];
            const float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
            // The negated comparison makes a NaN on either side fail, since each comparison with
            // NaN is false. Entries around 200 may differ by 0.002, entries below 1 by 0.00001.
            if (!(std::fabs(a - b) <= 1e-5f * scale)) {
                return ::testing::AssertionFailure() << "m[" << c * 4 + r << "] " << a << " vs " << b;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class Random {
public:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    // C++ leaves the order of these three draws open, so compilers may hand the same numbers to
    // different axes.
    Vec3 vec(float lo, float hi) { return Vec3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }
    // Entries in [-1, 1] with a dominant diagonal, so well conditioned.
    Mat4 matrix() {
        Mat4 m;
        for (float& e : m.m) {
            e = uniform(-1, 1);
        }
        for (int i = 0; i < 4; ++i) {
            // Index i * 5 walks the diagonal: 0, 5, 10, 15. Its entries end with a magnitude of
            // about 2 to 6, and the random sign lets determinants of both signs occur.
            m.m[i * 5] += uniform(3, 5) * (uniform(0, 1) < 0.5f ? -1.0f : 1.0f);
        }
        return m;
    }

private:
    // The fixed seed makes a failing iteration repeatable. Adding or removing a draw shifts all
    // values drawn after it.
    std::mt19937 m_rng{20260101};
};

}  // namespace

TEST(MathGlm, AgreesOnRandomInputs) {
    Random rnd;
    for (int i = 0; i < 1000; ++i) {
        // The assertions stop the test at the first mismatch, so the trace is what tells which
        // iteration failed.
        SCOPED_TRACE(i);
        const Mat4 a = rnd.matrix();
        const Mat4 b = rnd.matrix();
        Mat4 product;
        Mat4::multiply(a, b, &product);
        ASSERT_TRUE(close(product, toGlm(a) * toGlm(b)));

        // inverse() works in place, so a copy keeps a intact for GLM's side of the comparison.
        Mat4 inv = a;
        ASSERT_TRUE(inv.inverse());
        ASSERT_TRUE(close(inv, glm::inverse(toGlm(a))));

        // The translation column is a difference of terms as large as the eye's coordinates, so
        // its error grows with them; within 10 it stays well inside the tolerance.
        const Vec3 eye = rnd.vec(-10, 10);
        const Vec3 target = rnd.vec(-10, 10);
        const Vec3 up = rnd.vec(-1, 1);
        Mat4 view;
        Mat4::createLookAt(eye, target, up, &view);
        ASSERT_TRUE(close(view, glm::lookAtRH(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(target.x, target.y, target.z),
                                              glm::vec3(up.x, up.y, up.z))));

        const float fov = rnd.uniform(10, 170);
        const float aspect = rnd.uniform(0.5f, 2.5f);
        const float zNear = rnd.uniform(0.1f, 10);
        // The gap of at least 10 keeps the depth divisor zFar - zNear away from zero.
        const float zFar = zNear + rnd.uniform(10, 1000);
        Mat4 projection;
        Mat4::createPerspective(fov, aspect, zNear, zFar, &projection);
        // Our function takes the angle in degrees, GLM's in radians. RH_NO means right-handed with
        // depth from -1 to 1.
        ASSERT_TRUE(close(projection, glm::perspectiveRH_NO(glm::radians(fov), aspect, zNear, zFar)));

        const float left = rnd.uniform(-500, 500);
        // Each extent is at least 1, because the projection divides by right - left, top - bottom
        // and far - near. A negative near plane is valid here, as an orthographic projection has
        // no division by depth.
        const float right = left + rnd.uniform(1, 1000);
        const float bottom = rnd.uniform(-500, 500);
        const float top = bottom + rnd.uniform(1, 1000);
        const float oNear = rnd.uniform(-1000, 0);
        const float oFar = oNear + rnd.uniform(1, 2000);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(left, right, bottom, top, oNear, oFar, &ortho);
        ASSERT_TRUE(close(ortho, glm::orthoRH_NO(left, right, bottom, top, oNear, oFar)));
    }
}
