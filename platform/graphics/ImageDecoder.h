#pragma once
// Decodes a JPEG or PNG file, told apart by its first bytes.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <optional>

namespace plat {

std::optional<Image> decodeImage(const Data& bytes, Error* error = nullptr);

}  // namespace plat
