#pragma once
// One command as it goes on the wire: an 8-byte prefix (the sender's running number and the
// command's byte count, both u32 little-endian) and the command bytes. The writer sends the two
// parts as two writes under one lock, so it keeps them apart.

#include "app/sending/ZKPicoCommand.h"

#include <optional>

struct ZKPicoFrame {
    static constexpr size_t kPrefixLength = 8;

    plat::Data prefix;
    plat::Data command;

    static ZKPicoFrame make(uint32_t sequence, const ZKPicoCommand& command);
    // The command length a received prefix announces; nothing unless exactly 8 bytes were read.
    static std::optional<uint32_t> commandLength(std::span<const uint8_t> prefix);
};
