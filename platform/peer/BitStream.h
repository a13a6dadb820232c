#pragma once
// The bytes of one message, written and read in order. Integers wider than a byte go in network
// byte order (big-endian); bytes and byte runs go as they are; a single bit fills the next bit of
// the current byte from its most significant bit down, so a message may end within a byte.
//
// A read past the end fails, returns false and moves nothing. Only the listed types are
// accepted: write 1 as uint8_t(1), not as an int.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::peer {

class BitStream {
public:
    BitStream() = default;
    // A stream to read `length` bytes of `data` from (copied).
    BitStream(const uint8_t* data, size_t length);

    void Write(uint8_t value);
    void Write(uint16_t value);
    void Write(int16_t value);
    void Write(uint32_t value);
    void Write(bool bit);
    void Write(const char* bytes, size_t length);
    template <typename T>
    void Write(T) = delete;

    bool Read(uint8_t& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value);
    bool Read(bool& bit);
    bool Read(char* bytes, size_t length);
    template <typename T>
    bool Read(T&) = delete;
    // Skips `count` bytes; false, moving nothing, when fewer are left.
    bool IgnoreBytes(size_t count);

    const uint8_t* GetData() const { return m_data.data(); }
    size_t GetNumberOfBytesUsed() const { return (m_bitsUsed + 7) / 8; }
    size_t GetNumberOfBitsUsed() const { return m_bitsUsed; }
    size_t GetNumberOfUnreadBits() const { return m_bitsUsed - m_readOffset; }

private:
    void writeBits(uint64_t value, unsigned count);
    bool readBits(uint64_t& value, unsigned count);
    template <typename T>
    bool readValue(T& out, unsigned count);

    std::vector<uint8_t> m_data;
    size_t m_bitsUsed = 0;
    size_t m_readOffset = 0;  // in bits
};

}  // namespace plat::peer
