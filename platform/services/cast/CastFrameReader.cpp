/*
 * Collects stream bytes in one buffer and cuts complete frames off its front, keeping an
 * unfinished tail for the next call.
 */
#include "platform/services/cast/CastFrameReader.h"

namespace plat::cast {

bool CastFrameReader::append(const uint8_t* bytes, size_t length, std::vector<CastMessage>& messages) {
    if (m_failed) {
        return false;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    size_t at = 0;
    while (m_buffer.size() - at >= 4) {
        const uint8_t* header = m_buffer.data() + at;
        uint32_t size = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
        // Checked before waiting for the body, so an oversized length fails at once; a length of
        // exactly kMaxLength still passes.
        if (size > CastMessage::kMaxLength) {
            m_failed = true;
            break;
        }
        if (m_buffer.size() - at - 4 < size) {
            break;
        }
        auto message = CastMessage::decode(header + 4, size);
        if (!message) {
            m_failed = true;
            break;
        }
        messages.push_back(std::move(*message));
        at += 4 + size;
    }
    // Messages cut before the bad frame stay in the output.
    if (m_failed) {
        m_buffer.clear();
        return false;
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(at));
    return true;
}

}  // namespace plat::cast
