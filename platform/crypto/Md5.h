#pragma once
// MD5 digests as 32 lower-case hexadecimal digits.

#include "platform/foundation/Data.h"

#include <string>
#include <string_view>

namespace plat {

std::string md5Hex(const Data& bytes);
std::string md5Hex(std::string_view bytes);

}  // namespace plat
