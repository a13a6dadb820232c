/*
 * Turns command fields into bytes and back. data() writes the fixed header from the fields, then
 * asks the virtual builtCDB() (through CDB()) and payload() for what a derived class adds. Reading
 * goes through readHeader(), after which a derived class picks its own fields with word().
 */
#include "app/sending/ZKPicoCommand.h"

#include "app/sending/ZKPicoByteOrder.h"

#include <algorithm>

ZKPicoCommand ZKPicoCommand::fromData(std::span<const uint8_t> bytes) {
    ZKPicoCommand command;
    command.readHeader(bytes);
    return command;
}

bool ZKPicoCommand::readHeader(std::span<const uint8_t> bytes) {
    // Set before the length check, so that a command read from too few bytes also reports no block
    // instead of one built from its fields.
    m_received = true;
    if (bytes.size() < kHeaderLength) {
        m_tag = 0;
        m_flag = 0;
        m_len = 0;
        m_CDB.reset();
        return false;
    }
    m_tag = ZKPicoByteOrder::readU32(bytes, 0);
    m_flag = bytes[4];
    m_len = bytes[5];
    CDBBlock cdb;
    // Bytes 6 and 7 are reserved and skipped; the block is bytes 8 to 23.
    std::copy_n(bytes.begin() + 8, kCDBLength, cdb.begin());
    m_CDB = cdb;
    return true;
}

// Index 2, for example, reads at offset 16. The index itself is not checked.
uint32_t ZKPicoCommand::word(std::span<const uint8_t> bytes, int index) {
    if (bytes.size() < kHeaderLength) {
        return 0;
    }
    return ZKPicoByteOrder::readU32(bytes, 8 + 4 * static_cast<size_t>(index));
}

// Four words of 4 bytes fill the 16-byte block exactly: (1, 640, 480, 1000) gives 01 00 00 00, 80
// 02 00 00, E0 01 00 00, E8 03 00 00.
ZKPicoCommand::CDBBlock ZKPicoCommand::block(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3) {
    plat::Data bytes;
    for (uint32_t value : {word0, word1, word2, word3}) {
        ZKPicoByteOrder::appendU32(bytes, value);
    }
    CDBBlock cdb{};
    std::copy(bytes.begin(), bytes.end(), cdb.begin());
    return cdb;
}

plat::Data ZKPicoCommand::data() const {
    plat::Data bytes;
    ZKPicoByteOrder::appendU32(bytes, static_cast<uint32_t>(m_tag));
    // Flag and length get one byte each on the wire, so only their low 8 bits are sent.
    bytes.push_back(static_cast<uint8_t>(m_flag));
    bytes.push_back(static_cast<uint8_t>(m_len));
    bytes.push_back(0);
    bytes.push_back(0);
    // A missing block goes out as 16 zero bytes, even when the length field is 0. This keeps the
    // payload at offset 24.
    const auto cdb = CDB().value_or(CDBBlock{});
    bytes.insert(bytes.end(), cdb.begin(), cdb.end());
    const auto body = payload();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::string ZKPicoCommand::tagName(int64_t tag) {
    switch (tag) {
        case 1:
            return "PICO_STATUS_CMD";
        case 2:
            return "PICO_PIC_FORMAT_CMD";
        case 3:
            return "PICO_HBSC_CMD";
        case 4:
            return "PICO_HEARTBEAT";
        case 5:
            return "PICO_QUERY_INFO";
        case 6:
            return "PICO_REQUEST";
        case 7:
            return "PICO_NOTIFICATION";
        case 8:
            return "PICO_AV_STREAM_CMD";
        case 9:
            return "PICO_SET_DATA";
        case 64:
            return "PICO_VENDOR_CMD";
        default:
            return {};
    }
}

std::string ZKPicoCommand::description() const {
    return "<" + className() + "> tag: " + tagName(m_tag) + " (" + std::to_string(m_tag) +
           "), len: " + std::to_string(m_len) + ", flag: " + std::to_string(m_flag) + fieldsDescription();
}
