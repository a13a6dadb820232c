#pragma once
// A command of the projector channel: a 24-byte header (tag, flag, parameter-block length, two
// reserved bytes, the 16-byte parameter block `CDB`) and a payload. Commands are values: data()
// writes the bytes afresh from the current fields each time; fromData() reads received bytes and
// never fails. Bytes shorter than the header leave every field zero and no block.

#include "platform/foundation/Data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class ZKPicoTag : uint32_t {
    PICO_STATUS_CMD = 1,
    PICO_PIC_FORMAT_CMD = 2,
    PICO_HBSC_CMD = 3,
    PICO_HEARTBEAT = 4,
    PICO_QUERY_INFO = 5,
    PICO_REQUEST = 6,
    PICO_NOTIFICATION = 7,
    PICO_AV_STREAM_CMD = 8,
    PICO_SET_DATA = 9,
    PICO_VENDOR_CMD = 64,
};

class ZKPicoCommand {
public:
    static constexpr size_t kHeaderLength = 24;
    static constexpr size_t kCDBLength = 16;
    using CDBBlock = std::array<uint8_t, kCDBLength>;

    // Word 0 of a tag-2 command: what its payload is.
    static constexpr uint32_t kFormatJPEG = 1;
    static constexpr uint32_t kFormatPCM = 5;
    static constexpr uint32_t kFormatMediaData = 6;

    ZKPicoCommand() = default;
    virtual ~ZKPicoCommand() = default;

    // The header of received command bytes.
    static ZKPicoCommand fromData(std::span<const uint8_t> bytes);

    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    bool hasTag(ZKPicoTag tag) const { return m_tag == static_cast<int64_t>(tag); }
    uint64_t flag() const { return m_flag; }
    void setFlag(uint64_t flag) { m_flag = flag; }
    uint16_t len() const { return m_len; }
    void setLen(uint16_t len) { m_len = len; }
    // The parameter block: as received for a command read from bytes, else computed by the
    // class from its fields (the base class keeps what setCDB() gave it).
    std::optional<CDBBlock> CDB() const { return m_received ? m_CDB : builtCDB(); }
    void setCDB(std::optional<CDBBlock> block) { m_CDB = block; }

    // Header and payload, without the frame prefix.
    plat::Data data() const;
    std::string description() const;

    // The diagnostic name of a tag; empty for a tag without one.
    static std::string tagName(int64_t tag);

protected:
    ZKPicoCommand(ZKPicoTag tag, uint16_t len) : m_tag(static_cast<int64_t>(tag)), m_len(len) {}

    virtual std::string className() const { return "ZKPicoCommand"; }
    virtual std::optional<CDBBlock> builtCDB() const { return m_CDB; }
    virtual plat::Data payload() const { return {}; }
    // The class's own fields for description(), starting with a space, or empty.
    virtual std::string fieldsDescription() const { return {}; }

    // Reads tag, flag, len and the block; false (all zero, no block) when the header is incomplete.
    bool readHeader(std::span<const uint8_t> bytes);
    // Word 0 to 3 of the parameter block of received bytes; 0 when the header is incomplete.
    static uint32_t word(std::span<const uint8_t> bytes, int index);
    static CDBBlock block(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3);

private:
    int64_t m_tag = 0;
    uint64_t m_flag = 0;
    uint16_t m_len = 0;
    std::optional<CDBBlock> m_CDB;
    bool m_received = false;
};
