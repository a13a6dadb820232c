/*
 * Encodes and decodes JPEG through TurboJPEG handles kept per thread, so calls on different
 * threads share no codec state. The three public decoders differ only in the size and scalings
 * they ask of decodeScaled(), which reads the header, checks the size, picks a scaling and then
 * decodes straight into a new image's pixels. A failed header or decode replaces the thread's
 * handle, so a handle must be fetched again after a call that may have failed.
 */
#include "platform/graphics/JpegCodec.h"

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageCodecError.h"

#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace plat {

namespace {

// Our ARGB32 words as TurboJPEG sees their bytes.
constexpr int kPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
// The encoder skips the alpha byte. As the colours are premultiplied, translucent pixels come out
// as if drawn over black.
constexpr int kPixelFormatNoAlpha = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

// TurboJPEG handles are costly to make; each thread keeps one of each kind, and the encoder keeps
// its output buffer between frames.
struct Compressor {
    tjhandle handle = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long capacity = 0;
    ~Compressor() {
        tjFree(buffer);
        if (handle) {
            tjDestroy(handle);
        }
    }
    // Only ever grows, and drops the old contents. After a failed allocation capacity is 0, so the
    // next call tries again.
    bool reserve(unsigned long size) {
        if (size <= capacity) {
            return true;
        }
        tjFree(buffer);
        buffer = tjAlloc(int(size));
        capacity = buffer ? size : 0;
        return buffer != nullptr;
    }
};

// A handle that has failed on damaged bytes can refuse the next, valid header: it is made anew.
struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor() {
        if (handle) {
            tjDestroy(handle);
        }
    }
    void renew() {
        if (handle) {
            tjDestroy(handle);
        }
        handle = tjInitDecompress();
    }
};

Decompressor& decompressor() {
    thread_local Decompressor decompressor;
    return decompressor;
}

}  // namespace

std::optional<Data> encodeJPEG(const Image& image, double quality) {
    thread_local Compressor compressor;
    if (image.isEmpty() || !compressor.handle) {
        return std::nullopt;
    }
    // Written as a negation so that NaN, too, becomes 0.
    if (!(quality >= 0.0)) {
        quality = 0.0;
    }
    // 0.85 gives 85; 0.004 rounds to 0 and is raised to 1. Capping at 1.0 before the product keeps
    // infinity out of lround().
    int libjpegQuality = std::clamp(int(std::lround(std::min(quality, 1.0) * 100.0)), 1, 100);
    unsigned long bound = tjBufSize(image.width(), image.height(), TJSAMP_420);
    // The bound is the worst case for these dimensions, which TJFLAG_NOREALLOC requires of the
    // buffer. tjBufSize() reports failure as -1, and tjAlloc() takes an int, hence the upper
    // limit.
    if (bound == static_cast<unsigned long>(-1) || bound > unsigned(INT32_MAX) || !compressor.reserve(bound)) {
        return std::nullopt;
    }
    // Goes in as the buffer's size and comes back as the length of the JPEG.
    unsigned long size = compressor.capacity;
    if (tjCompress2(compressor.handle, reinterpret_cast<const unsigned char*>(image.pixels()), image.width(),
                    int(image.bytesPerRow()), image.height(), kPixelFormatNoAlpha, &compressor.buffer, &size,
                    TJSAMP_420, libjpegQuality, TJFLAG_NOREALLOC) != 0) {
        return std::nullopt;
    }
    return Data(compressor.buffer, compressor.buffer + size);
}

std::optional<PixelSize> jpegPixelSize(const Data& bytes) {
    tjhandle handle = decompressor().handle;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!handle || bytes.empty()) {
        return std::nullopt;
    }
    if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0) {
        decompressor().renew();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return PixelSize{width, height};
}

namespace {

// 1/2, 1/4 and 1/8 (and 1/1): the scalings libjpeg-turbo decodes fastest.
bool isHalving(const tjscalingfactor& factor) {
    return factor.num == 1 && (factor.denom == 1 || factor.denom == 2 || factor.denom == 4 || factor.denom == 8);
}

std::optional<Image> decodeScaled(const Data& bytes, int minWidth, int minHeight, bool halvingsOnly, Error* error) {
    if (!decompressor().handle) {
        setImageCodecError(error, ImageCodecErrorCode::Corrupt, "no JPEG decoder");
        return std::nullopt;
    }
    auto size = jpegPixelSize(bytes);
    if (!size) {
        setImageCodecError(error, ImageCodecErrorCode::Corrupt, "JPEG header: not a readable JPEG");
        return std::nullopt;
    }
    // Fetched only now, because jpegPixelSize() may replace the thread's handle.
    tjhandle handle = decompressor().handle;
    if (size_t(size->width) * size_t(size->height) > kMaxImagePixels) {
        setImageCodecError(error, ImageCodecErrorCode::TooLarge, "JPEG too large");
        return std::nullopt;
    }
    // With just one side at 0 or less, that side sets no minimum and the other decides.
    if (minWidth <= 0 && minHeight <= 0) {  // nothing asked: full size
        minWidth = size->width;
        minHeight = size->height;
    }
    // The smallest of the decoder's scaling factors that still gives the size asked for.
    int width = size->width, height = size->height;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        if (halvingsOnly && !isHalving(factors[i])) {
            continue;
        }
        // TJSCALED rounds up: 1001 at 1/2 is 501.
        int w = TJSCALED(size->width, factors[i]);
        int h = TJSCALED(size->height, factors[i]);
        // Starting from full size, enlarging factors never win, and a request larger than the
        // image decodes at full size. For 4000 x 3000 with at least 1400 x 1000 asked, 3/8 gives
        // 1500 x 1125; with halvings only, 1/4 is too small and 1/2 gives 2000 x 1500.
        if (w >= minWidth && h >= minHeight && w * int64_t(1) * h < int64_t(width) * height) {
            width = w;
            height = h;
        }
    }
    Image image = Image::uninitialized(width, height);
    // Stopping on warnings makes truncated data fail instead of giving a partly filled picture;
    // the scan limit bounds the work a progressive file can demand.
    if (tjDecompress2(handle, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(image.mutablePixels()),
                      image.width(), int(image.bytesPerRow()), image.height(), kPixelFormat,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        // The message is read before renew() destroys the handle it belongs to.
        setImageCodecError(error, ImageCodecErrorCode::Corrupt, std::string("JPEG data: ") + tjGetErrorStr2(handle));
        decompressor().renew();
        return std::nullopt;
    }
    // The orientation is recorded, not applied: the pixels stay as stored, and the minimum sides
    // were compared with the stored ones.
    image.setOrientation(orientationFromExif(readExifOrientation(bytes.data(), bytes.size())));
    return image;
}

}  // namespace

std::optional<Image> decodeJPEG(const Data& bytes, Error* error) {
    return decodeScaled(bytes, 0, 0, false, error);
}

std::optional<Image> decodeJPEGAtLeast(const Data& bytes, int minWidth, int minHeight, Error* error) {
    return decodeScaled(bytes, minWidth, minHeight, false, error);
}

std::optional<Image> decodeJPEGHalvedAtLeast(const Data& bytes, int minWidth, int minHeight, Error* error) {
    return decodeScaled(bytes, minWidth, minHeight, true, error);
}

}  // namespace plat
