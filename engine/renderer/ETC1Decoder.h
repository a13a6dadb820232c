#pragma once
// ETC1 blocks (as in PKM files) expanded to RGB888 or RGB565 in software, and the PKM header.

#include <cstdint>

namespace lumo2d {

constexpr int kPKMHeaderSize = 16;

bool isValidPKMHeader(const uint8_t* header);
unsigned getPKMWidth(const uint8_t* header);
unsigned getPKMHeight(const uint8_t* header);

// 0 on success, -1 for a pixel size other than 2 (RGB565) or 3 (RGB888). `input` holds every block
// of the width and height raised to multiples of 4.
int decodeETC1Image(const uint8_t* input, uint8_t* output, unsigned width, unsigned height, unsigned pixelSize,
                    unsigned stride);
// One block into 4x4 RGB888 pixels, row-major.
void decodeETC1Block(const uint8_t* block, uint8_t* pixels);
void decodeETC1SubBlock(uint8_t* pixels, int r, int g, int b, const int* modifiers, uint32_t low, bool second,
                        bool flipped);

}  // namespace lumo2d
