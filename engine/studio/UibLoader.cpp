/*
 * Checks a binary UI file once when it is loaded, so that later lookups can be plain pointer
 * arithmetic without bounds tests. loadBuffer finds or inflates the body, findAreas cuts it into
 * four areas and checkNodes walks the tree, calling checkNode on each record. They work on a local
 * Layout, and members are written only after all checks pass, so a loader whose load failed can
 * try another buffer. Stored offsets count from their own area: strings from the pool, child runs
 * from the node area, attribute runs from the attribute area.
 */
#include "engine/studio/UibLoader.h"

#include "engine/base/ZipUtils.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace lumostudio {

namespace {

// Header fields.
constexpr size_t kUibInflatedLengthField = 64;
// Zero means that the body is stored uncompressed.
constexpr size_t kUibCompressedLengthField = 68;
// These three fields hold area starts counted from the start of the body, not of the file.
constexpr size_t kUibAttributeAreaField = 76;
constexpr size_t kUibNodeAreaField = 80;
constexpr size_t kUibPoolField = 84;

// Record sizes and fields.
constexpr uint64_t kUibDescriptionSize = 12;
constexpr size_t kUibDescriptionNameField = 4;
// Byte offset, within the attribute area, of the first attribute record of this description.
constexpr size_t kUibDescriptionRunField = 8;
constexpr uint64_t kUibAttributeSize = 8;
constexpr size_t kUibAttributeNameField = 4;

}  // namespace

// Frees the inflated body if there is one; the header, and a body stored uncompressed, belong to
// the caller.
UibLoader::~UibLoader() = default;

// Reads byte by byte, so neither the machine's byte order nor the alignment of the address
// matters. Each byte is widened before the shift, because a high byte of 0x80 or more would
// overflow a signed int. The bytes 10 27 00 00 in hex give 10000.
uint32_t UibLoader::readU32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Going through 16 unsigned bits keeps the sign: FF FF in hex gives -1. Nodes use a negative index
// to mean that there is none.
int16_t UibLoader::readI16(const unsigned char* bytes) {
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

bool UibLoader::loadBuffer(const unsigned char* buffer, size_t length) {
    if (m_body != nullptr) {
        return true;
    }
    // Must come before the header fields are read, and keeps the unsigned subtraction of
    // kHeaderSize below from wrapping round.
    if (buffer == nullptr || length < kHeaderSize) {
        return false;
    }
    Layout layout;
    std::unique_ptr<unsigned char[]> inflated;
    const uint32_t compressedLength = readU32(buffer + kUibCompressedLengthField);
    if (compressedLength == 0) {
        layout.body = buffer + kHeaderSize;
        layout.bodyLength = length - kHeaderSize;
    } else {
        const uint32_t inflatedLength = readU32(buffer + kUibInflatedLengthField);
        // A file of 1088 bytes leaves 1000 after the header, so a compressed length of 1000 passes
        // and 1001 fails. The upper limit bounds the allocation, whose size comes from the header
        // alone.
        if (compressedLength > length - kHeaderSize || inflatedLength == 0 || inflatedLength > kMaxInflatedLength) {
            return false;
        }
        inflated.reset(new (std::nothrow) unsigned char[inflatedLength]);
        if (!inflated) {
            return false;
        }
        if (!lumo2d::ZipUtils::inflateExactly(buffer + kHeaderSize, compressedLength, inflated.get(), inflatedLength)) {
            return false;
        }
        layout.body = inflated.get();
        layout.bodyLength = inflatedLength;
    }
    // The order matters: checkNodes relies on the area lengths that findAreas fills in.
    if (!findAreas(buffer, layout) || !checkNodes(layout)) {
        return false;
    }
    // Nothing can fail from here on. Moving the unique_ptr passes on ownership without moving the
    // bytes, so layout.body stays valid.
    m_header = buffer;
    m_inflatedBody = std::move(inflated);
    m_body = layout.body;
    m_objectTable = m_body;
    m_layout = layout;
    // nodeAt uses m_body and m_layout, so both must be set first.
    m_rootNode = nodeAt(0);
    return true;
}

// Each area runs from its start to the next start above it, or to the end of the body; the
// descriptions start the body. The pool must end in a NUL, and the node area hold the root.
bool UibLoader::findAreas(const unsigned char* header, Layout& layout) {
    layout.attributeOffset = readU32(header + kUibAttributeAreaField);
    layout.nodeOffset = readU32(header + kUibNodeAreaField);
    layout.poolOffset = readU32(header + kUibPoolField);
    const std::array<uint64_t, 4> starts{0, layout.attributeOffset, layout.nodeOffset, layout.poolOffset};
    for (uint64_t start : starts) {
        if (start > layout.bodyLength) {
            return false;
        }
    }
    // Compares start values only, so the areas may lie in any order. In a body of 1000 bytes with
    // starts 0, 120, 200 and 600 the lengths are 120, 80, 400 and 400. A start equal to the body's
    // length gives an empty area.
    auto lengthFrom = [&](uint64_t start) {
        uint64_t end = layout.bodyLength;
        for (uint64_t other : starts) {
            if (other > start) {
                end = std::min(end, other);
            }
        }
        return end - start;
    };
    layout.descriptionLength = lengthFrom(0);
    layout.attributeLength = lengthFrom(layout.attributeOffset);
    layout.nodeLength = lengthFrom(layout.nodeOffset);
    layout.poolLength = lengthFrom(layout.poolOffset);
    // With a NUL as its last byte, a string that starts inside the pool also ends inside it, so
    // checking a string's offset is enough. The length test comes first because an empty pool has
    // no last byte.
    return layout.poolLength > 0 && layout.body[layout.poolOffset + layout.poolLength - 1] == 0 &&
           layout.nodeLength >= UibNode::kSize;
}

// Visits every record reachable from the root once, without recursion.
bool UibLoader::checkNodes(const Layout& layout) {
    const unsigned char* nodes = layout.body + layout.nodeOffset;
    std::vector<bool> reached(layout.nodeLength, false);  // by offset in the node area
    std::vector<uint64_t> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        // The record is known to fit: findAreas made room for the root, and child runs are
        // measured before their offsets are pushed.
        const auto& node = *reinterpret_cast<const UibNode*>(nodes + pending.back());
        pending.pop_back();
        if (!checkNode(layout, node)) {
            return false;
        }
        const uint64_t count = node.getChildNum();
        if (count == 0) {
            continue;
        }
        const uint64_t first = node.lastField();
        // Computed in 64 bits, since a 32-bit sum could wrap for a large offset and pass the test.
        if (first + count * UibNode::kSize > layout.nodeLength) {
            return false;
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t offset = first + i * UibNode::kSize;
            // Also guarantees that the walk ends, as an offset is queued at most once.
            if (reached[offset]) {
                return false;
            }
            reached[offset] = true;
            pending.push_back(offset);
        }
    }
    return true;
}

bool UibLoader::checkNode(const Layout& layout, const UibNode& node) {
    const auto inPool = [&](uint64_t offset) { return offset < layout.poolLength; };
    if (!inPool(node.valueOffset())) {
        return false;
    }
    const int16_t objectIndex = node.objectIndex();
    const int16_t attributeIndex = node.attributeIndex();
    if (objectIndex < 0) {
        // Without an object, an attribute index makes the last field a name in the pool. Without
        // either index it locates the children, which checkNodes tests.
        return attributeIndex < 0 || inPool(node.lastField());
    }
    // Index 9 needs 10 records of 12 bytes, so a description area of 120 bytes accepts 9 and
    // rejects 10.
    if (uint64_t(objectIndex + 1) * kUibDescriptionSize > layout.descriptionLength) {
        return false;
    }
    const unsigned char* description = layout.body + objectIndex * kUibDescriptionSize;
    if (!inPool(readU32(description + kUibDescriptionNameField))) {
        return false;
    }
    if (attributeIndex < 0) {
        return true;
    }
    // A run at 40 and index 2 give 40 + 2 * 8 = 56, so the area needs at least 64 bytes. Negative
    // indexes must have returned before this, because the product is unsigned.
    const uint64_t attribute = readU32(description + kUibDescriptionRunField) + attributeIndex * kUibAttributeSize;
    if (attribute + kUibAttributeSize > layout.attributeLength) {
        return false;
    }
    return inPool(readU32(layout.body + layout.attributeOffset + attribute + kUibAttributeNameField));
}

const char* UibLoader::stringAt(uint32_t offset) const {
    return reinterpret_cast<const char*>(m_body + m_layout.poolOffset + offset);
}

const char* UibLoader::descriptionName(int16_t objectIndex) const {
    return stringAt(readU32(m_objectTable + objectIndex * kUibDescriptionSize + kUibDescriptionNameField));
}

const char* UibLoader::attributeName(int16_t objectIndex, int16_t attributeIndex) const {
    return stringAt(readU32(attributeRecord(objectIndex, attributeIndex) + kUibAttributeNameField));
}

signed char UibLoader::attributeType(int16_t objectIndex, int16_t attributeIndex) const {
    return static_cast<signed char>(attributeRecord(objectIndex, attributeIndex)[0]);
}

// Repeats the arithmetic of checkNode without its tests, so a change to the record format has to
// be made in both.
const unsigned char* UibLoader::attributeRecord(int16_t objectIndex, int16_t attributeIndex) const {
    const uint64_t run = readU32(m_objectTable + objectIndex * kUibDescriptionSize + kUibDescriptionRunField);
    return m_body + m_layout.attributeOffset + run + attributeIndex * kUibAttributeSize;
}

// Views the record in place without a copy, so a node is valid only as long as the body's bytes.
const UibNode* UibLoader::nodeAt(uint32_t offset) const {
    return reinterpret_cast<const UibNode*>(m_body + m_layout.nodeOffset + offset);
}

}  // namespace lumostudio
