#pragma once
// A set of objects held weakly, each at most once, told apart by identity. Changes and snapshots
// are made under the set's own lock; members that have gone are dropped on the way.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

template <typename T>
class ZKWeakSet {
public:
    void add(const std::weak_ptr<T>& member) {
        const auto added = member.lock();
        if (!added) {
            return;
        }
        std::lock_guard guard(m_lock);
        std::erase_if(m_members, [](const Entry& entry) { return entry.reference.expired(); });
        if (std::none_of(m_members.begin(), m_members.end(),
                         [&](const Entry& entry) { return entry.identity == added.get(); })) {
            m_members.push_back({member, added.get()});
        }
    }
    // Also works from the member's destructor. Answers whether the set is empty afterwards.
    bool remove(const T* member) {
        std::lock_guard guard(m_lock);
        std::erase_if(m_members,
                      [&](const Entry& entry) { return entry.identity == member || entry.reference.expired(); });
        return m_members.empty();
    }
    std::vector<std::shared_ptr<T>> snapshot() const {
        std::vector<std::shared_ptr<T>> members;
        std::lock_guard guard(m_lock);
        for (const auto& entry : m_members) {
            if (auto member = entry.reference.lock()) {
                members.push_back(std::move(member));
            }
        }
        return members;
    }

private:
    struct Entry {
        std::weak_ptr<T> reference;
        const T* identity;
    };
    mutable std::mutex m_lock;
    std::vector<Entry> m_members;
};
