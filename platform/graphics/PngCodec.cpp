/*
 * Converts between premultiplied ARGB32 images and PNG bytes through libpng's simplified
 * interface. Encoding undoes the premultiplication into a separate buffer and compresses that;
 * decoding checks the declared size, lets libpng write straight alpha into the new image and
 * premultiplies it in place.
 */
#include "platform/graphics/PngCodec.h"

#include "platform/graphics/ImageCodecError.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace plat {

namespace {

// Our ARGB32 words as libpng's simplified interface sees their bytes.
constexpr uint32_t kPngFormat = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Rounds to nearest: colour 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 takes the
// first branch, so it never divides.
uint8_t unpremultiply(uint32_t colour, uint32_t alpha) {
    return colour >= alpha ? 0xFF : uint8_t((colour * 255 + alpha / 2) / alpha);
}

}  // namespace

std::optional<Data> encodePNG(const Image& image) {
    if (image.isEmpty()) {
        return std::nullopt;
    }
    const size_t count = size_t(image.width()) * size_t(image.height());
    std::vector<uint32_t> straight(count);
    const uint32_t* in = image.pixels();
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = in[i];
        uint32_t a = p >> 24;
        if (a == 0xFF || a == 0) {
            straight[i] = a == 0 ? 0 : p;
            continue;
        }
        straight[i] = a << 24 | uint32_t(unpremultiply(p >> 16 & 0xFF, a)) << 16 |
                      uint32_t(unpremultiply(p >> 8 & 0xFF, a)) << 8 | unpremultiply(p & 0xFF, a);
    }

    png_image png;
    // libpng needs the structure zeroed and the version set before its first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width());
    png.height = png_uint_32(image.height());
    png.format = kPngFormat;
    // An upper bound for the buffer; the write replaces it with the real length, to which the
    // buffer is then cut.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    Data out(size);
    // The buffer holds width words per row, so this stride relies on bytesPerRow() being width *
    // 4.
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), png_int_32(image.bytesPerRow()),
                                   nullptr)) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

std::optional<Image> decodePNG(const Data& bytes, Error* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        setImageCodecError(error, ImageCodecErrorCode::Corrupt, std::string("PNG header: ") + png.message);
        return std::nullopt;
    }
    // Tested before the pixels are allocated. The reader is freed by hand because
    // png_image_finish_read, which would release it, is not reached.
    if (size_t(png.width) * size_t(png.height) > kMaxImagePixels) {
        png_image_free(&png);
        setImageCodecError(error, ImageCodecErrorCode::TooLarge, "PNG too large");
        return std::nullopt;
    }
    // Set after the header is read, since that call fills in the file's own format; this one asks
    // for conversion.
    png.format = kPngFormat;
    Image image = Image::uninitialized(int(png.width), int(png.height));
    uint32_t* pixels = image.mutablePixels();
    if (!png_image_finish_read(&png, nullptr, pixels, png_int_32(image.bytesPerRow()), nullptr)) {
        setImageCodecError(error, ImageCodecErrorCode::Corrupt, std::string("PNG data: ") + png.message);
        return std::nullopt;
    }
    const size_t count = size_t(image.width()) * size_t(image.height());
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        uint8_t a = uint8_t(p >> 24);
        if (a != 0xFF) {
            pixels[i] = premultipliedPixel(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), a);
        }
    }
    return image;
}

}  // namespace plat
