#pragma once
// SHA-256 digests (32 bytes).

#include "platform/foundation/Data.h"

#include <string_view>

namespace plat {

Data sha256(std::string_view bytes);

}  // namespace plat
