/*
 * Picks the decoder by comparing the file's leading bytes with the JPEG and PNG signatures, then
 * passes on that decoder's result and error. The length is checked before each comparison, so
 * short or empty data is never read past its end and ends as UnknownFormat.
 */
#include "platform/graphics/ImageDecoder.h"

#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

#include <cstring>

namespace plat {

std::optional<Image> decodeImage(const Data& bytes, Error* error) {
    static constexpr uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
    static constexpr uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= sizeof kJpegMagic && std::memcmp(bytes.data(), kJpegMagic, sizeof kJpegMagic) == 0) {
        return decodeJPEG(bytes, error);
    }
    if (bytes.size() >= sizeof kPngMagic && std::memcmp(bytes.data(), kPngMagic, sizeof kPngMagic) == 0) {
        return decodePNG(bytes, error);
    }
    setImageCodecError(error, ImageCodecErrorCode::UnknownFormat, "not a JPEG or PNG file");
    return std::nullopt;
}

}  // namespace plat
