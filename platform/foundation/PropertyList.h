#pragma once
// Reads XML property lists into values: dict, array, string, integer, real, true and false as
// themselves; data as its Base64 text (white space removed); date as its text.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>

namespace plat {

class PropertyList {
public:
    // Nothing when the bytes are not a well-formed XML property list.
    static std::optional<Value> read(const Data& xml);
    static std::optional<Value> readFile(const std::filesystem::path& path);
};

}  // namespace plat
