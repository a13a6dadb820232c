#pragma once
// An owned byte block (malloc'd, freed on clear and destruction) in which file contents and decoded
// data travel. Moves without copying; fastSet adopts a malloc'd block. Allocation failure throws
// std::bad_alloc.

#include <cstdint>
#include <cstdlib>

namespace lumo2d {

class Data {
public:
    static const Data Null;

    constexpr Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(Data&& other) noexcept;
    constexpr ~Data() {
        if (m_bytes != nullptr) {
            std::free(m_bytes);
        }
    }

    unsigned char* getBytes() const { return m_bytes; }
    int64_t getSize() const { return m_size; }

    void copy(const unsigned char* bytes, int64_t size);
    void fastSet(unsigned char* bytes, int64_t size);  // only on an empty buffer
    void clear();
    bool isNull() const { return m_bytes == nullptr || m_size == 0; }

private:
    unsigned char* m_bytes = nullptr;
    int64_t m_size = 0;
};

inline constinit const Data Data::Null{};

}  // namespace lumo2d
