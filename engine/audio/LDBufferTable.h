#pragma once
// The sound engine's buffer entries by sound id. Entries live in chunks that never move, so a reader
// on the main thread may keep using an entry while the loader thread grows the table; the fields a
// loader writes are atomics.

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

class LDBufferTable {
public:
    struct _bufferInfo {
        std::atomic<uint32_t> bufferId{0};
        std::atomic<int32_t> bufferState{0};
        void* bufferData = nullptr;  // always null: OpenAL keeps its own copy of the samples
        std::atomic<int32_t> format{0};
        std::atomic<int32_t> sizeInBytes{0};
        std::atomic<int32_t> frequencyInHz{0};
    };

    LDBufferTable(int total, int chunkSize);

    int total() const { return m_total.load(std::memory_order_acquire); }
    // Null outside 0 ..< total().
    _bufferInfo* at(int index) const;
    // Adds entries up to newTotal; false when memory runs out (the table stays as it was).
    bool grow(int newTotal);

private:
    const int m_chunkSize;
    mutable std::shared_mutex m_lock;  // guards m_chunks, not the entries
    std::vector<std::unique_ptr<_bufferInfo[]>> m_chunks;
    std::atomic<int> m_total{0};
};
