#pragma once
// A hash map from keys to Ref pointers that owns one reference to each value: inserting retains,
// erasing, clearing and destruction release, a copy retains every value again. The maximum load
// factor is 1.0; iteration follows the hash order, not the order of insertion.

#include "engine/base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumo2d {

template <class K, class V>
class Map {
    static_assert(std::is_pointer_v<V> && std::is_convertible_v<V, Ref*>, "Map holds pointers to Ref types");

public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() { m_data.max_load_factor(1.0f); }
    Map(const Map& other) : m_data(other.m_data) { retainAll(); }
    Map(Map&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data.clear(); }
    ~Map() { clear(); }

    Map& operator=(const Map& other) {
        if (this != &other) {
            clear();
            m_data = other.m_data;
            retainAll();
        }
        return *this;
    }

    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            clear();
            m_data = std::move(other.m_data);
            other.m_data.clear();
        }
        return *this;
    }

    size_t size() const { return m_data.size(); }
    void reserve(size_t capacity) { m_data.reserve(capacity); }
    bool empty() const { return m_data.empty(); }

    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }
    iterator find(const K& key) { return m_data.find(key); }
    const_iterator find(const K& key) const { return m_data.find(key); }

    // The value under key, or null.
    V at(const K& key) const {
        auto it = m_data.find(key);
        return it == m_data.end() ? nullptr : it->second;
    }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(m_data.size());
        for (const auto& entry : m_data) {
            result.push_back(entry.first);
        }
        return result;
    }

    // Replaces what was stored under key, releasing it.
    void insert(const K& key, V object) {
        object->retain();
        erase(key);
        m_data.emplace(key, object);
    }

    // The value leaves the map before it is released, so its destructor sees the map without it.
    size_t erase(const K& key) {
        auto it = m_data.find(key);
        if (it == m_data.end()) {
            return 0;
        }
        erase(it);
        return 1;
    }

    iterator erase(const_iterator position) {
        V object = position->second;
        auto next = m_data.erase(position);
        object->release();
        return next;
    }

    void clear() {
        RefMap old;
        old.max_load_factor(1.0f);
        old.swap(m_data);
        for (auto& entry : old) {
            entry.second->release();
        }
    }

private:
    void retainAll() {
        for (auto& entry : m_data) {
            entry.second->retain();
        }
    }

    RefMap m_data;
};

}  // namespace lumo2d
