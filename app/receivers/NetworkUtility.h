#pragma once
// Dotted IPv4 texts as numbers.

#include <cstdint>
#include <string>

namespace NetworkUtility {

// The address in host order, its first part in the top byte. Takes what inet_aton takes (the short
// forms a, a.b and a.b.c, octal and hex parts); 0xFFFFFFFF when the text does not parse, which
// callers cannot tell from "255.255.255.255".
uint32_t unsignedIntFromIPAddres(const std::string& text);

}  // namespace NetworkUtility
