/*
 * Finds a living atlas for a key or builds and remembers one. Each lookup first sweeps out entries
 * whose atlas has died.
 */
#include "engine/studio/armature/SheetAtlasCache.h"

#include <iterator>

namespace lumostudio {

std::map<SheetAtlas::Key, std::weak_ptr<SheetAtlas>>& SheetAtlasCache::atlases() {
    static std::map<SheetAtlas::Key, std::weak_ptr<SheetAtlas>> all;
    return all;
}

std::shared_ptr<SheetAtlas> SheetAtlasCache::atlasFor(const SheetAtlas::Key& key, bool mayBuild) {
    auto& all = atlases();
    for (auto it = all.begin(); it != all.end();) {
        it = it->second.expired() ? all.erase(it) : std::next(it);
    }
    if (auto found = all.find(key); found != all.end()) {
        // The sweep has just removed expired entries, so this lock yields an atlas.
        return found->second.lock();
    }
    if (!mayBuild) {
        return nullptr;
    }
    std::shared_ptr<SheetAtlas> atlas = SheetAtlas::build(key);
    // A failed build leaves no entry, so the caller decides whether to ask again.
    if (atlas != nullptr) {
        all[key] = atlas;
    }
    return atlas;
}

}  // namespace lumostudio
