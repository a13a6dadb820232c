/*
 * Keeps the process's current page cache in a guarded slot and, in each cache, the pages by key
 * beside their keys by storing order. Storing and expiry each do their work in one visit to the
 * guarded pages, so both maps and the byte total change together. Lookups hand out shared
 * pointers, so an object outlives the removal of its entry.
 */
#include "app/documents/JsPageCache.h"

#include <utility>
#include <vector>

namespace {

plat::Guarded<std::shared_ptr<JsPageCache>>& pageCacheSlot() {
    static plat::Guarded<std::shared_ptr<JsPageCache>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<JsPageCache> JsPageCache::current() {
    return pageCacheSlot().get();
}

void JsPageCache::installNew() {
    // The old cache goes after the slot is let go.
    pageCacheSlot().exchange(std::make_shared<JsPageCache>());
}

void JsPageCache::drop() {
    pageCacheSlot().exchange(nullptr);
}

std::shared_ptr<CachedObject> JsPageCache::objectForKey(const std::string& key) const {
    return m_pages.with([&key](const Pages& pages) -> std::shared_ptr<CachedObject> {
        auto found = pages.entries.find(key);
        return found == pages.entries.end() ? nullptr : found->second.object;
    });
}

void JsPageCache::setObject(const std::string& key, std::shared_ptr<CachedObject> object) {
    if (!object) {
        return;
    }
    // The key counts too, so a remembered failure without bytes still has a size.
    size_t bytes = key.size() + (object->data() ? object->data()->size() : 0);
    m_pages.with([&](Pages& pages) {
        if (auto found = pages.entries.find(key); found != pages.entries.end()) {
            pages.remove(found);
        }
        // A page larger than the whole limit is not stored and pushes out no others, but the key's
        // earlier entry is already gone.
        if (bytes > m_maxBytes) {
            return;
        }
        // With a limit of 100 and pages of 40 and 50 held, a new one of 30 would make 120;
        // removing the older 40 leaves 80.
        while (pages.bytes + bytes > m_maxBytes && !pages.byAge.empty()) {
            pages.remove(pages.entries.find(pages.byAge.begin()->second));
        }
        uint64_t order = pages.nextOrder++;
        pages.entries[key] = Entry{std::move(object), order, bytes};
        pages.byAge[order] = key;
        pages.bytes += bytes;
    });
}

void JsPageCache::removeExpired() {
    m_pages.with([](Pages& pages) {
        // The keys are collected first because remove() erases from the map that this loop walks.
        std::vector<std::string> expired;
        for (const auto& [key, entry] : pages.entries) {
            if (entry.object->isExpired()) {
                expired.push_back(key);
            }
        }
        for (const auto& key : expired) {
            pages.remove(pages.entries.find(key));
        }
    });
}

size_t JsPageCache::count() const {
    return m_pages.with([](const Pages& pages) { return pages.entries.size(); });
}

size_t JsPageCache::byteCount() const {
    return m_pages.with([](const Pages& pages) { return pages.bytes; });
}

// The entry is erased last, since its size and order are read through the iterator.
void JsPageCache::Pages::remove(std::map<std::string, Entry>::iterator found) {
    bytes -= found->second.bytes;
    byAge.erase(found->second.order);
    entries.erase(found);
}
