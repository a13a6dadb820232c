/*
 * Turns queued writes into pieces for system calls and counts off what those took, with
 * m_frontSent as the measure of progress that gathering, popping and counting share.
 */
#include "platform/net/WriteQueue.h"

#include <algorithm>

namespace plat::net::detail {

namespace {

// The bytes of `op` from `skip` on, for a send, which only reads them.
::iovec piece(const WriteOp& op, size_t skip) {
    return {const_cast<uint8_t*>(op.data->data()) + skip, op.data->size() - skip};
}

}  // namespace

Gathered WriteQueue::gather(bool stopAtDrained) const {
    Gathered batch;
    for (const WriteOp& op : m_writes) {
        if (batch.pieces.size() == kGatherWrites) {
            break;
        }
        batch.pieces.push_back(piece(op, batch.pieces.empty() ? m_frontSent : 0));
        // The pieces only point into the data, which must outlive a popFront() or clear() during
        // the call.
        batch.held.push_back(op.data);
        if (stopAtDrained && op.drained) {
            break;
        }
    }
    return batch;
}

::iovec WriteQueue::frontRest() const {
    return piece(m_writes.front(), m_frontSent);
}

long WriteQueue::popFront() {
    // With 130 bytes taken and a front write of 100, the next one starts with 30 taken; an
    // unfinished front write leaves 0.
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
