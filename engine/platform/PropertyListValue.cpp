/*
 * Converts between property list bytes and engine values, with libplist doing the parsing and the
 * XML writing. read first screens binary input for keys the library cannot survive, then parses it
 * into a node tree and has toValue copy that tree recursively into a Value. toXML goes the other
 * way, building a tree with toNode and printing it. In both directions a single owner at the root
 * frees the tree, and items without a counterpart are dropped from their container.
 */
#include "engine/platform/PropertyListValue.h"

#include "engine/base/Log.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace lumo2d::PropertyListValue {

namespace {

// Frees the root together with its children, so nodes fetched from inside the tree must not be
// freed on their own.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Big-endian unsigned integer of `size` bytes (1 to 8).
uint64_t bigEndianWord(const unsigned char* at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes 01 02 give 1 first, then 1 * 256 + 2 = 258.
        value = (value << 8) | at[i];
    }
    return value;
}

// Whether a binary list has a dictionary key holding a zero byte: the library aborts the program
// when asked for such a key, so the list is refused before it is read. Every offset is checked;
// what does not add up is left to the library, which refuses it.
bool binaryListHasKeyWithZero(const unsigned char* bytes, size_t length) {
    constexpr size_t kTrailer = 32;
    if (length < 8 + kTrailer || std::memcmp(bytes, "bplist00", 8) != 0) {
        return false;
    }
    const unsigned char* trailer = bytes + length - kTrailer;
    const size_t offsetSize = trailer[6], refSize = trailer[7];
    const uint64_t objects = bigEndianWord(trailer + 8, 8), table = bigEndianWord(trailer + 24, 8);
    // The table offset is tested before it is subtracted, so the subtraction cannot wrap. Dividing
    // the room left avoids overflow in objects * offsetSize: with 100 bytes, a table at 50 and
    // 2-byte offsets, 18 bytes remain before the trailer, enough for 9 objects.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table > length - kTrailer ||
        objects > (length - kTrailer - table) / offsetSize) {
        return false;
    }
    const auto objectAt = [&](uint64_t ref) -> const unsigned char* {
        if (ref >= objects) {
            return nullptr;
        }
        // Any ref below the object count has its table entry inside the buffer, thanks to the
        // check above.
        const uint64_t offset = bigEndianWord(bytes + table + ref * offsetSize, offsetSize);
        return offset < length - kTrailer ? bytes + offset : nullptr;
    };
    // The count of a marker's low nibble, or of the integer after it; false past the end.
    const auto countOf = [&](const unsigned char* object, uint64_t& count, const unsigned char*& body) {
        const unsigned char* end = bytes + length;
        count = object[0] & 0x0F;
        body = object + 1;
        // A nibble of 15 means the count did not fit and follows as an integer object of 1, 2, 4
        // or 8 bytes. D3 gives 3 directly; DF 10 14 gives 20, with the body starting three bytes
        // in.
        if (count == 0x0F) {
            if (body >= end || (body[0] & 0xF0) != 0x10 || (body[0] & 0x0F) > 3) {
                return false;
            }
            const size_t size = size_t(1) << (body[0] & 0x0F);
            if (size_t(end - body) < 1 + size) {
                return false;
            }
            count = bigEndianWord(body + 1, size);
            body += 1 + size;
        }
        return true;
    };
    for (uint64_t ref = 0; ref < objects; ++ref) {
        const unsigned char* object = objectAt(ref);
        uint64_t pairs = 0;
        const unsigned char* keys = nullptr;
        // High nibble D marks a dictionary, whose key references come first in the body. Bounding
        // the pairs by division keeps each key reference read below inside the buffer.
        if (object == nullptr || (object[0] & 0xF0) != 0xD0 || !countOf(object, pairs, keys) ||
            pairs > size_t(bytes + length - keys) / refSize) {
            continue;
        }
        for (uint64_t k = 0; k < pairs; ++k) {
            const unsigned char* key = objectAt(bigEndianWord(keys + k * refSize, refSize));
            uint64_t count = 0;
            const unsigned char* text = nullptr;
            const unsigned kind = key != nullptr ? key[0] & 0xF0 : 0;
            // Keys of interest are ASCII strings (5) and UTF-16 strings (6). A reference that led
            // nowhere has kind 0 and is skipped here too.
            if ((kind != 0x50 && kind != 0x60) || !countOf(key, count, text)) {
                continue;
            }
            const uint64_t unit = kind == 0x60 ? 2 : 1;
            // The count comes from the file, so the scan stops at the end of the bytes even when
            // the count claims more.
            const uint64_t available = uint64_t(bytes + length - text) / unit;
            for (uint64_t c = 0; c < std::min(count, available); ++c) {
                // In UTF-16 both bytes must be zero: 00 41 is the letter A, not a zero character.
                if (text[c * unit] == 0 && (unit == 1 || text[c * unit + 1] == 0)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Sets nothing when the node has no value form (dates, data, uids) or is a container at a depth
// past kMaxDepth (the root is at 1); the latter also sets tooDeep, which refuses the whole list.
bool toValue(plist_t node, Value& out, int depth, bool& tooDeep) {
    const plist_type type = plist_get_node_type(node);
    // Bounds the recursion: a container at depth 512 is still read, one at 513 is not. Returning
    // false alone would merely drop that item from its parent, so the flag carries the refusal up
    // to read.
    if ((type == PLIST_DICT || type == PLIST_ARRAY) && depth > kMaxDepth) {
        tooDeep = true;
        return false;
    }
    switch (type) {
        case PLIST_STRING: {
            // By pointer and length: the copying getter aborts on a string holding a zero byte.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            out = Value(text != nullptr ? std::string(text, static_cast<size_t>(length)) : std::string());
            return true;
        }
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            out = Value(flag != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            // Keeps the low 32 bits: 4294967301 becomes 5, and a number with all 64 bits set
            // becomes -1.
            out = Value(static_cast<int>(static_cast<uint32_t>(number)));
            return true;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            out = Value(number);
            return true;
        }
        case PLIST_DICT: {
            ValueMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                // A null item marks the end of the iteration.
                if (item == nullptr) {
                    std::free(key);
                    break;
                }
                Value value;
                if (key != nullptr && toValue(item, value, depth + 1, tooDeep)) {
                    map[key] = std::move(value);
                }
                // The library allocates a copy of the key for each step and leaves it to the
                // caller, as it does the iterator freed after the loop.
                std::free(key);
            }
            std::free(iter);
            out = Value(std::move(map));
            return true;
        }
        case PLIST_ARRAY: {
            ValueVector vector;
            uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) {
                Value value;
                // A skipped element leaves no gap, so later ones move down: a string, a date and a
                // string give a vector of two.
                if (toValue(plist_array_get_item(node, i), value, depth + 1, tooDeep)) {
                    vector.push_back(std::move(value));
                }
            }
            out = Value(vector);
            return true;
        }
        default:
            return false;
    }
}

// Null for the types a list cannot hold.
plist_t toNode(const Value& value) {
    switch (value.getType()) {
        case Value::Type::INTEGER:
            // The sign is extended to 64 bits, so -1 becomes all ones, a pattern that the cut in
            // toValue turns back into -1.
            return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return plist_new_real(value.asDouble());
        case Value::Type::BOOLEAN:
            return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::STRING:
            return plist_new_string(value.asString().c_str());
        case Value::Type::VECTOR: {
            plist_t array = plist_new_array();
            for (const auto& element : value.asValueVector()) {
                if (plist_t item = toNode(element)) {
                    // The array takes ownership of the item, as the dictionary below does of its
                    // items, so freeing the root is enough.
                    plist_array_append_item(array, item);
                }
            }
            return array;
        }
        case Value::Type::MAP: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, element] : value.asValueMap()) {
                if (plist_t item = toNode(element)) {
                    plist_dict_set_item(dict, key.c_str(), item);
                }
            }
            return dict;
        }
        default:
            return nullptr;
    }
}

}  // namespace

Value read(const Data& bytes) {
    // The library takes the length as 32 bits, and a larger size would be cut silently by the cast
    // below.
    if (bytes.isNull() || bytes.getSize() > std::numeric_limits<uint32_t>::max()) {
        return {};
    }
    // Must come before the library sees the bytes, since the abort could not be caught afterwards.
    if (binaryListHasKeyWithZero(bytes.getBytes(), static_cast<size_t>(bytes.getSize()))) {
        log("PropertyListValue::read: a key holds a zero byte; the list is refused");
        return {};
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<uint32_t>(bytes.getSize()), &root);
    // Holds the tree through every return below. When parsing fails the root stays null, which the
    // next test catches.
    PlistPtr owner(root);
    Value value;
    bool tooDeep = false;
    if (root == nullptr || !toValue(root, value, 1, tooDeep)) {
        return {};
    }
    // The conversion can succeed at the root while a deep branch was dropped, so the partial value
    // is thrown away here.
    if (tooDeep) {
        log("PropertyListValue::read: the list nests deeper than %d levels", kMaxDepth);
        return {};
    }
    return value;
}

std::string toXML(const ValueMap& dict) {
    PlistPtr root(toNode(Value(dict)));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    // The text is copied by length before the library's buffer is released with its own function.
    std::string text = xml != nullptr ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}

}  // namespace lumo2d::PropertyListValue
