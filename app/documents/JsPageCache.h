#pragma once
// The web-page proxy's page cache, one per process: pages by the "url" value a page asked for.
// Each proxy server installs a new empty cache when it is made and drops it when it goes; a
// request takes the current cache once (current()), so a dropped cache finds and stores nothing
// and is never used after it is gone. The cache holds at most kMaxBytes of pages and drops the
// oldest stored first. Every call is safe from any thread: the current cache and each cache's
// pages are each one guarded value, never held while fetching.

#include "app/documents/CachedObject.h"
#include "platform/core/Guarded.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class JsPageCache {
public:
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    static std::shared_ptr<JsPageCache> current();
    // Replaces the current cache (and its entries) by a new empty one.
    static void installNew();
    static void drop();

    explicit JsPageCache(size_t maxBytes = kMaxBytes) : m_maxBytes(maxBytes) {}

    std::shared_ptr<CachedObject> objectForKey(const std::string& key) const;
    // Replaces what is stored under the key; the stored entry counts as the newest.
    void setObject(const std::string& key, std::shared_ptr<CachedObject> object);
    // Removes every expired entry.
    void removeExpired();
    size_t count() const;
    size_t byteCount() const;

private:
    struct Entry {
        std::shared_ptr<CachedObject> object;
        uint64_t order;
        size_t bytes;
    };
    struct Pages {
        std::map<std::string, Entry> entries;
        std::map<uint64_t, std::string> byAge;  // oldest first
        uint64_t nextOrder = 0;
        size_t bytes = 0;

        void remove(std::map<std::string, Entry>::iterator found);
    };

    const size_t m_maxBytes;
    plat::Guarded<Pages> m_pages;
};
