#pragma once
// The largest image side any decoder accepts (Mesa's largest texture), checked before allocating.

#include <cstdint>

namespace lumo2d {

constexpr int64_t kMaxImageSide = 16384;

inline bool isImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace lumo2d
