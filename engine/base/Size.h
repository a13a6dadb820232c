/*
 * A plain value type for dimensions, with arithmetic that returns new sizes.
 */
#pragma once
// A single-precision width and height.

#include <cfloat>
#include <cmath>

namespace lumo2d {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    static const Size ZERO;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float f) const { return Size(width * f, height * f); }

    // Both dimensions strictly closer than FLT_EPSILON.
    bool equals(const Size& s) const {
        // The tolerance is absolute: from 1 upward neighbouring floats are at least FLT_EPSILON
        // apart, so only identical values pass.
        return std::fabs(width - s.width) < FLT_EPSILON && std::fabs(height - s.height) < FLT_EPSILON;
    }
};

// Defined out here because Size is incomplete inside its own body.
inline constexpr Size Size::ZERO{0.0f, 0.0f};

}  // namespace lumo2d
