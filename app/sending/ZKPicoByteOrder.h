#pragma once
// Little-endian integers of the projector channel, written and read byte by byte. Reads past the
// end of the bytes give 0, so a parser never looks outside what it was given.

#include "platform/foundation/Data.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ZKPicoByteOrder {

void appendU32(plat::Data& bytes, uint32_t value);
void appendU64(plat::Data& bytes, uint64_t value);

uint32_t readU32(std::span<const uint8_t> bytes, size_t offset);
uint64_t readU64(std::span<const uint8_t> bytes, size_t offset);

}  // namespace ZKPicoByteOrder
