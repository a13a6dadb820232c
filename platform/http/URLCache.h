#pragma once
// The app's shared URL cache, as the app sets it: a memory and a disk capacity in bytes and the
// disk path (empty: the default place). The HTTP client keeps no response cache, so the cache
// only holds what was asked for; the web views and requests read its capacities from here.

#include <cstdint>
#include <memory>
#include <string>

namespace plat::http {

class URLCache {
public:
    URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::string diskPath = {})
        : m_memoryCapacity(memoryCapacity), m_diskCapacity(diskCapacity), m_diskPath(std::move(diskPath)) {}

    // A cache of no capacity until the app sets one.
    static std::shared_ptr<URLCache> sharedURLCache();
    static void setSharedURLCache(std::shared_ptr<URLCache> cache);
    static void resetForTesting();

    uint64_t memoryCapacity() const { return m_memoryCapacity; }
    uint64_t diskCapacity() const { return m_diskCapacity; }
    const std::string& diskPath() const { return m_diskPath; }

private:
    uint64_t m_memoryCapacity;
    uint64_t m_diskCapacity;
    std::string m_diskPath;
};

}  // namespace plat::http
