#include "engine/platform/PropertyListValue.h"

#include "engine/base/Log.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace lumo2d::PropertyListValue {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Sets nothing when the node has no value form (dates, data, uids) or is a container at a depth
// past kMaxDepth (the root is at 1); the latter also sets tooDeep, which refuses the whole list.
bool toValue(plist_t node, Value& out, int depth, bool& tooDeep) {
    const plist_type type = plist_get_node_type(node);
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
                if (item == nullptr) {
                    std::free(key);
                    break;
                }
                Value value;
                if (key != nullptr && toValue(item, value, depth + 1, tooDeep)) {
                    map[key] = std::move(value);
                }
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
    if (bytes.isNull() || bytes.getSize() > std::numeric_limits<uint32_t>::max()) {
        return {};
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<uint32_t>(bytes.getSize()), &root);
    PlistPtr owner(root);
    Value value;
    bool tooDeep = false;
    if (root == nullptr || !toValue(root, value, 1, tooDeep)) {
        return {};
    }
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
    std::string text = xml != nullptr ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}

}  // namespace lumo2d::PropertyListValue
