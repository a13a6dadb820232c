#pragma once
// Small conversions between text and bytes for tests.

#include "platform/foundation/Data.h"

#include <random>
#include <string>

namespace support {

inline plat::Data bytesOf(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return plat::Data(bytes, bytes + text.size());
}

inline std::string textOf(const plat::Data& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The same bytes for the same seed on every run.
inline plat::Data randomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    plat::Data bytes(count);
    for (auto& b : bytes) {
        b = uint8_t(generator());
    }
    return bytes;
}

}  // namespace support
