/*
 * Works on tightly packed pixel rows: fills an image with one byte value, premultiplies colours by
 * alpha, copies a clipped rectangle and turns an image upside down. Null pixels or empty sizes
 * make a call do nothing, without an error. The sizes passed in must match the buffers, since
 * nothing else bounds the writes.
 */
#include "game3d/core/ImageBuffer.h"

#include "game3d/core/TextureDescription.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Hollo3D {

void FillImage(TextureDescription& description, uint8_t value) {
    if (description.m_pPixels == nullptr || description.m_nWidth < 1 || description.m_nHeight < 1) {
        return;
    }
    // Whole bytes per pixel only: a depth below 8 bits gives 0 and leaves the pixels alone.
    const size_t bytes = static_cast<size_t>(description.m_nWidth) * static_cast<size_t>(description.m_nHeight) *
                         static_cast<size_t>(std::max(0, description.m_nBitsPerPixel / 8));
    std::memset(description.m_pPixels, value, bytes);
}

int PremultiplyAlpha(TextureDescription& description) {
    if (description.m_nFormat != TextureDescription::FORMAT_RGBA || description.m_pPixels == nullptr) {
        return 0;
    }
    int changed = 0;
    const size_t count = static_cast<size_t>(std::max(0, description.m_nWidth)) *
                         static_cast<size_t>(std::max(0, description.m_nHeight));
    for (uint8_t* pixel = description.m_pPixels; pixel < description.m_pPixels + count * 4; pixel += 4) {
        const uint8_t alpha = pixel[3];
        if (alpha == 255) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // The cast drops the fraction: alpha 128 turns 200 into 100. A second run would darken
            // the pixel again.
            pixel[c] = static_cast<uint8_t>(static_cast<float>(alpha) * static_cast<float>(pixel[c]) / 255.0f);
        }
        // Counts pixels with alpha below 255, whether or not a byte changed.
        ++changed;
    }
    return changed;
}

void BlitImage(uint8_t* destination, int destinationWidth, int destinationHeight, int dx, int dy, const uint8_t* source,
               int sourceWidth, int sourceHeight, int x0, int y0, int x1, int y1, int bytesPerPixel) {
    if (destination == nullptr || source == nullptr || bytesPerPixel < 1) {
        return;
    }
    // Work in 64 bits: positions far outside either image must not wrap.
    int64_t sx = x0, sy = y0, ex = std::min<int64_t>(x1, sourceWidth), ey = std::min<int64_t>(y1, sourceHeight);
    int64_t tx = dx, ty = dy;
    // Clipping one image's start shifts the other's by the same amount, so pixels keep their
    // places: x0 = -2 with dx = 1 becomes source 0, destination 3.
    if (sx < 0) {
        tx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        ty -= sy;
        sy = 0;
    }
    if (tx < 0) {
        sx -= tx;
        tx = 0;
    }
    if (ty < 0) {
        sy -= ty;
        ty = 0;
    }
    if (tx >= destinationWidth || ty >= destinationHeight || sx >= sourceWidth || sy >= sourceHeight) {
        return;
    }
    // ex and ey are exclusive ends. A rectangle clipped away or given backwards comes out below 1
    // and copies nothing.
    const int64_t columns = std::min(ex - sx, destinationWidth - tx);
    const int64_t rows = std::min(ey - sy, destinationHeight - ty);
    if (columns < 1 || rows < 1) {
        return;
    }
    const int64_t pixel = bytesPerPixel;
    for (int64_t row = 0; row < rows; ++row) {
        std::memcpy(destination + ((ty + row) * destinationWidth + tx) * pixel,
                    source + ((sy + row) * sourceWidth + sx) * pixel, static_cast<size_t>(columns * pixel));
    }
}

void FlipImageRows(uint8_t* pixels, int width, int height, int bytesPerPixel) {
    if (pixels == nullptr || width < 1 || height < 2 || bytesPerPixel < 1) {
        return;
    }
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    std::vector<uint8_t> row(stride);
    // Row i changes places with row height - 1 - i: with height 5, 0 with 4 and 1 with 3, while
    // row 2 stays.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = pixels + static_cast<size_t>(i) * stride;
        uint8_t* bottom = pixels + static_cast<size_t>(height - 1 - i) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
}

}  // namespace Hollo3D
