// The math helpers on worked numbers, and against GLM's own camera matrices for the frustum.

#include "game3d/core/MathHelpers.h"
#include "game3d/core/tests/MathExpect.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Hollo3D::testing {
namespace {

// Checks the math helpers in two ways: a table of worked results, and geometric properties of a
// clipped plane polygon. The small functions below adapt each helper, whether it returns a value
// or writes through its arguments, into a list of floats, so that one loop in WorkedValues can
// compare them all. Frustum and view checks build their matrices with GLM, which keeps the
// expected geometry independent of the helpers.
constexpr double kPi = 3.141592653589793;

// Unpacks the lowest byte first, so 0xFF0000FF gives 255, 0, 0, 255.
std::vector<float> Bytes(uint32_t packed) {
    return {float(packed & 0xFF), float(packed >> 8 & 0xFF), float(packed >> 16 & 0xFF), float(packed >> 24)};
}

std::vector<float> Floats(const Vector3& v) {
    return {v.x, v.y, v.z};
}

std::vector<float> Floats(const Vector4& v) {
    return {v.x, v.y, v.z, v.w};
}

// The largest distance of a shadowed random point from the plane y = 0, and from the line
// through the light and the point it came from.
std::vector<float> ShadowMisses(const Vector4& light) {
    const Matrix4 shadow = MatrixPlaneShadow(light, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    // The fixed seed repeats the same points on each run. Their heights, 0.1 to 4, keep them above
    // the plane and below the point light at y = 10 used in the table.
    std::mt19937 rng(125);
    std::uniform_real_distribution<float> coord(-5.0f, 5.0f);
    std::uniform_real_distribution<float> height(0.1f, 4.0f);
    float offPlane = 0.0f;
    float offRay = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const Vector3 p(coord(rng), height(rng), coord(rng));
        const Vector4 h = shadow * Vector4(p, 1.0f);
        // The shadow matrix is projective, so its result is a point only after division by w.
        const Vector3 q = Vector3(h) / h.w;
        offPlane = std::max(offPlane, std::fabs(q.y));
        // Towards the light: its position, or its direction when w = 0.
        const Vector3 toLight = light.w == 0.0f ? Vector3(light) : Vector3(light) - p;
        // The cross product of a unit direction with the offset q - p has the length of q's
        // distance from the ray, so 0 means the shadow lies exactly on it.
        offRay = std::max(offRay, length(cross(normalize(toLight), q - p)));
    }
    return {offPlane, offRay};
}

// Inside (1) or outside (0) the frustum of a GLM camera at the origin looking down -z.
float InGlmFrustum(const Vector3& centre, float radius) {
    const Matrix4 viewProjection = glm::perspective(glm::radians(60.0f), 1.5f, 1.0f, 100.0f) *
                                   glm::lookAt(Vector3(0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    Vector4 planes[6];
    ExtractFrustumPlanes(planes, viewProjection);
    return SphereInFrustum(planes, centre.x, centre.y, centre.z, radius) ? 1.0f : 0.0f;
}

// The identity's planes bound the cube -1..1.
float InClipCube(float x, float radius) {
    Vector4 planes[6];
    // A sphere at x = 2 with radius 1 is at distance -1 from the plane x = 1. The table expects
    // exactly -r to count as outside and 1.99 as inside.
    ExtractFrustumPlanes(planes, Matrix4(1.0f));
    return SphereInFrustum(planes, x, 0.0f, 0.0f, radius) ? 1.0f : 0.0f;
}

// A world point on the plane y = 2 stays on the plane once both are in a camera's space.
std::vector<float> PlaneInViewSpace() {
    const Matrix4 view = glm::lookAt(Vector3(3.0f, 4.0f, 5.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    Vector4 plane(0.0f, 1.0f, 0.0f, -2.0f);
    TransformPlane(plane, view, inverse(view));
    const Vector4 p = view * Vector4(7.0f, 2.0f, -3.0f, 1.0f);
    // The first value is 0 when the transformed point still satisfies the transformed plane; the
    // second is 1 when the normal has kept its unit length.
    return {dot(plane, p), length(Vector3(plane))};
}

Vector4 Turned(const Vector4& v, bool positive) {
    Matrix4 m(1.0f);
    MatrixRotateYZ(m, positive);
    return m * v;
}

std::vector<float> Axes() {
    Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);  // columns (1, 2, 3), (4, 5, 6), (7, 8, 9)
    RotateAxes(m);
    // Lists the entries column by column. The expected result has minus the old second column
    // first, then the old third, then minus the old first.
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
}

std::vector<float> Swapped() {
    float a = 1.5f;
    float b = -2.0f;
    SwapFloat(a, b);
    return {a, b};
}

// Takes the colour by value because ClampColor changes its argument. The table passes the limits
// as 1 and 0.3, larger first, and still expects -1 to become 0.3 and 2 to become 1, so their order
// must not matter.
Vector4 Clamped(Vector4 color, float lo, float hi) {
    ClampColor(color, lo, hi);
    return color;
}

struct Row {
    const char* what;
    std::vector<float> got;
    std::vector<float> want;
};

TEST(MathHelpers, WorkedValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vector3 tangent;
    Vector3 bitangent;
    // The bases are computed before the table because the function writes them through its
    // arguments. In both cases the expected tangent is the bitangent crossed with the normal: for
    // y, z cross y = -x.
    BasisFromNormal(tangent, bitangent, Vector3(0.0f, 1.0f, 0.0f));
    Vector3 tangentX;
    Vector3 bitangentX;
    BasisFromNormal(tangentX, bitangentX, Vector3(1.0f, 0.0f, 0.0f));
    // Angles of exactly pi and -pi stay as they are, while 20 loses three full turns. Colours are
    // clamped, then rounded: 0.5 x 255 = 127.5 becomes 128, and NaN becomes 0. Planes are a normal
    // and an offset whose dot product with a point on them is 0, so y = 1 is (0, 1, 0, -1), and
    // reflecting y = 3 in it gives 2 x 1 - 3 = -1.
    const Row rows[] = {
        {"WrapAngle 7", {WrapAngle(7.0f)}, {float(7.0 - 2 * kPi)}},
        {"WrapAngle -4", {WrapAngle(-4.0f)}, {float(-4.0 + 2 * kPi)}},
        {"WrapAngle pi", {WrapAngle(float(kPi))}, {float(kPi)}},
        {"WrapAngle -pi", {WrapAngle(float(-kPi))}, {float(-kPi)}},
        {"WrapAngle 20", {WrapAngle(20.0f)}, {float(20.0 - 6 * kPi)}},
        {"ColorToBytes", Bytes(ColorToBytes(Vector4(1.0f, 0.5f, -0.2f, 2.0f))), {255, 128, 0, 255}},
        {"ColorToBytes NaN", Bytes(ColorToBytes(Vector4(nan, 0.2f, 0.0f, 1.0f))), {0, 51, 0, 255}},
        {"BytesToColor", Floats(BytesToColor(0xFF0000FFu)), {1, 0, 0, 1}},
        {"BytesToColor mixed", Floats(BytesToColor(0x80336600u)), {0, 0.4f, 0.2f, 128 / 255.0f}},
        {"BasisFromNormal y: B", Floats(bitangent), {0, 0, 1}},
        {"BasisFromNormal y: T", Floats(tangent), {-1, 0, 0}},
        {"BasisFromNormal x: B", Floats(bitangentX), {0, 1, 0}},
        {"BasisFromNormal x: T", Floats(tangentX), {0, 0, -1}},
        {"sphere at exactly -r", {InClipCube(2.0f, 1.0f)}, {0}},
        {"sphere just inside -r", {InClipCube(1.99f, 1.0f)}, {1}},
        {"unit sphere 5 ahead", {InGlmFrustum(Vector3(0.0f, 0.0f, -5.0f), 1.0f)}, {1}},
        {"unit sphere 5 behind", {InGlmFrustum(Vector3(0.0f, 0.0f, 5.0f), 1.0f)}, {0}},
        {"unit sphere far to the right", {InGlmFrustum(Vector3(20.0f, 0.0f, -5.0f), 1.0f)}, {0}},
        {"unit sphere past the far plane", {InGlmFrustum(Vector3(0.0f, 0.0f, -102.0f), 1.0f)}, {0}},
        {"shadow from a point light above", ShadowMisses(Vector4(0.0f, 10.0f, 0.0f, 1.0f)), {0, 0}},
        {"shadow from a slanted direction", ShadowMisses(Vector4(0.3f, 1.0f, -0.2f, 0.0f)), {0, 0}},
        {"MatrixReflect in y = 1", Floats(MatrixReflect(Vector4(0, 1, 0, -1)) * Vector4(2, 3, 4, 1)), {2, -1, 4, 1}},
        {"MatrixReflect in x + z = 0",
         Floats(MatrixReflect(Vector4(float(M_SQRT1_2), 0, float(M_SQRT1_2), 0)) * Vector4(1, 5, 0, 1)),
         {0, 5, -1, 1}},
        {"TransformPlane keeps points on it", PlaneInViewSpace(), {0, 1}},
        {"MatrixRotateYZ positive: y to z", Floats(Turned(Vector4(0, 1, 0, 1), true)), {0, 0, 1, 1}},
        {"MatrixRotateYZ negative: y to -z", Floats(Turned(Vector4(0, 1, 0, 1), false)), {0, 0, -1, 1}},
        {"RotateAxes", Axes(), {-4, -5, -6, 7, 8, 9, -1, -2, -3}},
        {"Sign", {Sign(2.5f), Sign(-0.1f), Sign(0.0f), Sign(-0.0f), Sign(nan)}, {1, -1, 0, 0, 0}},
        {"SwapFloat", Swapped(), {-2.0f, 1.5f}},
        {"a matrix moves a point",
         Floats(glm::translate(Matrix4(1.0f), Vector3(1, 2, 3)) * Point3(4, 5, 6)),
         {5, 7, 9, 1}},
        {"ClampColor", Floats(Clamped(Vector4(-1.0f, 0.5f, 2.0f, 0.25f), 1.0f, 0.3f)), {0.3f, 0.5f, 1.0f, 0.3f}},
    };
    for (const Row& row : rows) {
        // The sizes must match before the loop indexes want by got's length.
        ASSERT_EQ(row.got.size(), row.want.size()) << row.what;
        for (size_t i = 0; i < row.got.size(); ++i) {
            EXPECT_TRUE(NearlyEqual(row.got[i], row.want[i], 2e-5f))
                << row.what << " [" << i << "]: " << row.got[i] << " vs " << row.want[i];
        }
    }
}

TEST(MathHelpers, VisiblePlanePolygonLiesOnThePlaneInsideTheView) {
    const Matrix4 projection = glm::perspective(float(kPi / 3), 4.0f / 3.0f, 1.0f, 100.0f);
    struct Row {
        const char* name;
        Vector3 eye;
        Vector3 target;
        int minimum;  // vertices
        int maximum;
        bool reachesFar;  // a vertex on the far plane
    };
    // The camera sees 30 degrees above and below its axis. Looking from height 10 towards (0, 20,
    // 5) tilts it only about 14 degrees down, so the view reaches above the horizon and the plane
    // runs out to the far distance. Towards (0, 5, 0) the tilt is about 63 degrees, and even the
    // upper edge meets the plane nearby.
    const Row rows[] = {
        {"plane ahead", {0.0f, 0.0f, 10.0f}, {0.0f, 5.0f, 0.0f}, 3, 5, false},
        {"plane behind", {0.0f, 0.0f, 10.0f}, {0.0f, 20.0f, 30.0f}, 0, 0, false},
        {"cutting the far distance", {0.0f, 0.0f, 10.0f}, {0.0f, 20.0f, 5.0f}, 3, 5, true},
        {"under the plane looking down", {0.0f, 0.0f, -10.0f}, {0.0f, 1.0f, -30.0f}, 0, 0, false},
    };
    const Vector4 plane(0.0f, 0.0f, 1.0f, 0.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Matrix4 viewProjection = projection * glm::lookAt(row.eye, row.target, Vector3(0.0f, 0.0f, 1.0f));
        // Five slots match the largest vertex count the rows allow; a count of 0 means that no
        // part of the plane is in view.
        Vector3 polygon[5];
        const int count = VisiblePlanePolygon(polygon, plane, viewProjection);
        EXPECT_GE(count, row.minimum);
        EXPECT_LE(count, row.maximum);
        bool onFar = false;
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(polygon[i].z, 0.0f, 1e-3f) << i;
            const Vector4 clip = viewProjection * Vector4(polygon[i], 1.0f);
            // A point behind the eye has a negative w, and dividing by it could still land inside
            // the box, so w is checked first.
            ASSERT_GT(clip.w, 0.0f) << i;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_LE(std::abs(clip[axis] / clip.w), 1.0f + 1e-3f) << i << " axis " << axis;
            }
            // With near 1 and far 100, a depth above 0.999 means more than about 95 units ahead,
            // close enough to count as the far plane.
            onFar = onFar || clip.z / clip.w > 1.0f - 1e-3f;
        }
        EXPECT_EQ(onFar, row.reachesFar);
    }
}

}  // namespace
}  // namespace Hollo3D::testing
