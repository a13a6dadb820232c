/*
 * Expands ATITC colour blocks into 32-bit pixels. decodeATITC lets the shared block walk step
 * through the input and hands each block to decodeATITCBlock, which builds a four-colour palette
 * from two 16-bit endpoints and leaves the index lookup and alpha to writeBlock.
 */
#include "engine/renderer/ATITCDecoder.h"

#include "engine/renderer/BlockAlpha.h"

namespace lumo2d {

namespace {

uint32_t byteOf(uint32_t word, int n) {
    return (word >> (8 * n)) & 0xFF;
}

// Blends two parts of a with one of b per byte, using 21/64 for a third, which lands slightly low:
// two bytes of 248 give 744 * 21 >> 6 = 244.
uint32_t lerpThirds(uint32_t a, uint32_t b, uint32_t baseAlpha) {
    uint32_t out = baseAlpha << 24;
    for (int n = 0; n < 3; ++n) {
        out |= (((2 * byteOf(a, n) + byteOf(b, n)) * 21) >> 6) << (8 * n);
    }
    return out;
}

}  // namespace

void decodeATITCBlock(uint32_t* out, int stride, const uint8_t* colorBlock, uint64_t alpha, int mode) {
    const uint32_t c0 = blockalpha::readLE16(colorBlock);
    const uint32_t c1 = blockalpha::readLE16(colorBlock + 2);
    const uint32_t indices = blockalpha::readLE32(colorBlock + 4);
    // writeBlock ORs alpha into byte 3 for the other modes, so the palette must leave that byte
    // zero there.
    const uint32_t baseAlpha = mode == 1 ? 0xFF : 0;
    const uint32_t b00 = (c0 << 3) & 0xF8;
    const uint32_t b02 = (c0 >> 7) & 0xF8;
    const uint32_t b01 = ((c0 >> 2) & 0xFC) | ((c0 >> 8) & 3);
    const uint32_t g6 = (c1 >> 5) & 0x3F;
    const uint32_t b10 = (c1 << 3) & 0xF8;
    const uint32_t b12 = (c1 >> 8) & 0xF8;
    const uint32_t b11 = (g6 << 2) | (g6 >> 4);
    const uint32_t w0 = b00 | (b01 << 8) | (b02 << 16) | (baseAlpha << 24);
    const uint32_t w1 = b10 | (b11 << 8) | (b12 << 16) | (baseAlpha << 24);
    uint32_t palette[4];
    // Bit 15 of c0 picks the palette layout; clear, the endpoints sit at indices 0 and 3 with the
    // blends between.
    if ((c0 & 0x8000) == 0) {
        palette[0] = w0;
        palette[1] = lerpThirds(w0, w1, baseAlpha);
        palette[2] = lerpThirds(w1, w0, baseAlpha);
        palette[3] = w1;
    } else {
        const uint32_t p0 = b00 | (b02 << 16);
        const uint32_t p1 = b10 | (b12 << 16);
        const uint32_t q0 = b01 << 8;
        const uint32_t q1 = b11 << 8;
        palette[0] = 0;
        palette[1] = ((p0 - (p1 >> 2)) & 0x00FF00FE) | ((q0 - (q1 >> 2)) & 0xFF00) | (baseAlpha << 24);
        palette[2] = w0;
        palette[3] = w1;
    }
    blockalpha::writeBlock(out, stride, palette, indices, alpha, mode);
}

void decodeATITC(const uint8_t* encoded, uint32_t* decoded, int width, int height, int mode) {
    blockalpha::walkBlocks(encoded, decoded, width, height, mode, [&](uint32_t* out, const uint8_t* block, uint64_t a) {
        decodeATITCBlock(out, width, block, a, mode);
    });
}

}  // namespace lumo2d
