#pragma once
// Binds the bytes of a binary UI file: an 88-byte header, then a body stored as it is or as one
// zlib stream, which the loader inflates into a buffer of its own. The body holds the object
// descriptions, the attribute records, the node records (root first) and the string pool.
//
// loadBuffer checks the whole file before it binds: every area inside the body, the pool ending
// in a NUL, and every node reachable from the root with its indexes, strings and child run inside
// their areas and no record reached twice (so no cycle and no shared run). A file that fails
// binds nothing and loadBuffer answers false. Once bound, a loader keeps its first file.
//
// The caller's buffer is not copied: it must outlive the loader's use. Main thread only.

#include "engine/studio/UibNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumostudio {

class UibLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // A compressed body never inflates to more than this.
    static constexpr uint32_t kMaxInflatedLength = 64u << 20;
    // Readers that recurse through nodes go no deeper than this; the root is at depth 1.
    static constexpr int kMaxDepth = 256;

    UibLoader() = default;
    ~UibLoader();
    UibLoader(const UibLoader&) = delete;
    UibLoader& operator=(const UibLoader&) = delete;

    bool loadBuffer(const unsigned char* buffer, size_t length);
    // Null until a file is bound.
    const UibNode* getRootNode() const { return m_rootNode; }

    // Little-endian fields at any offset.
    static uint32_t readU32(const unsigned char* bytes);
    static int16_t readI16(const unsigned char* bytes);

private:
    friend class UibNode;

    // Offsets and lengths within the body.
    struct Layout {
        const unsigned char* body = nullptr;
        uint64_t bodyLength = 0;
        uint64_t descriptionLength = 0;
        uint64_t attributeOffset = 0;
        uint64_t attributeLength = 0;
        uint64_t nodeOffset = 0;
        uint64_t nodeLength = 0;
        uint64_t poolOffset = 0;
        uint64_t poolLength = 0;
    };

    static bool findAreas(const unsigned char* header, Layout& layout);
    static bool checkNodes(const Layout& layout);
    static bool checkNode(const Layout& layout, const UibNode& node);

    // For nodes that loadBuffer checked.
    const char* stringAt(uint32_t offset) const;
    const char* descriptionName(int16_t objectIndex) const;
    const char* attributeName(int16_t objectIndex, int16_t attributeIndex) const;
    signed char attributeType(int16_t objectIndex, int16_t attributeIndex) const;
    const UibNode* nodeAt(uint32_t offset) const;
    const unsigned char* attributeRecord(int16_t objectIndex, int16_t attributeIndex) const;

    const unsigned char* m_header = nullptr;
    const UibNode* m_rootNode = nullptr;
    const unsigned char* m_objectTable = nullptr;  // the body's start
    const unsigned char* m_body = nullptr;
    std::unique_ptr<unsigned char[]> m_inflatedBody;  // set when the body was compressed
    Layout m_layout;
};

}  // namespace lumostudio
