#pragma once
// Software expansion of ATITC (RGB, explicit alpha, interpolated alpha) blocks into 32-bit words.

#include <cstdint>

namespace lumo2d {

// mode 1 = RGB, 3 = explicit alpha, 5 = interpolated alpha; other modes write nothing.
void decodeATITC(const uint8_t* encoded, uint32_t* decoded, int width, int height, int mode);
void decodeATITCBlock(uint32_t* out, int stride, const uint8_t* colorBlock, uint64_t alpha, int mode);

}  // namespace lumo2d
