/*
 * Keeps three floats that start at zero; cross and subtract write through an out pointer that must
 * not be null, while normalize changes the vector itself.
 */
#pragma once
// A single-precision 3D point or direction.

#include "engine/base/MathBase.h"

namespace lumo2d {

class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }

    static void cross(const Vec3& a, const Vec3& b, Vec3* out) {
        // Built in full before it is stored, so out may point to a or b.
        const Vec3 r(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        *out = r;
    }
    static void subtract(const Vec3& a, const Vec3& b, Vec3* out) { *out = Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }

    void normalize() {
        float factor = 1.0f;
        // When this answers false, the components stay as they are.
        if (normalizationFactor(x * x + y * y + z * z, factor)) {
            x *= factor;
            y *= factor;
            z *= factor;
        }
    }
};

}  // namespace lumo2d
