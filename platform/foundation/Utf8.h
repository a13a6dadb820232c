#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.

#include <string_view>

namespace plat {

bool isValidUtf8(std::string_view text);

}  // namespace plat
