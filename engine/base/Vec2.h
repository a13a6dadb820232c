/*
 * Keeps x and y as plain floats that start at zero; set, add, subtract and scale change the vector
 * in place, while getNormalized works on a copy.
 */
#pragma once
// A single-precision 2D point or direction.

#include "engine/base/MathBase.h"

#include <cfloat>

namespace lumo2d {

class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    static const Vec2 ZERO;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    void add(const Vec2& v) {
        x += v.x;
        y += v.y;
    }
    void subtract(const Vec2& v) {
        x -= v.x;
        y -= v.y;
    }
    void scale(float s) {
        x *= s;
        y *= s;
    }
    float length() const { return std::sqrt(x * x + y * y); }

    Vec2 getNormalized() const {
        Vec2 v(*this);
        float factor = 1.0f;
        // The helper is given the squared length; when it answers false, the copy goes back
        // unscaled.
        if (normalizationFactor(x * x + y * y, factor)) {
            v.scale(factor);
        }
        return v;
    }

    // Both components strictly closer than FLT_EPSILON.
    bool equals(const Vec2& v) const { return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON; }
};

// Defined out here because Vec2 is still incomplete inside its own body.
inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};

}  // namespace lumo2d
