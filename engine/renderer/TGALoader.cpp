/*
 * Turns a TGA file in memory into a TGAImage with pixels in red, green, blue order. loadTGABuffer
 * checks the header, type, depth and size before it allocates the picture, then copies raw pixels
 * or expands run-length packets, and last reverses the rows if the header asks for it. Failures
 * are reported in the status of the returned image; null comes back only for a null buffer or when
 * the image struct cannot be allocated. The struct and its pixels come from calloc.
 */
#include "engine/renderer/TGALoader.h"

#include "engine/renderer/ImageLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lumo2d {

namespace {

constexpr int64_t kHeaderSize = 18;

// Pixels start after the header, the image ID and the colour map.
int64_t pixelOffset(const uint8_t* buffer) {
    const int64_t mapLength = buffer[5] | (buffer[6] << 8);
    // Entry sizes round up to whole bytes: 15 bits take 2.
    const int64_t mapEntryBytes = (buffer[7] + 7) / 8;
    return kHeaderSize + buffer[0] + mapLength * mapEntryBytes;
}

// TGA stores blue first. Pixels of one or two bytes stay as they are.
void swapRedBlue(uint8_t* pixel, int bytesPerPixel) {
    if (bytesPerPixel >= 3) {
        std::swap(pixel[0], pixel[2]);
    }
}

// Expands packets until the picture is full; a packet may cross row ends, since i counts over the
// whole picture. Pixels must be at most 4 bytes, the size of the local buffer. If the input ends
// early, the rest of imageData is left untouched.
void loadRunLength(const uint8_t* buffer, int64_t length, TGAImage* info) {
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t total = static_cast<int64_t>(info->width) * info->height;
    int64_t at = pixelOffset(buffer);
    uint8_t pixel[4] = {};
    int pending = 0;
    bool run = false;
    for (int64_t i = 0; i < total; ++i) {
        if (pending == 0) {
            if (at >= length) {
                return;
            }
            const uint8_t header = buffer[at++];
            run = (header & 0x80) != 0;
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is
            // followed by 4 separate pixels. Either kind has its first pixel read here.
            pending = (header & 0x7F) + 1;
            if (at + bytesPerPixel > length) {
                return;
            }
            std::memcpy(pixel, buffer + at, bytesPerPixel);
            swapRedBlue(pixel, bytesPerPixel);
            at += bytesPerPixel;
        } else if (!run) {
            if (at + bytesPerPixel > length) {
                return;
            }
            std::memcpy(pixel, buffer + at, bytesPerPixel);
            swapRedBlue(pixel, bytesPerPixel);
            at += bytesPerPixel;
        }
        std::memcpy(info->imageData + i * bytesPerPixel, pixel, bytesPerPixel);
        --pending;
    }
}

}  // namespace

// Fills whatever fields the length allows, even when it returns false for a short header.
bool loadTGAHeader(const uint8_t* buffer, int64_t length, TGAImage* info) {
    if (length >= 3) {
        info->type = buffer[2];
    }
    if (length >= 17) {
        info->width = static_cast<int16_t>(buffer[12] | (buffer[13] << 8));
        info->height = static_cast<int16_t>(buffer[14] | (buffer[15] << 8));
        info->pixelDepth = buffer[16];
    }
    if (length < kHeaderSize) {
        return false;
    }
    // The bit marks files whose first row is the top one. Only those get reversed, so the finished
    // picture starts with its bottom row in both cases.
    info->flipped = (buffer[17] & 0x20) != 0 ? 1 : 0;
    return true;
}

bool loadTGAImageData(const uint8_t* buffer, int64_t length, TGAImage* info) {
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t size = static_cast<int64_t>(info->width) * info->height * bytesPerPixel;
    const int64_t offset = pixelOffset(buffer);
    if (offset + size > length) {
        return false;
    }
    std::memcpy(info->imageData, buffer + offset, static_cast<size_t>(size));
    for (int64_t i = 0; i < size; i += bytesPerPixel) {
        swapRedBlue(info->imageData + i, bytesPerPixel);
    }
    return true;
}

void flipTGAImage(TGAImage* info) {
    const int64_t rowSize = static_cast<int64_t>(info->width) * (info->pixelDepth / 8);
    auto* row = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rowSize)));
    if (row == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    // With an odd height the middle row stays: of 5 rows, 0 and 4 swap, then 1 and 3.
    for (int y = 0; y < info->height / 2; ++y) {
        uint8_t* top = info->imageData + y * rowSize;
        uint8_t* bottom = info->imageData + (info->height - 1 - y) * rowSize;
        std::memcpy(row, top, static_cast<size_t>(rowSize));
        std::memcpy(top, bottom, static_cast<size_t>(rowSize));
        std::memcpy(bottom, row, static_cast<size_t>(rowSize));
    }
    std::free(row);
    info->flipped = 0;
}

TGAImage* loadTGABuffer(const uint8_t* buffer, int64_t length) {
    if (buffer == nullptr) {
        return nullptr;
    }
    auto* info = static_cast<TGAImage*>(std::calloc(1, sizeof(TGAImage)));
    if (info == nullptr) {
        return nullptr;
    }
    if (!loadTGAHeader(buffer, length, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = info->type == 1 ? TGA_ERROR_INDEXED_COLOR : TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    const int bytesPerPixel = info->pixelDepth / 8;
    // A depth under 8 bits gives 0 here and would divide by zero in the packet check below.
    if (bytesPerPixel == 0 || (info->type == 10 && bytesPerPixel > 4)) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    if (!isImageSizeAllowed(info->width, info->height)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const int64_t size = static_cast<int64_t>(info->width) * info->height * bytesPerPixel;
    // Negative when the image ID and colour map claim more than the file holds, hence the clamp to
    // 0 in the packet check.
    const int64_t available = length - pixelOffset(buffer);
    if (info->type != 10 && size > available) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // A run packet (a header byte and one pixel) makes at most 128 pixels: a header announcing
    // more than the bytes could ever make is refused before the picture is allocated.
    if (info->type == 10 && size / bytesPerPixel > (std::max<int64_t>(available, 0) / (1 + bytesPerPixel) + 1) * 128) {
        // For example, 100 bytes at 3 bytes per pixel allow (100 / 4 + 1) * 128 = 3328 pixels.
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Zeroed, so that run-length input ending early leaves black rather than old heap bytes.
    info->imageData = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 10) {
        loadRunLength(buffer, length, info);
    } else if (!loadTGAImageData(buffer, length, info)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Set before the flip, which replaces it with an error if its row buffer cannot be allocated.
    info->status = TGA_OK;
    if (info->flipped != 0) {
        flipTGAImage(info);
    }
    return info;
}

}  // namespace lumo2d
