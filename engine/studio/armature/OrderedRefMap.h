#pragma once
// A map from names to Ref pointers that keeps the order of insertion and owns one reference to each
// value. Inserting under a name already present releases the old value and appends the new one at
// the end. Lookups walk the entries: the maps of armature records hold tens of entries.

#include "engine/base/Ref.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumostudio {

template <class V>
class OrderedRefMap {
    static_assert(std::is_pointer_v<V> && std::is_convertible_v<V, lumo2d::Ref*>,
                  "OrderedRefMap holds pointers to Ref types");

public:
    using Entry = std::pair<std::string, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedRefMap() = default;
    OrderedRefMap(const OrderedRefMap&) = delete;
    OrderedRefMap& operator=(const OrderedRefMap&) = delete;
    ~OrderedRefMap() { clear(); }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // The value under key, or null.
    V at(const std::string& key) const {
        for (const Entry& entry : m_entries) {
            if (entry.first == key) {
                return entry.second;
            }
        }
        return nullptr;
    }

    void insert(const std::string& key, V object) {
        object->retain();
        erase(key);
        m_entries.emplace_back(key, object);
    }

    // The value leaves the map before it is released.
    size_t erase(const std::string& key) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == key) {
                V object = it->second;
                m_entries.erase(it);
                object->release();
                return 1;
            }
        }
        return 0;
    }

    void clear() {
        std::vector<Entry> old;
        old.swap(m_entries);
        for (Entry& entry : old) {
            entry.second->release();
        }
    }

private:
    std::vector<Entry> m_entries;
};

}  // namespace lumostudio
