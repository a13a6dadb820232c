#pragma once
// The input of a fuzz target as a file, for readers that take a path: one file per process and
// suffix in the temporary folder, rewritten for every input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzfile {

// The full path of the written file, named "lumora-fuzz-<pid><suffix>".
std::string write(const uint8_t* data, size_t size, const std::string& suffix);

}  // namespace fuzzfile
