/*
 * Manages one malloc'd block: copying allocates afresh, moving hands over the pointer and leaves
 * the source null with size 0.
 */
#include "engine/base/Data.h"

#include <cstring>
#include <new>
#include <utility>

namespace lumo2d {

Data::Data(const Data& other) {
    copy(other.m_bytes, other.m_size);
}

Data::Data(Data&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

Data& Data::operator=(Data&& other) noexcept {
    // Without the test a self-move would free the block it is about to take.
    if (this != &other) {
        clear();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
    // The old block goes before bytes is read, so bytes must not point into it.
    clear();
    if (size <= 0) {
        return;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(block, bytes, static_cast<size_t>(size));
    m_bytes = block;
    m_size = size;
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
    m_bytes = bytes;
    m_size = size;
}

void Data::clear() {
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
}

}  // namespace lumo2d
