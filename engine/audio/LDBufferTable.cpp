/*
 * Stores entries in fixed-size chunks and finds one by dividing its id; growing adds chunks
 * without moving existing entries.
 */
#include "engine/audio/LDBufferTable.h"

#include <mutex>
#include <new>

LDBufferTable::LDBufferTable(int total, int chunkSize) : m_chunkSize(chunkSize) {
    grow(total);
}

LDBufferTable::_bufferInfo* LDBufferTable::at(int index) const {
    if (index < 0 || index >= total()) {
        return nullptr;
    }
    std::shared_lock guard(m_lock);
    // With chunks of 32, index 40 is entry 8 of chunk 1.
    return &m_chunks[static_cast<size_t>(index / m_chunkSize)][index % m_chunkSize];
}

bool LDBufferTable::grow(int newTotal) {
    std::unique_lock guard(m_lock);
    // Rounds up: 100 entries in chunks of 32 need 4 chunks, though total() still reports 100.
    const size_t chunks = (static_cast<size_t>(newTotal) + m_chunkSize - 1) / m_chunkSize;
    try {
        std::vector<std::unique_ptr<_bufferInfo[]>> added;
        for (size_t i = m_chunks.size(); i < chunks; ++i) {
            added.push_back(std::make_unique<_bufferInfo[]>(m_chunkSize));
        }
        // Reserving first means the moves below cannot run out of memory halfway.
        m_chunks.reserve(chunks);
        for (auto& chunk : added) {
            m_chunks.push_back(std::move(chunk));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Published after the chunks exist, and never lowered.
    if (newTotal > m_total.load()) {
        m_total.store(newTotal, std::memory_order_release);
    }
    return true;
}
