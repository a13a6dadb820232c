/*
 * Moves the holder count and checks it before each detach and at destruction.
 */
#include "game3d/core/CCache.h"

#include "game3d/core/Check.h"

namespace Hollo3D {

CCache::~CCache() {
    HOLLO_CHECK(0 == m_nRefCount);
}

CCache* CCache::AttachCache() {
    ++m_nRefCount;
    return this;
}

void CCache::AttachTo(CCache*& slot) {
    if (slot != nullptr) {
        // The slot may already hold this entry: its count drops by one and rises again, as
        // detaching deletes nothing.
        slot->DetachCache();
        slot = nullptr;
    }
    slot = AttachCache();
}

void CCache::DetachCache() {
    HOLLO_CHECK(m_nRefCount > 0);
    --m_nRefCount;
}

}  // namespace Hollo3D
