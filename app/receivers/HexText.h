#pragma once
// Bytes as hex text.

#include "platform/foundation/Data.h"

#include <string>

namespace HexText {

// Two upper-case hex digits per byte, no separators.
std::string hexString(const plat::Data& bytes);

}  // namespace HexText
