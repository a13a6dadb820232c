#pragma once
// Shared constants and helpers of the engine's vector and matrix math.

#include <cmath>

namespace lumo2d {

// Below this a length or a determinant counts as zero.
inline constexpr float kMathTolerance = 2e-37f;

// The factor that scales a vector of the given squared length to unit length. False when the
// vector is to stay as it is: already of squared length exactly 1, or too short to scale.
inline bool normalizationFactor(float lengthSquared, float& factor) {
    if (lengthSquared == 1.0f) {
        return false;
    }
    const float n = std::sqrt(lengthSquared);
    if (n < kMathTolerance) {
        return false;
    }
    factor = 1.0f / n;
    return true;
}

}  // namespace lumo2d
