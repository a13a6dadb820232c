/*
 * Pairs the two blend factors as a plain value that can be compared, and names the common pairs.
 */
#pragma once
// A blend function: source factor, then destination factor. (GL_ONE, GL_ZERO) means blending off.

#include "platform/gl/GLFunctions.h"

namespace lumo2d {

struct BlendFunc {
    GLenum src;
    GLenum dst;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

// Defined outside the struct because BlendFunc is still incomplete within its own body.
inline constexpr BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// The source colour is multiplied by its alpha while blending, so it must not be multiplied
// beforehand.
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

}  // namespace lumo2d
