/*
 * Provides plane, frustum, angle and colour arithmetic as free functions that share no state.
 * Matrices are indexed by column and then row, so loops that look transposed are not.
 * VisiblePlanePolygon builds on two of the others: BasisFromNormal gives it axes within the plane,
 * and ExtractFrustumPlanes gives it the cutting planes, whose order it relies on.
 */
#include "game3d/core/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Hollo3D {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kPi = 3.14159265358979f;

// Adding a half before the cut rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The range tests
// come before the cast because converting NaN or an out-of-range float to an integer is undefined.
uint32_t ChannelToByte(float c) {
    const float v = c * 255.0f + 0.5f;
    if (v > 255.0f) {
        return 255;
    }
    if (!(v > 0.0f)) {  // also NaN
        return 0;
    }
    return static_cast<uint32_t>(v);
}

}  // namespace

// A point p becomes d p - light (plane . p), still to be divided by its w. For a point already on
// the plane the second term is zero, so the division gives the point back.
Matrix4 MatrixPlaneShadow(const Vector4& light, const Vector4& plane) {
    const float d = dot(plane, light);
    Matrix4 m(0.0f);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[c][r] = (r == c ? d : 0.0f) - light[r] * plane[c];
        }
    }
    return m;
}

// With the plane (0, 0, 1, -2), m[2][2] is -1 and m[3][2] is 4, so z = 5 goes to -1, as far below
// 2 as it was above.
Matrix4 MatrixReflect(const Vector4& plane) {
    Matrix4 m(1.0f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[c][r] = (r == c ? 1.0f : 0.0f) - 2.0f * plane[r] * plane[c];
        }
        m[3][r] = -2.0f * plane[r] * plane.w;
    }
    return m;
}

// Both parts need the old plane, hence the copy. When b is a camera matrix its fourth column is
// the camera position, so the new w is the plane equation evaluated at the camera.
void TransformPlane(Vector4& plane, const Matrix4& a, const Matrix4& b) {
    const Vector4 old = plane;
    const Vector3 normal = Matrix3(a) * Vector3(old);
    plane = Vector4(normal, dot(b[3], old));
}

// The start vector must not be parallel to the normal, or the cross product would be zero and
// could not be normalised. Normals close to the X axis therefore start from Z. The normal (0, 0,
// 1) gives tangent (1, 0, 0) and bitangent (0, 1, 0).
void BasisFromNormal(Vector3& tangent, Vector3& bitangent, const Vector3& normal) {
    Vector3 start;
    if (normal.x >= 0.99f) {
        start = Vector3(0.0f, 0.0f, -1.0f);
    } else if (normal.x <= -0.99f) {
        start = Vector3(0.0f, 0.0f, 1.0f);
    } else if (normal.z > 0.0f) {
        start = Vector3(1.0f, 0.0f, 0.0f);
    } else {
        start = Vector3(-1.0f, 0.0f, 0.0f);
    }
    bitangent = normalize(cross(normal, start));
    tangent = cross(bitangent, normal);
}

// Each plane is one side of -w <= x, y, z <= w in clip space, so points inside give values of zero
// or more.
void ExtractFrustumPlanes(Vector4 planes[6], const Matrix4& m) {
    const Vector4 r0 = row(m, 0);
    const Vector4 r1 = row(m, 1);
    const Vector4 r2 = row(m, 2);
    const Vector4 r3 = row(m, 3);
    planes[0] = r3 - r0;
    planes[1] = r3 + r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 - r2;
    planes[5] = r3 + r2;
    for (int i = 0; i < 6; ++i) {
        // The division includes the plane's w, which makes the plane equation a true distance.
        planes[i] /= length(Vector3(planes[i]));
    }
}

int VisiblePlanePolygon(Vector3 out[5], const Vector4& plane, const Matrix4& viewProjection) {
    const Vector3 normal(plane);
    const float normalLength = length(normal);
    // Written as a negation so that a NaN length is refused too.
    if (!(normalLength > 0.0f)) {
        return 0;
    }
    const Vector3 unit = normal / normalLength;
    const float offset = plane.w / normalLength;

    // A square on the plane, centred under the frustum and wider than it, cut by the five planes.
    const Matrix4 back = inverse(viewProjection);
    // The corners of the clip-space cube, carried back to world space and divided by w, are the
    // frustum's corners.
    Vector3 corners[8];
    Vector3 centre(0.0f);
    for (int i = 0; i < 8; ++i) {
        const Vector4 p =
            back * Vector4((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f, 1.0f);
        corners[i] = Vector3(p) / p.w;
        centre += corners[i] / 8.0f;
    }
    float reach = 0.0f;
    for (const Vector3& corner : corners) {
        reach = std::max(reach, length(corner - centre));
    }
    // Twice the reach, plus one, keeps the square's own edges outside the frustum, so only the
    // cuts shape the result. A reach of 10 gives 21.
    const float half = 2.0f * reach + 1.0f;
    // Slides the centre along the normal onto the plane.
    centre -= unit * (dot(unit, centre) + offset);
    Vector3 tangent;
    Vector3 bitangent;
    BasisFromNormal(tangent, bitangent, unit);
    std::vector<Vector3> polygon = {
        centre - half * tangent - half * bitangent, centre + half * tangent - half * bitangent,
        centre + half * tangent + half * bitangent, centre - half * tangent + half * bitangent};
    Vector4 planes[6];
    ExtractFrustumPlanes(planes, viewProjection);
    // Stops before planes[5], the near plane, so the polygon may reach in front of it.
    for (int k = 0; k < 5 && !polygon.empty(); ++k) {
        const Vector4& cut = planes[k];
        auto side = [&](const Vector3& p) { return dot(Vector3(cut), p) + cut.w; };
        std::vector<Vector3> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vector3& a = polygon[i];
            const Vector3& b = polygon[(i + 1) % polygon.size()];
            const float da = side(a);
            const float db = side(b);
            if (da >= 0.0f) {
                kept.push_back(a);
            }
            // The edge crosses the cut here. With da = 3 and db = -1 the new point lies 3/4 of the
            // way from a to b; the differing signs keep the divisor from being zero.
            if ((da >= 0.0f) != (db >= 0.0f)) {
                kept.push_back(a + (b - a) * (da / (da - db)));
            }
        }
        polygon = std::move(kept);
    }
    // Cuts through a corner leave repeated points.
    const float same = 1e-5f * half;
    std::vector<Vector3> fan;
    for (const Vector3& p : polygon) {
        // Compares with the first point as well, because the polygon closes on itself.
        if ((fan.empty() || length(p - fan.back()) > same) && (fan.size() < 2 || length(p - fan.front()) > same)) {
            fan.push_back(p);
        }
    }
    if (fan.size() < 3) {
        return 0;
    }
    const int count = static_cast<int>(std::min<size_t>(fan.size(), 5));
    std::copy_n(fan.begin(), count, out);
    return count;
}

// The planes need unit normals, or the radius would be compared with a scaled distance. A sphere
// outside near a corner can still pass, since each plane is tested alone.
bool SphereInFrustum(const Vector4 planes[6], float x, float y, float z, float radius) {
    for (int i = 0; i < 6; ++i) {
        const Vector4& p = planes[i];
        if (p.x * x + p.y * y + p.z * z + p.w <= -radius) {
            return false;
        }
    }
    return true;
}

// The old second column is saved because it is overwritten first. A call with false undoes a call
// with true.
void MatrixRotateYZ(Matrix4& m, bool positive) {
    const float s = positive ? 1.0f : -1.0f;
    const Vector4 second = m[1];
    m[1] = s * m[2];
    m[2] = -s * second;
}

void RotateAxes(Matrix3& m) {
    const Vector3 first = m[0];
    m[0] = -m[1];
    m[1] = m[2];
    m[2] = -first;
}

// fmod keeps the sign and stays within one turn, so a single correction is enough: 4 becomes about
// -2.283.
float WrapAngle(float radians) {
    // The remainder in double, then compared in float: pi itself stays pi.
    float r = static_cast<float>(std::fmod(static_cast<double>(radians), kTwoPi));
    if (r > kPi) {
        r -= static_cast<float>(kTwoPi);
    } else if (r < -kPi) {
        r += static_cast<float>(kTwoPi);
    }
    return r;
}

float Sign(float x) {
    if (x > 0.0f) {
        return 1.0f;
    }
    if (x < 0.0f) {
        return -1.0f;
    }
    return 0.0f;
}

void SwapFloat(float& a, float& b) {
    std::swap(a, b);
}

// Opaque red, (1, 0, 0, 1), packs to 0xFF0000FF.
uint32_t ColorToBytes(const Vector4& color) {
    return ChannelToByte(color.r) | ChannelToByte(color.g) << 8 | ChannelToByte(color.b) << 16 |
           ChannelToByte(color.a) << 24;
}

Vector4 BytesToColor(uint32_t packed) {
    Vector4 color;
    for (int i = 0; i < 4; ++i) {
        color[i] = static_cast<float>((packed >> (8 * i)) & 0xFF) / 255.0f;
    }
    return color;
}

// The limits are sorted first because std::clamp is undefined when the lower one is larger.
void ClampColor(Vector4& color, float lo, float hi) {
    const float low = std::min(lo, hi);
    const float high = std::max(lo, hi);
    for (int i = 0; i < 4; ++i) {
        color[i] = std::clamp(color[i], low, high);
    }
}

}  // namespace Hollo3D
