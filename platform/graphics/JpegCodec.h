#pragma once
// JPEG encoding of images and reading of JPEG files (libjpeg-turbo).

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <optional>

namespace plat {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Encodes the image's colours as a baseline JPEG (4:2:0) at quality 0.0 to 1.0 (0.7 gives libjpeg
// quality 70). Alpha is dropped: the premultiplied colours are what is written, as if the image
// lay on black. Gives nothing for an empty image.
std::optional<Data> encodeJPEG(const Image& image, double quality);

// The pixel size recorded in a JPEG file, read from its header alone.
std::optional<PixelSize> jpegPixelSize(const Data& bytes);

// Decodes a whole JPEG file; the image keeps the pixels as stored and takes the file's EXIF
// orientation. Damaged or truncated files give an error.
std::optional<Image> decodeJPEG(const Data& bytes, Error* error = nullptr);
// Decodes at the smallest of libjpeg-turbo's DCT scalings (1/8 to 2/1) that is still at least
// minWidth x minHeight stored pixels, or at full size when none is smaller or nothing (0 x 0) is
// asked; for thumbnails.
std::optional<Image> decodeJPEGAtLeast(const Data& bytes, int minWidth, int minHeight, Error* error = nullptr);
// The same among the full size, 1/2, 1/4 and 1/8 only (the fastest scalings); for frames shown smaller.
std::optional<Image> decodeJPEGHalvedAtLeast(const Data& bytes, int minWidth, int minHeight, Error* error = nullptr);

}  // namespace plat
