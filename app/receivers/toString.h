#pragma once
// Bytes as hex text.

#include "platform/foundation/Data.h"

#include <string>

namespace toString {

// Two upper-case hex digits per byte, no separators.
std::string hexString(const plat::Data& bytes);

}  // namespace toString
