#pragma once
// Reads keyed archives made by KeyedArchiver. A missing key, or a value of another kind than the
// one asked for, reads as nothing; so does an object whose class has no registered factory.

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class KeyedUnarchiver {
public:
    using Factory = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver& coder)>;

    // Registers how objects archived under className are made again; a later registration replaces.
    static void registerClass(const std::string& className, Factory factory);

    // The root object; nothing when the bytes are no archive or its class is unknown.
    static std::shared_ptr<Archivable> unarchiveObjectWithData(const Data& bytes);
    template <typename T>
    static std::shared_ptr<T> unarchiveObjectWithData(const Data& bytes) {
        return std::dynamic_pointer_cast<T>(unarchiveObjectWithData(bytes));
    }

    bool containsValueForKey(const std::string& key) const;
    std::optional<std::string> decodeString(const std::string& key) const;
    std::optional<int64_t> decodeInteger(const std::string& key) const;
    std::optional<double> decodeDouble(const std::string& key) const;
    std::optional<bool> decodeBool(const std::string& key) const;
    std::optional<Data> decodeData(const std::string& key) const;
    std::optional<std::map<std::string, std::string>> decodeStringDictionary(const std::string& key) const;
    std::shared_ptr<Archivable> decodeObject(const std::string& key) const;
    template <typename T>
    std::shared_ptr<T> decodeObject(const std::string& key) const {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }

private:
    explicit KeyedUnarchiver(const Value& node) : m_node(node) {}
    static std::shared_ptr<Archivable> decodeNode(const Value& node);
    const Value* field(const std::string& key) const;

    const Value& m_node;
};

}  // namespace plat
