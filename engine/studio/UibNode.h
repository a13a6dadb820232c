#pragma once
// One 16-byte node record of a binary UI file, read in place from the loader's body. A node is an
// object, an array, a member described by its object's description, or an array element without a
// description whose count byte holds its type. Every value is text in the loader's string pool;
// the returned strings stay valid while the loader is bound. Records sit at any offset, so every
// field is copied out byte by byte, little-endian.

#include <cstdint>

namespace lumostudio {

class UibLoader;

class UibNode {
public:
    // The value types the readers compare against.
    static constexpr int kNull = 0;
    static constexpr int kFalse = 1;
    static constexpr int kTrue = 2;
    static constexpr int kObject = 3;
    static constexpr int kArray = 4;
    static constexpr int kString = 5;
    static constexpr int kNumber = 6;

    static constexpr unsigned kSize = 16;

    int getType(const UibLoader* loader) const;
    const char* getName(const UibLoader* loader) const;
    // A string whose text is "null" reads as the empty text.
    const char* getValue(const UibLoader* loader) const;
    // 0 for an element without a description: its count byte is its type, not a count.
    uint8_t getChildNum() const;
    // The first of getChildNum() records that follow one another; null when there are none.
    const UibNode* getChildArray(const UibLoader* loader) const;

private:
    friend class UibLoader;

    int16_t objectIndex() const;
    int16_t attributeIndex() const;
    uint8_t countByte() const;
    uint32_t valueOffset() const;
    uint32_t lastField() const;  // first child's offset, or an undescribed element's name
    bool isUndescribedValue() const { return objectIndex() < 0 && attributeIndex() >= 0; }
    int booleanType(const UibLoader* loader) const;

    unsigned char m_record[kSize];
};

static_assert(sizeof(UibNode) == UibNode::kSize && alignof(UibNode) == 1);

}  // namespace lumostudio
