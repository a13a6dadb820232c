#pragma once
// Every float-to-unsigned conversion of the slide geometry goes through here: not-a-number or a
// negative value gives 0, anything above the 32-bit range gives its largest value.

#include <cmath>
#include <cstdint>
#include <limits>

inline uint32_t unsignedFromFloat(double value) {
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    if (std::isnan(value) || value <= 0) {
        return 0;
    }
    if (value >= kLargest) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}
