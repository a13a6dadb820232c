#pragma once
// What S3TC and ATITC blocks share: the walk over 4x4 blocks and the two alpha encodings.

#include <cstdint>

namespace lumo2d::blockalpha {

inline uint64_t readLE64(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

inline uint32_t readLE32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t readLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The alpha byte of pixel `i` (0..15) for mode 3 (explicit) or 5 (interpolated).
inline uint32_t alphaOf(uint64_t alpha, int i, int mode) {
    if (mode == 3) {
        return static_cast<uint32_t>((alpha >> (4 * i)) & 0xF) * 17;
    }
    const int a0 = static_cast<int>(alpha & 0xFF);
    const int a1 = static_cast<int>((alpha >> 8) & 0xFF);
    int table[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    if (a0 > a1) {
        for (int k = 1; k <= 6; ++k) {
            table[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        }
    } else {
        for (int k = 1; k <= 4; ++k) {
            table[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        }
        table[6] = 0;
    }
    return static_cast<uint32_t>(table[(alpha >> (16 + 3 * i)) & 7]);
}

// Writes the 16 pixels of a block from its four-colour palette and 2-bit indices, with the alpha
// block's values in byte 3 for modes 3 and 5.
inline void writeBlock(uint32_t* out, int stride, const uint32_t* palette, uint32_t indices, uint64_t alpha, int mode) {
    for (int i = 0; i < 16; ++i) {
        uint32_t pixel = palette[(indices >> (2 * i)) & 3];
        if (mode != 1) {
            pixel |= alphaOf(alpha, i, mode) << 24;
        }
        out[(i / 4) * stride + i % 4] = pixel;
    }
}

// Walks whole 4x4 blocks; `decodeBlock(out, colorBlock, alpha)` writes one.
template <typename DecodeBlock>
void walkBlocks(const uint8_t* encoded, uint32_t* decoded, int width, int height, int mode, DecodeBlock decodeBlock) {
    if (mode != 1 && mode != 3 && mode != 5) {
        return;
    }
    const bool hasAlpha = mode != 1;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            uint64_t alpha = 0;
            if (hasAlpha) {
                alpha = readLE64(encoded);
                encoded += 8;
            }
            decodeBlock(decoded + static_cast<int64_t>(by) * 4 * width + bx * 4, encoded, alpha);
            encoded += 8;
        }
    }
}

}  // namespace lumo2d::blockalpha
