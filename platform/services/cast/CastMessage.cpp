/*
 * Converts a CastMessage to and from protocol-buffer bytes. Encoding appends keys and values to a
 * growing buffer through the put helpers, and frame() sets the length prefix before that record.
 * Decoding walks the bytes with a Reader that checks its reads against the end of the input, so
 * decode() can give up on the first read that fails and return nothing.
 */
#include "platform/services/cast/CastMessage.h"

#include <algorithm>

namespace plat::cast {

namespace {

// Values 3 and 4, the protocol-buffer groups, are left out, so skip() rejects them.
enum WireType : uint8_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last: 300
// becomes 0xAC 0x02, and 0 still takes one byte.
void putVarint(Data& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

// The field number sits above three bits of wire type: field 2 as length-delimited gives 2 * 8 + 2
// = 0x12.
void putKey(Data& out, int field, WireType type) {
    putVarint(out, uint64_t(field) << 3 | type);
}

void putBytes(Data& out, int field, const uint8_t* bytes, size_t length) {
    putKey(out, field, kLengthDelimited);
    putVarint(out, length);
    out.insert(out.end(), bytes, bytes + length);
}

void putString(Data& out, int field, const std::string& text) {
    putBytes(out, field, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : m_at(bytes), m_end(bytes + length) {}

    bool atEnd() const { return m_at == m_end; }

    std::optional<uint64_t> varint() {
        uint64_t value = 0;
        // Ten bytes at most, at shifts 0 to 63; if the tenth still has its top bit set, the varint
        // is rejected.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at == m_end) {
                return std::nullopt;
            }
            uint8_t byte = *m_at++;
            value |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                return value;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> bytes() {
        auto length = varint();
        // The length is compared with what is left before it moves the pointer, so a huge value
        // cannot carry m_at past m_end.
        if (!length || *length > size_t(m_end - m_at)) {
            return std::nullopt;
        }
        std::string text(reinterpret_cast<const char*>(m_at), size_t(*length));
        m_at += *length;
        return text;
    }

    bool skip(uint8_t type) {
        switch (type) {
            case kVarint:
                return varint().has_value();
            case kLengthDelimited:
                return bytes().has_value();
            case kFixed64:
            case kFixed32: {
                size_t size = type == kFixed64 ? 8 : 4;
                if (size > size_t(m_end - m_at)) {
                    return false;
                }
                m_at += size;
                return true;
            }
            default:
                return false;
        }
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

}  // namespace

CastMessage CastMessage::text(std::string source, std::string destination, std::string nameSpace, std::string payload) {
    CastMessage message;
    message.sourceId = std::move(source);
    message.destinationId = std::move(destination);
    message.nameSpace = std::move(nameSpace);
    message.payloadUtf8 = std::move(payload);
    return message;
}

Data CastMessage::encode() const {
    Data out;
    putKey(out, 1, kVarint);
    putVarint(out, uint64_t(protocolVersion));
    putString(out, 2, sourceId);
    putString(out, 3, destinationId);
    putString(out, 4, nameSpace);
    putKey(out, 5, kVarint);
    putVarint(out, uint64_t(payloadType));
    if (payloadType == PayloadType::String) {
        putString(out, 6, payloadUtf8);
    } else {
        putBytes(out, 7, payloadBinary.data(), payloadBinary.size());
    }
    return out;
}

Data CastMessage::frame() const {
    Data record = encode();
    uint32_t length = uint32_t(record.size());
    // A record of 300 bytes gets the prefix 00 00 01 2C; the prefix does not count its own four
    // bytes.
    Data out(4 + record.size());
    out[0] = uint8_t(length >> 24);
    out[1] = uint8_t(length >> 16);
    out[2] = uint8_t(length >> 8);
    out[3] = uint8_t(length);
    std::copy(record.begin(), record.end(), out.begin() + 4);
    return out;
}

std::optional<CastMessage> CastMessage::decode(const uint8_t* bytes, size_t length) {
    CastMessage message;
    Reader reader(bytes, length);
    // The five fields every record carries.
    unsigned seen = 0;
    while (!reader.atEnd()) {
        auto key = reader.varint();
        if (!key) {
            return std::nullopt;
        }
        uint64_t field = *key >> 3;
        uint8_t type = uint8_t(*key & 7);
        bool known = field >= 1 && field <= 7;
        bool varintField = field == 1 || field == 5;
        // A known field with the wrong wire type fails the whole record, while fields outside 1 to
        // 7 are stepped over below.
        if (known && type != (varintField ? kVarint : kLengthDelimited)) {
            return std::nullopt;
        }
        if (!known) {
            if (!reader.skip(type)) {
                return std::nullopt;
            }
            continue;
        }
        // Either branch overwrites what an earlier occurrence of the field stored, so the last one
        // wins.
        if (varintField) {
            auto value = reader.varint();
            if (!value) {
                return std::nullopt;
            }
            if (field == 1) {
                message.protocolVersion = int(*value);
            } else if (*value > 1) {
                return std::nullopt;
            } else {
                message.payloadType = PayloadType(*value);
            }
        } else {
            auto value = reader.bytes();
            if (!value) {
                return std::nullopt;
            }
            switch (field) {
                case 2:
                    message.sourceId = std::move(*value);
                    break;
                case 3:
                    message.destinationId = std::move(*value);
                    break;
                case 4:
                    message.nameSpace = std::move(*value);
                    break;
                case 6:
                    message.payloadUtf8 = std::move(*value);
                    break;
                default:
                    message.payloadBinary.assign(value->begin(), value->end());
                    break;
            }
        }
        seen |= 1u << field;
    }
    // Bits 1 to 5, together 0x3E. Payload fields 6 and 7 are not demanded, so a record without
    // them decodes with an empty payload; empty input fails here with no bits set.
    constexpr unsigned kRequired = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5;
    if ((seen & kRequired) != kRequired) {
        return std::nullopt;
    }
    return message;
}

}  // namespace plat::cast
