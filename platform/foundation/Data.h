#pragma once
// Bytes, as the app passes them around.

#include <cstdint>
#include <vector>

namespace plat {

using Data = std::vector<uint8_t>;

}  // namespace plat
