#pragma once
// The named, counted base of every cached resource (geometries, textures, models). Holders attach
// and detach; the count says how many hold the entry, and the cache lists delete an entry only
// once nobody does. Destroying a held entry, or detaching one nobody holds, is a programming error
// and ends the process.

#include <cstdint>
#include <string>

namespace Hollo3D {

class CCache {
public:
    CCache() = default;
    virtual ~CCache();
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // One more holder; returns this entry.
    virtual CCache* AttachCache();
    // Lets go of what the slot holds (when it holds anything), then puts this entry in the slot
    // with one more holder.
    virtual void AttachTo(CCache*& slot);
    // One holder fewer. Never deletes: the cache lists do.
    virtual void DetachCache();

    // AttachTo for a slot of a derived type; the entry must be of that type.
    template <typename T>
    void AttachTo(T*& slot) {
        CCache* held = slot;
        AttachTo(held);
        slot = static_cast<T*>(held);
    }

    int32_t m_nRefCount = 0;
    std::string m_strName;  // the key the cache lists find it by
};

}  // namespace Hollo3D
