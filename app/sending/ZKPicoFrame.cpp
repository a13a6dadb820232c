/*
 * Builds the prefix and command bytes of an outgoing frame, and reads the length back out of a
 * received prefix.
 */
#include "app/sending/ZKPicoFrame.h"

#include "app/sending/ZKPicoByteOrder.h"

ZKPicoFrame ZKPicoFrame::make(uint32_t sequence, const ZKPicoCommand& command) {
    ZKPicoFrame frame;
    // Serialised once, so the length in the prefix counts the very bytes that are sent. A bare
    // 24-byte command with sequence 7 gets 07 00 00 00 18 00 00 00.
    frame.command = command.data();
    ZKPicoByteOrder::appendU32(frame.prefix, sequence);
    ZKPicoByteOrder::appendU32(frame.prefix, static_cast<uint32_t>(frame.command.size()));
    return frame;
}

std::optional<uint32_t> ZKPicoFrame::commandLength(std::span<const uint8_t> prefix) {
    if (prefix.size() != kPrefixLength) {
        return std::nullopt;
    }
    return ZKPicoByteOrder::readU32(prefix, 4);
}
