#pragma once
// Software expansion of S3TC (DXT1, DXT3, DXT5) blocks into 32-bit RGBA words, top row first.

#include <cstdint>

namespace lumo2d {

// mode 1 = DXT1, 3 = DXT3, 5 = DXT5; other modes write nothing. Only whole 4x4 blocks are decoded.
// `encoded` holds (width / 4) x (height / 4) blocks.
void decodeS3TC(const uint8_t* encoded, uint32_t* decoded, int width, int height, int mode);
// One block: `out` is its top-left word, `stride` the image width in words.
void decodeS3TCBlock(uint32_t* out, int stride, const uint8_t* colorBlock, uint64_t alpha, int mode);

}  // namespace lumo2d
