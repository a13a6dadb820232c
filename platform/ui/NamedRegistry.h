/*
 * One mutex guards the map for the length of each call. contains() followed by find() is two
 * calls, and the entry may change between them.
 */
#pragma once
// A thread-safe table of things registered by name, for storyboard and nib layouts.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace plat::ui {

template <class T>
class NamedRegistry {
public:
    void add(const std::string& name, T value) {
        std::lock_guard guard(m_lock);
        // A name already registered gets the new value.
        m_entries[name] = std::move(value);
    }
    bool contains(const std::string& name) const {
        std::lock_guard guard(m_lock);
        return m_entries.count(name) != 0;
    }
    std::optional<T> find(const std::string& name) const {
        std::lock_guard guard(m_lock);
        auto found = m_entries.find(name);
        // Copies the value out under the lock, so a later add() or clear() does not replace what
        // the caller holds.
        return found == m_entries.end() ? std::nullopt : std::optional<T>(found->second);
    }
    void clear() {
        std::lock_guard guard(m_lock);
        m_entries.clear();
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, T> m_entries;
};

}  // namespace plat::ui
