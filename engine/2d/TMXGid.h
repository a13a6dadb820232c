#pragma once
// The bits of a tile map cell: three flips over a 29-bit global tile id; 0 is an empty cell.

#include <cstdint>

namespace lumo2d {

inline constexpr uint32_t kTMXTileHorizontalFlag = 0x80000000u;
inline constexpr uint32_t kTMXTileVerticalFlag = 0x40000000u;
inline constexpr uint32_t kTMXTileDiagonalFlag = 0x20000000u;
inline constexpr uint32_t kTMXTileGidMask = 0x1FFFFFFFu;

}  // namespace lumo2d
