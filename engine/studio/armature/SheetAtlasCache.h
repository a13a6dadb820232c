#pragma once
// The sheet atlases in use, one per set of sheets (at their content versions), so armatures
// drawing from the same sheets draw from the same atlas and still share draw calls. It holds them
// weakly: an atlas lives while an armature uses it. Main (GL) thread only.

#include "engine/studio/armature/SheetAtlas.h"

#include <map>
#include <memory>

namespace lumostudio {

class SheetAtlasCache {
public:
    // The atlas of the key's sheets; built when none is in use and `mayBuild`, else null; null
    // too where the sheets do not fit.
    static std::shared_ptr<SheetAtlas> atlasFor(const SheetAtlas::Key& key, bool mayBuild);

private:
    static std::map<SheetAtlas::Key, std::weak_ptr<SheetAtlas>>& atlases();
};

}  // namespace lumostudio
