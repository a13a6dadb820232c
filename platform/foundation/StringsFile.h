#pragma once
// Reads localisation tables: lines of "key" = "value"; with /* */ and // comments and the escapes
// \" \\ \n \t \r and \Uxxxx. UTF-8 text, with or without a byte-order mark.

#include "platform/foundation/Data.h"

#include <map>
#include <optional>
#include <string>

namespace plat {

class StringsFile {
public:
    // Nothing when the text is malformed.
    static std::optional<std::map<std::string, std::string>> parse(const Data& bytes);
};

}  // namespace plat
