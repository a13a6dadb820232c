#pragma once
// A dynamically typed property-list or JSON value: dictionaries, arrays, strings, numbers, booleans
// and null. Absent, null, false and 0 stay distinct: a dictionary without the key is absent, and
// parsing keeps null, false and 0 as they were written.

#include "platform/foundation/Data.h"

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat {

using Value = Json::Value;

// Parses JSON text. With topLevelContainer, a document whose top level is not an object or an
// array is refused. Nothing on malformed text, trailing garbage or nesting deeper than 512.
std::optional<Value> parseJson(std::string_view text, bool topLevelContainer = false);
std::optional<Value> parseJson(const Data& bytes, bool topLevelContainer = false);

// Compact JSON (no white space between tokens), non-ASCII written as UTF-8.
std::string writeJson(const Value& value);

// The member under key, or nothing when the dictionary has no such key (or is no dictionary).
const Value* findMember(const Value& dictionary, std::string_view key);

}  // namespace plat
