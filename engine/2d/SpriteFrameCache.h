#pragma once
// The process-wide table of sprite frames by name, filled from the texture-atlas property lists that
// packing tools write beside a texture (formats 0 to 3; format 3 adds aliases). A plist is read once
// per name as passed, and counts as read only once it gave frames: one whose texture or frames could
// not be read is tried again next time. The first frame stored under a name stays; later plists
// cannot replace it. Entries of an unknown format or of the wrong shape are skipped. Main thread only.

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <cstddef>
#include <set>
#include <string>

namespace lumo2d {

class Texture2D;

class SpriteFrameCache : public Ref {
public:
    // Made on first use; never autoreleased.
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    // The texture is the metadata's "textureFileName" beside the plist, else the plist's own name
    // with ".png" for its extension.
    void addSpriteFramesWithFile(const std::string& plist);
    // The texture file is looked up as passed, not beside the plist; nothing happens when it cannot load.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    // The frame stored under the name, else the one its alias names; null when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Removes the frames the plist names (their aliases stay) and forgets that it was read.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

private:
    SpriteFrameCache();

    static ValueMap readPlist(const std::string& plist);
    // How many entries of the dictionary the cache now holds under their names.
    size_t addFrames(const ValueMap& dictionary, Texture2D* texture);
    void addFramesOfFile(const std::string& plist, const ValueMap& dictionary, Texture2D* texture);

    Map<std::string, SpriteFrame*> m_spriteFrames;
    ValueMap m_spriteFramesAliases;           // alias -> frame name
    std::set<std::string> m_loadedFileNames;  // plists as their callers named them
};

}  // namespace lumo2d
