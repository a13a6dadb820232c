#pragma once
// What the fuzz target does with one input: binds it as a binary UI file and reads every node it
// reaches down to the loader's depth limit (type, name, value and children, each text to its end).
// The unit tests replay the seed corpus through the same walk.

#include <cstddef>
#include <cstdint>

namespace lumostudio::fuzz {

// The number of nodes read; 0 when the loader refuses the bytes.
size_t walkUibFile(const uint8_t* data, size_t size);

}  // namespace lumostudio::fuzz
