/*
 * Compares floats, vectors and matrices with a tolerance that grows with the values. Both Near
 * overloads walk their entries through NearlyEqual and return a gtest AssertionResult, so a caller
 * wraps them in EXPECT_TRUE and gets the first mismatch in the message.
 */
#pragma once
// Vectors and matrices compared entry by entry, relative to the larger magnitude and absolute
// below 1, with the first differing entry in the message.

#include "game3d/core/Vectormath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Hollo3D::testing {

// With a tolerance of 1e-5, values near 1000 may differ by about 0.01, values below 1 by 0.00001.
// A NaN on either side makes the comparison false, so it never counts as equal.
inline bool NearlyEqual(float got, float want, float tolerance) {
    const float scale = std::max({1.0f, std::fabs(got), std::fabs(want)});
    return std::fabs(got - want) <= tolerance * scale;
}

template <int N>
::testing::AssertionResult Near(const glm::vec<N, float>& got, const glm::vec<N, float>& want,
                                float tolerance = 1e-5f) {
    for (int i = 0; i < N; ++i) {
        if (!NearlyEqual(got[i], want[i], tolerance)) {
            return ::testing::AssertionFailure() << "[" << i << "] " << got[i] << " vs " << want[i];
        }
    }
    return ::testing::AssertionSuccess();
}

template <int C, int R>
::testing::AssertionResult Near(const glm::mat<C, R, float>& got, const glm::mat<C, R, float>& want,
                                float tolerance = 1e-5f) {
    // GLM matrices are indexed column first, hence got[c][r].
    for (int c = 0; c < C; ++c) {
        for (int r = 0; r < R; ++r) {
            if (!NearlyEqual(got[c][r], want[c][r], tolerance)) {
                return ::testing::AssertionFailure()
                       << "column " << c << " row " << r << ": " << got[c][r] << " vs " << want[c][r];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace Hollo3D::testing
