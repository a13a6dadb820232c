/*
 * Keeps one process-wide cache object behind a mutex: the getter creates a zero-capacity one
 * whenever the pointer is null, so setting null resets the cache instead of leaving callers
 * without one.
 */
#include "platform/http/URLCache.h"

#include <mutex>

namespace plat::http {

namespace {

std::mutex g_lock;  // guards g_shared
std::shared_ptr<URLCache> g_shared;

}  // namespace

std::shared_ptr<URLCache> URLCache::sharedURLCache() {
    std::lock_guard guard(g_lock);
    if (!g_shared) {
        g_shared = std::make_shared<URLCache>(0, 0);
    }
    return g_shared;
}

void URLCache::setSharedURLCache(std::shared_ptr<URLCache> cache) {
    std::lock_guard guard(g_lock);
    g_shared = std::move(cache);
}

void URLCache::resetForTesting() {
    setSharedURLCache(nullptr);
}

}  // namespace plat::http
