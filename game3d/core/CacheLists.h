#pragma once
// The engine's three cache lists (geometries, models, textures), the name search over a list and
// the release that deletes what nobody holds. Each list holds its entries: an entry leaves a list
// only by being deleted through ReleaseCacheVector.

#include "game3d/core/CCache.h"

#include <string>
#include <vector>

namespace Hollo3D {

using CacheVector = std::vector<CCache*>;

CacheVector& GeomCache();
CacheVector& ModelCache();
CacheVector& TextureCache();

// The first entry whose name is exactly `name`, or null.
CCache* FindCache(const CacheVector& list, const std::string& name);
// From the last entry to the first, deletes and erases every entry (with unreferencedOnly, every
// entry nobody holds). Returns the number deleted.
int ReleaseCacheVector(CacheVector& list, bool unreferencedOnly);
// ReleaseCacheVector over the geometry, model and texture lists, in that order; the sum.
int ReleaseCaches(bool unreferencedOnly);

}  // namespace Hollo3D
