#include "app/documents/JsPageCache.h"

#include <utility>
#include <vector>

namespace {

std::mutex& pageCacheSlotLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<JsPageCache>& pageCacheSlot() {
    static std::shared_ptr<JsPageCache> cache;
    return cache;
}

}  // namespace

std::shared_ptr<JsPageCache> JsPageCache::current() {
    std::lock_guard lock(pageCacheSlotLock());
    return pageCacheSlot();
}

void JsPageCache::installNew() {
    auto fresh = std::make_shared<JsPageCache>();
    std::shared_ptr<JsPageCache> old;
    std::lock_guard lock(pageCacheSlotLock());
    old = std::exchange(pageCacheSlot(), std::move(fresh));
}

void JsPageCache::drop() {
    std::shared_ptr<JsPageCache> old;
    std::lock_guard lock(pageCacheSlotLock());
    old = std::exchange(pageCacheSlot(), nullptr);
}

std::shared_ptr<CachedObject> JsPageCache::objectForKey(const std::string& key) const {
    std::lock_guard lock(m_lock);
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.object;
}

void JsPageCache::setObject(const std::string& key, std::shared_ptr<CachedObject> object) {
    if (!object) {
        return;
    }
    size_t bytes = key.size() + (object->data() ? object->data()->size() : 0);
    std::lock_guard lock(m_lock);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        removeLocked(found);
    }
    if (bytes > m_maxBytes) {
        return;
    }
    while (m_bytes + bytes > m_maxBytes && !m_byAge.empty()) {
        removeLocked(m_entries.find(m_byAge.begin()->second));
    }
    uint64_t order = m_nextOrder++;
    m_entries[key] = Entry{std::move(object), order, bytes};
    m_byAge[order] = key;
    m_bytes += bytes;
}

void JsPageCache::removeExpired() {
    std::lock_guard lock(m_lock);
    std::vector<std::string> expired;
    for (const auto& [key, entry] : m_entries) {
        if (entry.object->isExpired()) {
            expired.push_back(key);
        }
    }
    for (const auto& key : expired) {
        removeLocked(m_entries.find(key));
    }
}

size_t JsPageCache::count() const {
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

size_t JsPageCache::byteCount() const {
    std::lock_guard lock(m_lock);
    return m_bytes;
}

void JsPageCache::removeLocked(std::map<std::string, Entry>::iterator found) {
    m_bytes -= found->second.bytes;
    m_byAge.erase(found->second.order);
    m_entries.erase(found);
}
