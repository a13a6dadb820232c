#pragma once
// Header fields as the fake receivers read them.

#include <algorithm>
#include <optional>
#include <string>

namespace support {

// The value of a header field in a block of "Name: value" lines, the name compared without case;
// nothing when absent.
inline std::optional<std::string> headerField(const std::string& head, const std::string& name) {
    auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    auto text = lowered(head);
    auto at = text.find(lowered(name) + ":");
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) {
        return std::nullopt;
    }
    auto start = at + name.size() + 1;
    auto end = head.find("\r\n", start);
    auto value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

}  // namespace support
