#pragma once
// Property lists as engine values. Reading takes XML or binary lists: strings, booleans, integers
// (cut to 32 bits), reals (as doubles), arrays and dictionaries; dates and data are left out.
// Writing gives an XML list; NONE, BYTE and int-keyed maps are left out.

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <string>

namespace lumo2d::PropertyListValue {

// The list's root as a value; NONE when the bytes are no property list.
Value read(const Data& bytes);

// The XML text of the map; empty when it cannot be made.
std::string toXML(const ValueMap& dict);

}  // namespace lumo2d::PropertyListValue
