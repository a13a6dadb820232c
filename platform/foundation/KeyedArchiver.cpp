/*
 * Turns an object into a JSON tree and then into bytes. Each object gets a coder of its own, which
 * it fills through the encode calls; encodeObject starts the same process for a held object and
 * nests the result.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/DataValue.h"

namespace plat {

Data KeyedArchiver::archivedDataWithRootObject(const Archivable& root) {
    std::string text = writeJson(encodeNode(root));
    return Data(text.begin(), text.end());
}

// Recurses through encodeObject, so the objects must not hold each other in a cycle. An object
// held twice is written twice.
Value KeyedArchiver::encodeNode(const Archivable& object) {
    KeyedArchiver coder;
    coder.m_node[kClassMember] = object.archiveClassName();
    object.encodeWithCoder(coder);
    // A member of a local is not moved by itself; without std::move the whole subtree would be
    // copied.
    return std::move(coder.m_node);
}

void KeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& forKey) {
    // An empty string is still written, which keeps it distinct from an absent one.
    if (value) {
        m_node[forKey] = *value;
    }
}

void KeyedArchiver::encodeInteger(int64_t value, const std::string& forKey) {
    m_node[forKey] = static_cast<Json::Int64>(value);
}

void KeyedArchiver::encodeDouble(double value, const std::string& forKey) {
    m_node[forKey] = value;
}

void KeyedArchiver::encodeBool(bool value, const std::string& forKey) {
    m_node[forKey] = value;
}

void KeyedArchiver::encodeData(const std::optional<Data>& value, const std::string& forKey) {
    if (value) {
        m_node[forKey] = dataValue(*value);
    }
}

void KeyedArchiver::encodeStringDictionary(const std::optional<std::map<std::string, std::string>>& value,
                                           const std::string& forKey) {
    if (!value) {
        return;
    }
    Value entries(Json::objectValue);
    for (const auto& [k, v] : *value) {
        entries[k] = v;
    }
    // The extra layer, as in {"$dict": {"a": "b"}}, keeps the dictionary's own keys apart from
    // markers such as "$class".
    Value wrapped(Json::objectValue);
    wrapped[kDictionaryMember] = std::move(entries);
    m_node[forKey] = std::move(wrapped);
}

void KeyedArchiver::encodeObject(const Archivable* value, const std::string& forKey) {
    if (value) {
        m_node[forKey] = encodeNode(*value);
    }
}

}  // namespace plat
