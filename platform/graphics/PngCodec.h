#pragma once
// PNG encoding and decoding of images (libpng). Written files are 8-bit RGBA with straight alpha;
// any PNG colour type and depth reads back into premultiplied ARGB32.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <optional>

namespace plat {

// Gives nothing for an empty image.
std::optional<Data> encodePNG(const Image& image);

std::optional<Image> decodePNG(const Data& bytes, Error* error = nullptr);

}  // namespace plat
