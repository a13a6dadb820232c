/*
 * Matches the received bytes against the front read to tell when it is complete, cuts its bytes
 * off, and sizes the next receive; only wanted() copes with no read queued.
 */
#include "platform/net/ReadQueue.h"

#include <algorithm>

namespace plat::net::detail {

std::optional<size_t> ReadQueue::completes() const {
    const ReadOp& op = m_reads.front();
    if (op.delimiter.empty()) {
        return m_pending.size() >= op.length ? std::optional<size_t>(op.length) : std::nullopt;
    }
    // A delimiter must end within maxLength: with maxLength 10 and a 2-byte delimiter, the last
    // match starts at offset 8 and completes 10 bytes.
    auto end = m_pending.begin() + static_cast<std::ptrdiff_t>(std::min(m_pending.size(), op.maxLength));
    auto found = std::search(m_pending.begin(), end, op.delimiter.begin(), op.delimiter.end());
    if (found == end) {
        return std::nullopt;
    }
    return static_cast<size_t>(found - m_pending.begin()) + op.delimiter.size();
}

bool ReadQueue::maxedOut() const {
    const ReadOp& op = m_reads.front();
    // Looks at the size alone, so ask completes() first.
    return !op.delimiter.empty() && m_pending.size() >= op.maxLength;
}

Data ReadQueue::take(size_t count) {
    auto split = m_pending.begin() + static_cast<std::ptrdiff_t>(count);
    Data data(m_pending.begin(), split);
    m_pending.erase(m_pending.begin(), split);
    m_reads.pop_front();
    return data;
}

size_t ReadQueue::wanted() const {
    size_t wanted = kReadAhead;
    if (!m_reads.empty()) {
        const ReadOp& op = m_reads.front();
        wanted = std::max(wanted, op.delimiter.empty() ? op.length : op.maxLength);
    }
    return m_pending.size() >= wanted ? 0 : std::min(kChunk, wanted - m_pending.size());
}

}  // namespace plat::net::detail
