#pragma once
// Writes an archivable object and the objects it holds as named fields into JSON bytes. An absent
// optional value or a null object writes nothing, so it reads back as nothing.

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class KeyedArchiver {
public:
    static Data archivedDataWithRootObject(const Archivable& root);

    void encodeString(const std::optional<std::string>& value, const std::string& forKey);
    void encodeInteger(int64_t value, const std::string& forKey);
    void encodeDouble(double value, const std::string& forKey);
    void encodeBool(bool value, const std::string& forKey);
    void encodeData(const std::optional<Data>& value, const std::string& forKey);
    void encodeStringDictionary(const std::optional<std::map<std::string, std::string>>& value,
                                const std::string& forKey);
    void encodeObject(const Archivable* value, const std::string& forKey);
    void encodeObject(const std::shared_ptr<const Archivable>& value, const std::string& forKey) {
        encodeObject(value.get(), forKey);
    }

    // Member names inside an archived object that are not fields.
    static constexpr const char* kClassMember = "$class";
    static constexpr const char* kDictionaryMember = "$dict";

private:
    KeyedArchiver() = default;
    static Value encodeNode(const Archivable& object);

    Value m_node{Json::objectValue};
};

}  // namespace plat
