/*
 * Packs values into a growing byte vector bit by bit and unpacks them through a separate read
 * cursor. The typed Write overloads go through writeBits and the typed Reads through readValue and
 * readBits, while byte runs are copied in bulk when their cursor stands on a byte boundary.
 * m_bitsUsed is the end of the written bits and m_readOffset the next bit to read; reads check the
 * unread count before moving, so the second never passes the first.
 */
#include "platform/peer/BitStream.h"

#include <cstring>

namespace plat::peer {

BitStream::BitStream(const uint8_t* data, size_t length) : m_data(data, data + length), m_bitsUsed(length * 8) {}

void BitStream::writeBits(uint64_t value, unsigned count) {
    // The highest of the `count` bits goes first, which gives big-endian order. Writing true to an
    // empty stream leaves 0x80; uint8_t 0xFF after it leaves 0xFF 0x80, 9 bits used.
    for (unsigned i = count; i-- > 0;) {
        if (m_bitsUsed % 8 == 0) {
            m_data.push_back(0);
        }
        if ((value >> i) & 1) {
            m_data.back() |= static_cast<uint8_t>(0x80 >> (m_bitsUsed % 8));
        }
        ++m_bitsUsed;
    }
}

bool BitStream::readBits(uint64_t& value, unsigned count) {
    if (GetNumberOfUnreadBits() < count) {
        return false;
    }
    value = 0;
    for (unsigned i = 0; i < count; ++i, ++m_readOffset) {
        value = (value << 1) | ((m_data[m_readOffset / 8] >> (7 - m_readOffset % 8)) & 1);
    }
    return true;
}

void BitStream::Write(uint8_t value) {
    writeBits(value, 8);
}
void BitStream::Write(uint16_t value) {
    writeBits(value, 16);
}
void BitStream::Write(int16_t value) {
    writeBits(static_cast<uint16_t>(value), 16);
}
void BitStream::Write(uint32_t value) {
    writeBits(value, 32);
}
void BitStream::Write(bool bit) {
    writeBits(bit ? 1 : 0, 1);
}

void BitStream::Write(const char* bytes, size_t length) {
    if (m_bitsUsed % 8 == 0) {
        m_data.insert(m_data.end(), bytes, bytes + length);
        m_bitsUsed += length * 8;
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        writeBits(static_cast<uint8_t>(bytes[i]), 8);
    }
}

template <typename T>
bool BitStream::readValue(T& out, unsigned count) {
    uint64_t bits = 0;
    if (!readBits(bits, count)) {
        return false;
    }
    // The narrowing restores the sign of an int16_t: 0xFFFF comes back as -1.
    out = static_cast<T>(bits);
    return true;
}

bool BitStream::Read(uint8_t& value) {
    return readValue(value, 8);
}
bool BitStream::Read(uint16_t& value) {
    return readValue(value, 16);
}
bool BitStream::Read(int16_t& value) {
    return readValue(value, 16);
}
bool BitStream::Read(uint32_t& value) {
    return readValue(value, 32);
}
bool BitStream::Read(bool& bit) {
    return readValue(bit, 1);
}

bool BitStream::Read(char* bytes, size_t length) {
    // Dividing the unread bits, not multiplying `length`, keeps a huge length from overflowing.
    if (GetNumberOfUnreadBits() / 8 < length) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    if (m_readOffset % 8 == 0) {
        std::memcpy(bytes, m_data.data() + m_readOffset / 8, length);
        m_readOffset += length * 8;
        return true;
    }
    for (size_t i = 0; i < length; ++i) {
        uint64_t bits = 0;
        // Cannot fail: the check above covers all `length` bytes.
        readBits(bits, 8);
        bytes[i] = static_cast<char>(bits);
    }
    return true;
}

bool BitStream::IgnoreBytes(size_t count) {
    if (GetNumberOfUnreadBits() / 8 < count) {
        return false;
    }
    m_readOffset += count * 8;
    return true;
}

}  // namespace plat::peer
