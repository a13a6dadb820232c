#pragma once
// Errors of the image decoders.

#include "platform/foundation/Error.h"

#include <string>

namespace plat {

inline const std::string kImageCodecErrorDomain = "plat.ImageCodecErrorDomain";

enum class ImageCodecErrorCode : long {
    UnknownFormat = 1,  // neither JPEG nor PNG
    Corrupt = 2,        // the decoder rejected the bytes (damaged, truncated, unsupported variant)
    TooLarge = 3,       // the declared size exceeds kMaxImagePixels
};

// Decoders refuse images of more pixels than this before allocating anything for them.
inline constexpr size_t kMaxImagePixels = size_t(1) << 27;  // 134 million pixels, 512 MiB of ARGB32

// Fills *error when error is not null.
void setImageCodecError(Error* error, ImageCodecErrorCode code, const std::string& description);

}  // namespace plat
