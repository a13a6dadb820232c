#pragma once
// Bytes kept inside a value (user defaults, keyed archives): {"$data": "<standard Base64>"}.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>

namespace plat {

Value dataValue(const Data& bytes);
// The bytes of a value made by dataValue; nothing for any other value or broken Base64.
std::optional<Data> dataFromValue(const Value& value);

}  // namespace plat
