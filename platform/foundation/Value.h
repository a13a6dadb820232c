#pragma once
// A dynamically typed property-list or JSON value: dictionaries, arrays, strings, numbers, booleans
// and null. Absent, null, false and 0 stay distinct.

#include <json/value.h>

namespace plat {

using Value = Json::Value;

}  // namespace plat
