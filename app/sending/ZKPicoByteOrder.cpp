/*
 * Two width-driven helpers do the work for the four public functions, lowest byte first, so the
 * result does not depend on the byte order of the host.
 */
#include "app/sending/ZKPicoByteOrder.h"

namespace ZKPicoByteOrder {

namespace {

// The cast keeps the low byte of each shift: 0x1234 at width 4 becomes 34 12 00 00.
void append(plat::Data& bytes, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t read(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    // The offset is tested first so the subtraction cannot wrap. With 10 bytes, offset 8 and width
    // 4, 2 bytes remain and the result is 0.
    if (offset > bytes.size() || bytes.size() - offset < width) {
        return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // Widened before the shift, since a shift of up to 56 bits would not fit an int.
        value |= uint64_t{bytes[offset + i]} << (8 * i);
    }
    return value;
}

}  // namespace

void appendU32(plat::Data& bytes, uint32_t value) {
    append(bytes, value, 4);
}

void appendU64(plat::Data& bytes, uint64_t value) {
    append(bytes, value, 8);
}

uint32_t readU32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(read(bytes, offset, 4));
}

uint64_t readU64(std::span<const uint8_t> bytes, size_t offset) {
    return read(bytes, offset, 8);
}

}  // namespace ZKPicoByteOrder
