/*
 * Holds one list of cached entries per kind as a function-local static, built on its first call
 * and shared by later callers, and searches or empties such a list by a plain walk over its
 * entries.
 */
#include "game3d/core/CacheLists.h"

namespace Hollo3D {

CacheVector& GeomCache() {
    static CacheVector list;
    return list;
}

CacheVector& ModelCache() {
    static CacheVector list;
    return list;
}

CacheVector& TextureCache() {
    static CacheVector list;
    return list;
}

CCache* FindCache(const CacheVector& list, const std::string& name) {
    for (CCache* entry : list) {
        if (entry->m_strName == name) {
            return entry;
        }
    }
    return nullptr;
}

int ReleaseCacheVector(CacheVector& list, bool unreferencedOnly) {
    int deleted = 0;
    // Backwards, so that erasing entry i moves only entries already visited; an empty list skips
    // the loop.
    for (size_t i = list.size(); i-- > 0;) {
        if (unreferencedOnly && list[i]->m_nRefCount > 0) {
            continue;
        }
        delete list[i];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        ++deleted;
    }
    return deleted;
}

int ReleaseCaches(bool unreferencedOnly) {
    return ReleaseCacheVector(GeomCache(), unreferencedOnly) + ReleaseCacheVector(ModelCache(), unreferencedOnly) +
           ReleaseCacheVector(TextureCache(), unreferencedOnly);
}

}  // namespace Hollo3D
