/*
 * Rebuilds objects from a JSON archive. The bytes are parsed into a tree, decodeNode reads the
 * class name stored in a node and looks up the factory registered under it, and that factory
 * receives a coder bound to the node. The factory pulls its fields through the decode methods, and
 * decodeObject leads back into decodeNode for nested objects. Classes must be registered before an
 * archive that names them is read, and the registry is shared by all threads behind one mutex.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/DataValue.h"
#include "platform/foundation/KeyedArchiver.h"

#include <mutex>

namespace plat {

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, KeyedUnarchiver::Factory>& registry() {
    static std::map<std::string, KeyedUnarchiver::Factory> factories;
    return factories;
}

}  // namespace

void KeyedUnarchiver::registerClass(const std::string& className, Factory factory) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[className] = std::move(factory);
}

std::shared_ptr<Archivable> KeyedUnarchiver::unarchiveObjectWithData(const Data& bytes) {
    // The parsed tree lives only until this call returns, and every coder refers into it, so a
    // factory must not keep its coder for later.
    auto root = parseJson(bytes, true);
    return root ? decodeNode(*root) : nullptr;
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeNode(const Value& node) {
    const Value* className = findMember(node, KeyedArchiver::kClassMember);
    if (!className || !className->isString()) {
        return nullptr;
    }
    // The factory is copied under the lock and called after it is released: a factory that decodes
    // a nested object comes back here and would deadlock on the same mutex.
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto found = registry().find(className->asString());
        if (found == registry().end()) {
            return nullptr;
        }
        factory = found->second;
    }
    KeyedUnarchiver coder(node);
    return factory(coder);
}

const Value* KeyedUnarchiver::field(const std::string& key) const {
    // Names starting with '$' are closed to callers, as is the empty name; both read as missing
    // even when the node has such a member.
    if (key.empty() || key.front() == '$') {
        return nullptr;
    }
    return findMember(m_node, key);
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return field(key) != nullptr;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) const {
    const Value* v = field(key);
    return v && v->isString() ? std::optional<std::string>(v->asString()) : std::nullopt;
}

std::optional<int64_t> KeyedUnarchiver::decodeInteger(const std::string& key) const {
    const Value* v = field(key);
    // A whole-valued real passes isInt64, so 3.0 reads as 3 while 3.5 reads as nothing.
    return v && v->isInt64() && !v->isBool() ? std::optional<int64_t>(v->asInt64()) : std::nullopt;
}

std::optional<double> KeyedUnarchiver::decodeDouble(const std::string& key) const {
    const Value* v = field(key);
    return v && v->isNumeric() && !v->isBool() ? std::optional<double>(v->asDouble()) : std::nullopt;
}

std::optional<bool> KeyedUnarchiver::decodeBool(const std::string& key) const {
    const Value* v = field(key);
    return v && v->isBool() ? std::optional<bool>(v->asBool()) : std::nullopt;
}

std::optional<Data> KeyedUnarchiver::decodeData(const std::string& key) const {
    const Value* v = field(key);
    return v ? dataFromValue(*v) : std::nullopt;
}

std::optional<std::map<std::string, std::string>> KeyedUnarchiver::decodeStringDictionary(
    const std::string& key) const {
    const Value* v = field(key);
    const Value* entries = v ? findMember(*v, KeyedArchiver::kDictionaryMember) : nullptr;
    if (!entries || !entries->isObject()) {
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        // One entry that is not a string voids the whole dictionary, so callers never get a
        // partial one.
        if (!it->isString()) {
            return std::nullopt;
        }
        out[it.name()] = it->asString();
    }
    return out;
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeObject(const std::string& key) const {
    const Value* v = field(key);
    return v ? decodeNode(*v) : nullptr;
}

}  // namespace plat
