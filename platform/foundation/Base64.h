#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for bytes kept inside text
// formats: user defaults, keyed archives, property-list data.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {

std::string base64Encode(const Data& bytes);
// Skips white space; nothing on any other character outside the alphabet or bad padding.
std::optional<Data> base64Decode(std::string_view text);

// Bytes kept inside a value: {"$data": "<Base64>"}.
Value dataValue(const Data& bytes);
// The bytes of a value made by dataValue; nothing for any other value.
std::optional<Data> dataFromValue(const Value& value);

}  // namespace plat
