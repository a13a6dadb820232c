/*
 * Builds small image files as byte vectors and turns decoded images back into byte vectors, so
 * that tests can compare both with plain equality. Header builders start from zeroed bytes and
 * fill in a few fields, leaving the caller to append pixels or to make the fields contradict the
 * data. The process helpers pass bytes through a command's standard input and output. Failures in
 * the PNG writer and the commands are recorded as test failures, yet the helpers still return what
 * they have.
 */
#pragma once
// Small image files built in memory for the decoder tests: PNGs through libpng's simplified writer,
// TGA, PVR, DDS and KTX headers by hand, and ImageMagick conversions through its command line.

#include "engine/renderer/Image.h"
#include "tests/support/Subprocess.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lumo2d::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes writePng(uint32_t format, int width, int height, const void* pixels, const void* colormap = nullptr,
                      int colormapEntries = 0) {
    png_image image;
    // libpng wants the structure cleared before use; its opaque pointer must be null.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    // With no buffer, this call just reports the size needed; the second one writes. Row stride 0
    // means tightly packed rows, and the other 0 keeps 16-bit samples from being reduced to 8.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap);
    Bytes out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap), 0) << image.message;
    out.resize(size);
    return out;
}

// Overwrites four bytes in place and does not grow the vector, so at + 4 must not exceed its size.
inline void putLE32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline Bytes tgaHeader(uint8_t type, int width, int height, uint8_t depth, uint8_t descriptor = 0) {
    Bytes header(18, 0);
    header[2] = type;
    // Sizes are 16-bit, low byte first: 300 is stored as 0x2C, 0x01.
    header[12] = static_cast<uint8_t>(width), header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height), header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = depth;
    header[17] = descriptor;
    return header;
}

// A DDS file: `levels` mipmaps of `fourcc` blocks filled with `fill`.
inline Bytes ddsFile(int size, int levels, const char* fourcc, uint8_t fill = 0x5A) {
    Bytes bytes(128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putLE32(bytes, 12, static_cast<uint32_t>(size));
    putLE32(bytes, 16, static_cast<uint32_t>(size));
    putLE32(bytes, 28, static_cast<uint32_t>(levels));
    std::memcpy(bytes.data() + 84, fourcc, 4);
    const int blockSize = std::strcmp(fourcc, "DXT1") == 0 ? 8 : 16;
    // Halves the side down to 1 and rounds each level up to whole blocks. A 16-pixel DXT1 file
    // with 5 levels has 16 + 4 + 1 + 1 + 1 = 23 blocks, 184 bytes after the header.
    for (int s = size, i = 0; i<levels; ++i, s = s> 1 ? s / 2 : 1) {
        bytes.resize(bytes.size() + static_cast<size_t>(((s + 3) / 4) * ((s + 3) / 4) * blockSize), fill);
    }
    return bytes;
}

// Runs ImageMagick's convert with `input` on standard input; its standard output.
inline Bytes convert(const std::vector<std::string>& args, const Bytes& input = {}) {
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Built from a range, the string keeps zero bytes in the image data.
    const support::ProcessResult result = support::runProcess(argv, std::string(input.begin(), input.end()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return Bytes(result.out.begin(), result.out.end());
}

// Like convert(), but the caller gives the whole command line. It must not be empty, as argv[0]
// names the command in the failure message.
inline Bytes run(const std::vector<std::string>& argv, const Bytes& input = {}) {
    const support::ProcessResult result = support::runProcess(argv, std::string(input.begin(), input.end()));
    EXPECT_EQ(result.exitCode, 0) << argv[0] << ": " << result.err;
    return Bytes(result.out.begin(), result.out.end());
}

inline Bytes pixelsOf(const Image& image) {
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

}  // namespace lumo2d::testing
