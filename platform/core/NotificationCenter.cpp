/*
 * Keeps the registrations in one list under a mutex and delivers each post from a snapshot of it.
 * Block observers and weakly held ones share insert() and the list. post() collects the matching
 * entries under the lock and calls their handlers after releasing it, so a handler may add, remove
 * or post on the same center. Removal takes entries off the list and also flags them, which is how
 * a snapshot already taken learns of it.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace plat {

struct NotificationCenter::Entry {
    uint64_t id;
    std::string name;
    const void* object;
    Handler handler;
    bool weak;
    std::weak_ptr<void> observer;
    const void* observerAddress;
    std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so it stays usable by code that runs during static destruction.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object,
                                                                  Handler handler) {
    return insert(name, object, std::move(handler), {}, nullptr);
}

void NotificationCenter::addObserver(const std::weak_ptr<void>& observer, const std::string& name, const void* object,
                                     Handler handler) {
    // The strong reference keeps the observer alive while its address is recorded; one that is
    // already gone gets no entry.
    if (auto alive = observer.lock()) {
        insert(name, object, std::move(handler), observer, alive.get());
    }
}

NotificationCenter::ObserverToken NotificationCenter::insert(const std::string& name, const void* object,
                                                             Handler handler, std::weak_ptr<void> observer,
                                                             const void* observerAddress) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->object = object;
    entry->handler = std::move(handler);
    // Block observers come with a null address, which is what marks their entry as not weak.
    entry->weak = observerAddress != nullptr;
    entry->observer = std::move(observer);
    entry->observerAddress = observerAddress;
    std::lock_guard lock(m_mutex);
    // Ids start at 1, so a default token, whose id is 0, removes nothing.
    entry->id = m_nextId++;
    m_entries.push_back(entry);
    return ObserverToken{entry->id};
}

void NotificationCenter::remove(const std::function<bool(const Entry&)>& matches) {
    std::vector<std::shared_ptr<Entry>> removed;  // handlers are released outside the lock
    // Declared after `removed`, so it is unlocked first. The predicate runs under this lock and
    // must not call the center.
    std::lock_guard lock(m_mutex);
    // Stable, because list order is the order in which observers are called.
    auto kept = std::stable_partition(m_entries.begin(), m_entries.end(), [&](auto& entry) {
        bool drop = matches(*entry);
        if (drop) {
            entry->removed = true;
        }
        return !drop;
    });
    removed.assign(kept, m_entries.end());
    m_entries.erase(kept, m_entries.end());
}

void NotificationCenter::removeObserver(ObserverToken token) {
    remove([&](const Entry& entry) { return entry.id == token.id; });
}

void NotificationCenter::removeObserver(const void* observer) {
    // Testing `weak` keeps a null observer from matching the block entries, whose address is null.
    remove([&](const Entry& entry) { return entry.weak && entry.observerAddress == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
    remove([&](const Entry& entry) {
        return entry.weak && entry.observerAddress == observer && entry.name == name &&
               (object == nullptr || entry.object == object);
    });
}

void NotificationCenter::post(const std::string& name, const void* object, std::map<std::string, std::any> userInfo) {
    Notification notification{name, object, std::move(userInfo)};
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_entries) {
            if ((entry->name.empty() || entry->name == name) && (entry->object == nullptr || entry->object == object)) {
                matching.push_back(entry);
            }
        }
    }
    bool sawGone = false;
    for (auto& entry : matching) {
        // An earlier handler of this post, or another thread, may have removed the entry since the
        // snapshot.
        if (entry->removed) {
            continue;
        }
        if (!entry->weak) {
            entry->handler(notification);
            continue;
        }
        // The strong reference lasts until the handler returns, so the observer cannot be
        // destroyed during its own call.
        auto observer = entry->observer.lock();
        if (!observer) {
            sawGone = true;
            continue;
        }
        entry->handler(notification);
    }
    if (sawGone) {
        remove([](const Entry& entry) { return entry.weak && entry.observer.expired(); });
    }
}

}  // namespace plat
