#pragma once
// 8-bit gray pictures as binary PGM, the form numpy, scipy and image tools read without help.

#include <string>

namespace support {

inline std::string pgmOf(const unsigned char* pixels, long width, long height) {
    std::string out = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.append(reinterpret_cast<const char*>(pixels), static_cast<size_t>(width * height));
    return out;
}

}  // namespace support
