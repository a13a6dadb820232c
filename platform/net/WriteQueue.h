#pragma once
// A connection's one write buffer: the writes issued and not done yet, in order, how much of the
// front one the system has taken, and whether that one has started or a system call of it is on
// its way. Every write leaves through it, whichever thread hands it to the system. Not
// thread-safe: its owner guards it. Internal to platform/net.

#include "platform/foundation/Data.h"

#include <sys/uio.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace plat::net::detail {

struct WriteOp {
    std::shared_ptr<const Data> data;
    double timeout = 0;
    long tag = 0;
    bool drained = false;
};

// Writes handed to the system in one call, held until it has taken them.
struct Gathered {
    std::vector<::iovec> pieces;
    std::vector<std::shared_ptr<const Data>> held;
};

class WriteQueue {
public:
    // Most writes handed to the system in one call.
    static constexpr size_t kGatherWrites = 64;

    void push(WriteOp op) { m_writes.push_back(std::move(op)); }
    bool empty() const { return m_writes.empty(); }
    const WriteOp& front() const { return m_writes.front(); }

    // The front write has started: its time-out runs.
    void start() { m_started = true; }
    bool started() const { return m_started; }
    // A system call or a wait for the front write is on its way.
    bool sending() const { return m_sending; }
    void setSending(bool sending) { m_sending = sending; }

    // The rest of the front write and the writes behind it, for one call; with `stopAtDrained`
    // the run ends with the first drained write.
    Gathered gather(bool stopAtDrained) const;
    // The rest of the front write alone.
    ::iovec frontRest() const;
    void taken(size_t count) { m_frontSent += count; }
    // The system has every byte of the front write.
    bool frontTaken() const { return m_frontSent >= m_writes.front().data->size(); }
    // Takes the finished front write out and gives its tag; the bytes taken beyond it count
    // towards the next, which starts if there is one.
    long popFront();
    // Queued bytes the system has not taken yet.
    size_t untaken() const;
    void clear();

private:
    std::deque<WriteOp> m_writes;
    size_t m_frontSent = 0;
    bool m_started = false;
    bool m_sending = false;
};

}  // namespace plat::net::detail
