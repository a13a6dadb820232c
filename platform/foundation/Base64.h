#pragma once
// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding), without line breaks.
// base64Decode is strict: it accepts exactly what base64Encode produces and fails on anything
// else (white space, foreign characters, missing or misplaced padding, non-zero padding bits).

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {

std::string base64Encode(const Data& bytes);
std::optional<Data> base64Decode(std::string_view text);
// The URL-safe alphabet ("-" and "_" for "+" and "/") without padding.
std::string base64URLEncode(const Data& bytes);

}  // namespace plat
