#pragma once
// Reading and writing the JSON texts of JSON-RPC messages. The reader takes one text whose top
// level is an object or an array; the writer makes compact UTF-8 and refuses values JSON cannot
// represent (NaN, infinities, strings that are not UTF-8) instead of writing a stand-in.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace ZKJSONRPCText {

// Nothing on failure, with the reader's error in *error when one is asked for.
std::optional<plat::Value> read(const std::string& text, std::optional<plat::Error>* error = nullptr);

// An object or an array as compact UTF-8 JSON; nothing on failure, with the writer's error in
// *error when one is asked for.
std::optional<std::string> write(const plat::Value& value, std::optional<plat::Error>* error = nullptr);

}  // namespace ZKJSONRPCText
