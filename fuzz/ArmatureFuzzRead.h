#pragma once
// One armature file of the given form read as the data reader reads a file's text, and the
// registry emptied afterwards.

#include <cstddef>
#include <cstdint>

namespace fuzzarmature {

enum class Form { Xml, Json, Binary };

void read(const uint8_t* data, size_t size, Form form);

}  // namespace fuzzarmature
