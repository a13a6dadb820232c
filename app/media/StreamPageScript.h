#pragma once
// The text side of the script a browser page gets after each load: the page variables as
// JavaScript statements, the detection script's version line, and whether a downloaded script
// takes the place of the one in use.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class StreamPageScript {
public:
    // Group 1 of the first "ZK_JAVASCRIPT_VERSION : <text>;" (any case); nothing without one.
    static std::optional<std::string> jsVersion(const std::string& script);
    // "var <name>=<literal>;" for each member of variables, then the detection script.
    static std::string injection(const plat::Value& variables, const std::string& detectionScript);
    // A value as page source: strings (and anything but finite numbers and booleans) as a
    // double-quoted literal that cannot end the string or the surrounding <script>.
    static std::string literal(const plat::Value& value);
    static std::string quoted(const std::string& text);
    // True when the downloaded script is at least as new as the current one; both need a version of
    // dotted numbers.
    static bool shouldReplace(const std::string& current, const std::string& downloaded);
};
