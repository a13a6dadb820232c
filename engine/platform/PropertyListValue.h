#pragma once
// Property lists as engine values. Reading takes XML or binary lists: strings, booleans, integers
// (cut to 32 bits), reals (as doubles), arrays and dictionaries; dates and data are left out.
// Writing gives an XML list; NONE, BYTE and int-keyed maps are left out. A list whose arrays and
// dictionaries nest deeper than kMaxDepth is refused whole, with a log line.

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <string>

namespace lumo2d::PropertyListValue {

inline constexpr int kMaxDepth = 512;

// The list's root as a value; NONE when the bytes are no property list, nest too deep, or are a
// binary list with a key holding a zero byte.
Value read(const Data& bytes);

// The XML text of the map; empty when it cannot be made.
std::string toXML(const ValueMap& dict);

}  // namespace lumo2d::PropertyListValue
