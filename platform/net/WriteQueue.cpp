#include "platform/net/WriteQueue.h"

#include <algorithm>

namespace plat::net::detail {

Gathered WriteQueue::gather(bool stopAtDrained) const {
    Gathered batch;
    for (const WriteOp& op : m_writes) {
        if (batch.pieces.size() == kGatherWrites) {
            break;
        }
        const size_t skip = batch.pieces.empty() ? m_frontSent : 0;
        batch.pieces.push_back({const_cast<uint8_t*>(op.data->data()) + skip, op.data->size() - skip});  // only read
        batch.held.push_back(op.data);
        if (stopAtDrained && op.drained) {
            break;
        }
    }
    return batch;
}

long WriteQueue::popFront() {
    m_frontSent -= std::min(m_frontSent, m_writes.front().data->size());
    const long tag = m_writes.front().tag;
    m_writes.pop_front();
    m_started = !m_writes.empty();
    return tag;
}

size_t WriteQueue::untaken() const {
    size_t queued = 0;
    for (const WriteOp& op : m_writes) {
        queued += op.data->size();
    }
    return queued - std::min(queued, m_frontSent);
}

void WriteQueue::clear() {
    m_writes.clear();
    m_frontSent = 0;
    m_started = m_sending = false;
}

}  // namespace plat::net::detail
