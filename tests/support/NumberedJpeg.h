#pragma once
// Distinct pictures from one JPEG: a comment segment right after the start marker carries a
// number, so that a reader can tell which frame it got. The result is still a valid JPEG.

#include "platform/foundation/Data.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace support {

inline plat::Data numberedJpeg(const plat::Data& jpeg, uint32_t number) {
    const uint8_t comment[] = {
        0xFF, 0xFE, 0x00, 0x06, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
    plat::Data out(jpeg.size() + sizeof comment);
    std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());  // FF D8
    std::copy(std::begin(comment), std::end(comment), out.begin() + 2);
    std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + sizeof comment);
    return out;
}

// The number numberedJpeg() put in; none for any other picture.
inline std::optional<uint32_t> jpegNumber(const plat::Data& jpeg) {
    if (jpeg.size() < 10 || jpeg[2] != 0xFF || jpeg[3] != 0xFE || jpeg[4] != 0 || jpeg[5] != 6) {
        return std::nullopt;
    }
    return uint32_t(jpeg[6]) << 24 | uint32_t(jpeg[7]) << 16 | uint32_t(jpeg[8]) << 8 | uint32_t(jpeg[9]);
}

}  // namespace support
