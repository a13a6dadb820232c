#pragma once
// Cuts a byte stream into Cast messages: a 4-byte big-endian length, then that many bytes of
// record. A length over CastMessage::kMaxLength or a record that does not decode is an error,
// after which the reader yields nothing more.

#include "platform/services/cast/CastMessage.h"

#include <optional>
#include <vector>

namespace plat::cast {

class CastFrameReader {
public:
    // The messages `bytes` completes, in order; false once the stream is malformed.
    bool append(const uint8_t* bytes, size_t length, std::vector<CastMessage>& messages);
    bool failed() const { return m_failed; }
    // Bytes of a message not yet complete.
    size_t pending() const { return m_buffer.size(); }

private:
    Data m_buffer;
    bool m_failed = false;
};

}  // namespace plat::cast
