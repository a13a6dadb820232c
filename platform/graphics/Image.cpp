/*
 * Turns callers' pixel buffers into premultiplied ARGB32 words and manages the storage that Image
 * copies share. fromPixels() allocates through uninitialized(), then picks a row routine from the
 * machine's byte order, the format and the alpha mode; combinations without a fast path go through
 * its closing per-pixel loop. The row routines take four pixels at a time and finish the remainder
 * one by one, so both halves must give the same word for the same pixel. An image with no pixels
 * is 0 x 0 with a null pointer, which the loops and the zero fill rely on.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat {

namespace {

// Gives colour * alpha / 255, rounded to nearest, without a division. For 128 and 128, t is 16384
// + 128 = 16512, t >> 8 is 64, and 16576 >> 8 gives 64 (exactly 64.25). An alpha of 255 returns
// the colour unchanged.
uint8_t multiply(uint8_t colour, uint8_t alpha) {
    unsigned t = unsigned(colour) * alpha + 0x80;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Each side is clamped first, so two negative sides cannot multiply to a positive count, and
// widened before the product, so 65536 x 65536 does not overflow an int.
size_t pixelCount(int width, int height) {
    return size_t(std::max(width, 0)) * size_t(std::max(height, 0));
}

// ANDs the alpha bytes together: a single clear bit in one of them leaves the result short of
// 0xFF. A row of width 0 counts as opaque.
bool opaqueRow(const uint8_t* p, int width) {
    uint8_t all = 0xFF;
    for (int x = 0; x < width; ++x) {
        all &= p[size_t(x) * 4 + 3];
    }
    return all == 0xFF;
}

using Bytes = uint8_t __attribute__((vector_size(16)));

// Four pixels' bytes in our words' order. Little-endian only: a word's bytes are blue, green, red,
// alpha.
Bytes fourPixels(const uint8_t* p, bool rgba) {
    Bytes in;
    // Copied rather than read through a vector pointer, since the caller's rows need not be
    // aligned to 16 bytes.
    std::memcpy(&in, p, sizeof in);
    if (rgba) {
        in = __builtin_shufflevector(in, in, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    }
    return in;
}

// One row of straight-alpha pixels to premultiplied words, four pixels at a time; rounds exactly as
// multiply() does.
void premultiplyRow(const uint8_t* p, uint32_t* out, int width, bool rgba) {
    using Wide = uint16_t __attribute__((vector_size(32)));
    int x = 0;
    for (; x + 4 <= width; x += 4, p += 16) {
        const Bytes in = fourPixels(p, rgba);
        // Colour bytes by their pixel's alpha, alpha bytes by 255 (which keeps them).
        const Bytes full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // Indices 0 to 15 pick from `in` and 16 picks a 255 from `full`, so a pixel's alpha at
        // byte 3 multiplies bytes 0 to 2 while byte 3 itself is multiplied by 255.
        const Bytes by = __builtin_shufflevector(in, full, 3, 3, 3, 16, 7, 7, 7, 16, 11, 11, 11, 16, 15, 15, 15, 16);
        // Sixteen bits are just enough: the largest product gives 65025 + 128 = 65153, and adding
        // its high byte, 254, makes 65407.
        Wide t = __builtin_convertvector(in, Wide) * __builtin_convertvector(by, Wide) + 0x80;
        t = (t + (t >> 8)) >> 8;
        const Bytes result = __builtin_convertvector(t, Bytes);
        std::memcpy(out + x, &result, sizeof result);
    }
    // The last width % 4 pixels. Red is at byte 0 in RGBA and byte 2 in BGRA, so blue is at 2 - r.
    const int r = rgba ? 0 : 2;
    for (; x < width; ++x, p += 4) {
        out[x] = premultipliedPixel(p[r], p[1], p[2 - r], p[3]);
    }
}

// One row to opaque words, four pixels at a time: the bytes in our order, alpha set to 255.
void opaqueWordsRow(const uint8_t* p, uint32_t* out, int width, bool rgba) {
    const Bytes alpha = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    int x = 0;
    for (; x + 4 <= width; x += 4, p += 16) {
        // The OR sets alpha to 255 whatever the padding byte held, and leaves the colours alone.
        const Bytes words = fourPixels(p, rgba) | alpha;
        std::memcpy(out + x, &words, sizeof words);
    }
    const int r = rgba ? 0 : 2;
    for (; x < width; ++x, p += 4) {
        out[x] = 0xFF000000u | uint32_t(p[r]) << 16 | uint32_t(p[1]) << 8 | p[2 - r];
    }
}

}  // namespace

uint32_t premultipliedPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (alpha != 0xFF) {
        red = multiply(red, alpha);
        green = multiply(green, alpha);
        blue = multiply(blue, alpha);
    }
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

Image Image::uninitialized(int width, int height) {
    Image image;
    // One side of 0 or less empties both: 10 x 0 becomes 0 x 0.
    if (pixelCount(width, height) == 0) {
        return image;
    }
    image.m_width = width;
    image.m_height = height;
    image.m_pixels = std::make_shared_for_overwrite<uint32_t[]>(pixelCount(width, height));
    return image;
}

Size Image::size() const {
    // A scale of 0, below 0 or NaN counts as 1. A 200 x 100 image at scale 2 turned Left measures
    // 50 x 100 points.
    const double s = m_scale > 0 ? m_scale : 1;
    const bool turned = m_orientation == ImageOrientation::Left || m_orientation == ImageOrientation::Right ||
                        m_orientation == ImageOrientation::LeftMirrored ||
                        m_orientation == ImageOrientation::RightMirrored;
    return turned ? Size{m_height / s, m_width / s} : Size{m_width / s, m_height / s};
}

Image::Image(int width, int height, double scale) : Image(uninitialized(width, height)) {
    m_scale = scale;
    if (m_pixels) {
        std::fill_n(m_pixels.get(), pixelCount(m_width, m_height), 0u);
    }
}

Image Image::fromPixels(int width, int height, const uint8_t* bytes, size_t bytesPerRow, PixelFormat format,
                        AlphaMode alpha, double scale) {
    // The loops below run to image.m_height, not height: it is 0 when either side was refused, so
    // a null `out` or a negative width is never used.
    Image image = uninitialized(width, height);
    image.m_scale = scale;
    uint32_t* out = image.m_pixels.get();
    if constexpr (std::endian::native == std::endian::little) {
        if (format == PixelFormat::BGRA && alpha != AlphaMode::Ignored) {
            // Our words' own bytes: a row is copied as it stands when it is premultiplied already or
            // opaque (premultiplying by 255 changes nothing).
            for (int y = 0; y < image.m_height; ++y) {
                const uint8_t* row = bytes + size_t(y) * bytesPerRow;
                uint32_t* to = out + size_t(y) * size_t(width);
                if (alpha == AlphaMode::Premultiplied || opaqueRow(row, width)) {
                    std::memcpy(to, row, size_t(width) * 4);
                } else {
                    premultiplyRow(row, to, width, false);
                }
            }
            return image;
        }
        if (alpha == AlphaMode::Ignored) {
            for (int y = 0; y < image.m_height; ++y) {
                opaqueWordsRow(bytes + size_t(y) * bytesPerRow, out + size_t(y) * size_t(width), width,
                               format == PixelFormat::RGBA);
            }
            return image;
        }
        if (format == PixelFormat::RGBA && alpha == AlphaMode::Straight) {
            for (int y = 0; y < image.m_height; ++y) {
                premultiplyRow(bytes + size_t(y) * bytesPerRow, out + size_t(y) * size_t(width), width, true);
            }
            return image;
        }
    }
    // On a little-endian machine just premultiplied RGBA arrives here; on others, every
    // combination does. The words are built by shifts, so byte order does not matter. `out` runs
    // on without gaps while `p` restarts at each source row.
    const int r = format == PixelFormat::RGBA ? 0 : 2;
    const int b = 2 - r;
    for (int y = 0; y < image.m_height; ++y) {
        const uint8_t* p = bytes + size_t(y) * bytesPerRow;
        for (int x = 0; x < image.m_width; ++x, p += 4) {
            if (alpha == AlphaMode::Ignored) {
                *out++ = 0xFF000000u | uint32_t(p[r]) << 16 | uint32_t(p[1]) << 8 | p[b];
            } else if (alpha == AlphaMode::Straight) {
                *out++ = premultipliedPixel(p[r], p[1], p[b], p[3]);
            } else {
                *out++ = uint32_t(p[3]) << 24 | uint32_t(p[r]) << 16 | uint32_t(p[1]) << 8 | p[b];
            }
        }
    }
    return image;
}

// The pointer is good for writing only until the image is copied: after that the pixels are shared
// again, and writes through the old pointer would show in the copy. Call it again after copying.
uint32_t* Image::mutablePixels() {
    if (m_pixels && m_pixels.use_count() > 1) {
        size_t count = pixelCount(m_width, m_height);
        auto own = std::make_shared_for_overwrite<uint32_t[]>(count);
        std::memcpy(own.get(), m_pixels.get(), count * sizeof(uint32_t));
        m_pixels = std::move(own);
    }
    return m_pixels.get();
}

}  // namespace plat
