/*
 * Decodes ETC1 images in software and reads the PKM header's fields. decodeETC1Image takes 8 bytes
 * per 4x4 block, has decodeETC1Block expand them into a small RGB888 buffer, then copies the part
 * inside the image to the output. Each block is two halves with a base colour apiece, which
 * decodeETC1SubBlock brightens or darkens per pixel.
 */
#include "engine/renderer/ETC1Decoder.h"

#include <algorithm>
#include <cstring>

namespace lumo2d {

namespace {

// A 3-bit field of the block picks the row for a half, and a pixel's 2-bit index picks the column:
// small plus, large plus, small minus, large minus.
constexpr int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

unsigned readBE16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

uint8_t clamp255(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

int expand4(int x) {
    return x * 17;
}

// Repeats the top bits at the bottom so the full range is reached: 31 becomes 248 | 7 = 255.
int expand5(int x) {
    return (x << 3) | (x >> 2);
}

// Reads three bits as two's complement: 3 stays 3, 5 becomes -3.
int delta3(int x) {
    return (x & 4) != 0 ? x - 8 : x;
}

}  // namespace

bool isValidPKMHeader(const uint8_t* header) {
    if (std::memcmp(header, "PKM 10", 6) != 0 || readBE16(header + 6) != 0) {
        return false;
    }
    const unsigned encodedWidth = readBE16(header + 8);
    const unsigned encodedHeight = readBE16(header + 10);
    const unsigned width = getPKMWidth(header);
    const unsigned height = getPKMHeight(header);
    // Testing >= first keeps the unsigned subtraction from wrapping. A width of 5 passes with an
    // encoded width of 8 but not 9.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height && encodedHeight - height < 4;
}

unsigned getPKMWidth(const uint8_t* header) {
    return readBE16(header + 12);
}

unsigned getPKMHeight(const uint8_t* header) {
    return readBE16(header + 14);
}

void decodeETC1SubBlock(uint8_t* pixels, int r, int g, int b, const int* modifiers, uint32_t low, bool second,
                        bool flipped) {
    // Unflipped halves are 2 wide and 4 high, side by side; flipped ones are 4 wide and 2 high,
    // stacked.
    const int baseX = !flipped && second ? 2 : 0;
    const int baseY = flipped && second ? 2 : 0;
    for (int i = 0; i < 8; ++i) {
        const int x = flipped ? baseX + (i >> 1) : baseX + (i >> 2);
        const int y = flipped ? baseY + (i & 1) : baseY + (i & 3);
        // Index bits run down the columns while the output is row-major: x = 1, y = 2 uses bits 6
        // and 22 but writes pixel 9.
        const int bit = 4 * x + y;
        const int index = static_cast<int>(((low >> (16 + bit)) & 1) * 2 + ((low >> bit) & 1));
        const int delta = modifiers[index];
        uint8_t* pixel = pixels + (y * 4 + x) * 3;
        pixel[0] = clamp255(r + delta);
        pixel[1] = clamp255(g + delta);
        pixel[2] = clamp255(b + delta);
    }
}

void decodeETC1Block(const uint8_t* block, uint8_t* pixels) {
    const bool differential = (block[3] & 2) != 0;
    const bool flipped = (block[3] & 1) != 0;
    const uint32_t low = (static_cast<uint32_t>(block[4]) << 24) | (block[5] << 16) | (block[6] << 8) | block[7];
    int r1, g1, b1, r2, g2, b2;
    if (differential) {
        const int r = block[0] >> 3, g = block[1] >> 3, b = block[2] >> 3;
        r1 = expand5(r), g1 = expand5(g), b1 = expand5(b);
        // The second colour is a signed offset from the first in 5-bit units, added before
        // expansion; the mask keeps the sum in 0 to 31.
        r2 = expand5((r + delta3(block[0] & 7)) & 0x1F);
        g2 = expand5((g + delta3(block[1] & 7)) & 0x1F);
        b2 = expand5((b + delta3(block[2] & 7)) & 0x1F);
    } else {
        r1 = expand4(block[0] >> 4), g1 = expand4(block[1] >> 4), b1 = expand4(block[2] >> 4);
        r2 = expand4(block[0] & 0xF), g2 = expand4(block[1] & 0xF), b2 = expand4(block[2] & 0xF);
    }
    decodeETC1SubBlock(pixels, r1, g1, b1, kModifierTable[(block[3] >> 5) & 7], low, false, flipped);
    decodeETC1SubBlock(pixels, r2, g2, b2, kModifierTable[(block[3] >> 2) & 7], low, true, flipped);
}

int decodeETC1Image(const uint8_t* input, uint8_t* output, unsigned width, unsigned height, unsigned pixelSize,
                    unsigned stride) {
    if (pixelSize != 2 && pixelSize != 3) {
        return -1;
    }
    uint8_t block[48];
    for (unsigned y = 0; y < height; y += 4) {
        for (unsigned x = 0; x < width; x += 4, input += 8) {
            decodeETC1Block(input, block);
            // Edge blocks are stored whole but copied in part: with width 6 the second block gives
            // 2 columns.
            const unsigned columns = std::min(4u, width - x);
            const unsigned rows = std::min(4u, height - y);
            for (unsigned cy = 0; cy < rows; ++cy) {
                uint8_t* q = output + (x * pixelSize) + (y + cy) * static_cast<size_t>(stride);
                for (unsigned cx = 0; cx < columns; ++cx, q += pixelSize) {
                    const uint8_t* p = block + (cy * 4 + cx) * 3;
                    if (pixelSize == 3) {
                        q[0] = p[0], q[1] = p[1], q[2] = p[2];
                    } else {
                        const unsigned word = ((p[0] << 8) & 0xF800) | ((p[1] << 3) & 0x07E0) | (p[2] >> 3);
                        // The low byte goes first whatever the host's byte order.
                        q[0] = static_cast<uint8_t>(word & 0xFF);
                        q[1] = static_cast<uint8_t>(word >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

}  // namespace lumo2d
