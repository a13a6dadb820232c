#pragma once
// One message of the Cast protocol: the seven fields of its protocol-buffer record, encoded and
// decoded by hand. On the wire each message is a 4-byte big-endian length, then the record.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plat::cast {

struct CastMessage {
    enum class PayloadType { String = 0, Binary = 1 };

    static constexpr uint32_t kMaxLength = 64 * 1024;

    int protocolVersion = 0;  // CASTV2_1_0
    std::string sourceId;
    std::string destinationId;
    std::string nameSpace;
    PayloadType payloadType = PayloadType::String;
    std::string payloadUtf8;
    Data payloadBinary;

    static CastMessage text(std::string source, std::string destination, std::string nameSpace, std::string payload);

    // The record alone, and the record behind its length prefix.
    Data encode() const;
    Data frame() const;
    // Nothing for bytes that are not a well-formed record.
    static std::optional<CastMessage> decode(const uint8_t* bytes, size_t length);

    bool operator==(const CastMessage& other) const = default;
};

}  // namespace plat::cast
