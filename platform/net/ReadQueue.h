#pragma once
// A connection's reads: the bytes received and not read yet, and the reads asked for, in order.
// It tells which read the bytes complete and how many more bytes to receive, never more than the
// front read asks for (plus a small read-ahead). Not thread-safe: its owner guards it. Internal
// to platform/net.

#include "platform/foundation/Data.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace plat::net::detail {

struct ReadOp {
    size_t length = 0;  // for a read to a length
    Data delimiter;     // for a read to a delimiter
    size_t maxLength = 0;
    double timeout = 0;
    long tag = 0;
    uint64_t id = 0;  // set when the read starts
};

class ReadQueue {
public:
    // Buffered beyond the current read, to notice a closing peer.
    static constexpr size_t kReadAhead = 64 * 1024;
    // Most one receive asks the system for.
    static constexpr size_t kChunk = 64 * 1024;

    void push(ReadOp op) { m_reads.push_back(std::move(op)); }
    bool empty() const { return m_reads.empty(); }
    ReadOp& front() { return m_reads.front(); }

    // How many buffered bytes complete the front read: nullopt while more must arrive.
    std::optional<size_t> completes() const;
    // The front read's delimiter cannot come within its maximum length any more.
    bool maxedOut() const;
    // The front read's bytes, out of the buffer with the read.
    Data take(size_t count);

    void append(const uint8_t* bytes, size_t count) { m_pending.insert(m_pending.end(), bytes, bytes + count); }
    bool hasBytes() const { return !m_pending.empty(); }
    // The bytes received and not read; the buffer is left empty.
    Data takeBytes() { return std::move(m_pending); }
    // How many bytes the next receive asks for (at most kChunk): 0 once the buffer holds enough.
    size_t wanted() const;

    void clearReads() { m_reads.clear(); }
    void clearBytes() { m_pending.clear(); }

private:
    std::deque<ReadOp> m_reads;
    Data m_pending;
};

}  // namespace plat::net::detail
