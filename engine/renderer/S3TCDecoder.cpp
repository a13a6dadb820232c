/*
 * Expands S3TC colour blocks into 32-bit words with red in the lowest byte. The block walker hands
 * each block and its alpha to decodeS3TCBlock, which builds a four-entry palette from two 5:6:5
 * endpoints and passes it on with the indices to be written out.
 */
#include "engine/renderer/S3TCDecoder.h"

#include "engine/renderer/BlockAlpha.h"

namespace lumo2d {

namespace {

struct Rgb {
    uint32_t r, g, b;
};

// Red and blue get zero low bits, so 31 becomes 248; green repeats its top bits, so 63 becomes
// 255.
Rgb expand565(uint16_t c) {
    const uint32_t g6 = (c >> 5) & 0x3F;
    return {static_cast<uint32_t>((c >> 8) & 0xF8), (g6 << 2) | (g6 >> 4), static_cast<uint32_t>((c & 0x1F) << 3)};
}

uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

}  // namespace

void decodeS3TCBlock(uint32_t* out, int stride, const uint8_t* colorBlock, uint64_t alpha, int mode) {
    const uint16_t c0 = blockalpha::readLE16(colorBlock);
    const uint16_t c1 = blockalpha::readLE16(colorBlock + 2);
    const uint32_t indices = blockalpha::readLE32(colorBlock + 4);
    const uint32_t baseAlpha = mode == 1 ? 0xFF : 0;
    const Rgb e0 = expand565(c0);
    const Rgb e1 = expand565(c1);
    uint32_t palette[4] = {pack(e0.r, e0.g, e0.b, baseAlpha), pack(e1.r, e1.g, e1.b, baseAlpha), 0, 0};
    if (c0 > c1 || mode != 1) {
        // Times 21, shifted by 6, stands in for a division by 3 and lands slightly low: two
        // endpoints of 248 give 244.
        palette[2] = pack(((2 * e0.r + e1.r) * 21) >> 6, ((2 * e0.g + e1.g) * 21) >> 6, ((2 * e0.b + e1.b) * 21) >> 6,
                          baseAlpha);
        palette[3] = pack(((e0.r + 2 * e1.r) * 21) >> 6, ((e0.g + 2 * e1.g) * 21) >> 6, ((e0.b + 2 * e1.b) * 21) >> 6,
                          baseAlpha);
    } else {
        // Entry 3 keeps its initial 0, transparent black.
        palette[2] = pack((e0.r + e1.r) >> 1, (e0.g + e1.g) >> 1, (e0.b + e1.b) >> 1, baseAlpha);
    }
    blockalpha::writeBlock(out, stride, palette, indices, alpha, mode);
}

void decodeS3TC(const uint8_t* encoded, uint32_t* decoded, int width, int height, int mode) {
    blockalpha::walkBlocks(encoded, decoded, width, height, mode, [&](uint32_t* out, const uint8_t* block, uint64_t a) {
        decodeS3TCBlock(out, width, block, a, mode);
    });
}

}  // namespace lumo2d
