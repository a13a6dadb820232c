/*
 * Provides one process-wide loader, made on first use, whose single call passes a plist and an
 * image path to the engine's shared SpriteFrameCache.
 */
#include "engine/studio/armature/SpriteFrameLoader.h"

#include "engine/2d/SpriteFrameCache.h"

namespace lumostudio {

SpriteFrameLoader* SpriteFrameLoader::getInstance() {
    static SpriteFrameLoader loader;
    return &loader;
}

void SpriteFrameLoader::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath) {
    lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
}

}  // namespace lumostudio
