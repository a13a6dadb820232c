#pragma once
// Reads XML property lists into values: dict, array, string, integer, real, true and false as
// themselves; data as its Base64 text (white space removed); date as its text. Writes values back
// the same way (null as an empty string); a file is written atomically.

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

    static Data write(const Value& value);
    // Answers whether the whole file was written; a failure leaves any earlier file as it was.
    static bool writeFile(const Value& value, const std::filesystem::path& path);
};

}  // namespace plat
