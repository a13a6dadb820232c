#pragma once
// The TGA loader: raw or run-length true colour and grey TGA files into their own pixel layout,
// BGR turned into RGB. Rows come out bottom row first.

#include <cstdint>

namespace lumo2d {

enum {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

struct TGAImage {
    int status;
    uint8_t type;
    uint8_t pixelDepth;
    int16_t width;
    int16_t height;
    uint8_t* imageData;  // malloc'd
    int flipped;
};

// Null only for null bytes. The caller frees the record (and its image data, unless it took it)
// with free.
TGAImage* loadTGABuffer(const uint8_t* buffer, int64_t length);
bool loadTGAHeader(const uint8_t* buffer, int64_t length, TGAImage* info);
bool loadTGAImageData(const uint8_t* buffer, int64_t length, TGAImage* info);
void flipTGAImage(TGAImage* info);

}  // namespace lumo2d
