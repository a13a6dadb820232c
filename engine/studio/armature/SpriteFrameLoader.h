#pragma once
// Hands an armature file's sprite sheet to the engine's shared sprite-frame cache.

#include <string>

namespace lumostudio {

class SpriteFrameLoader {
public:
    static SpriteFrameLoader* getInstance();

    // The image is looked up as named, not beside the plist.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);

private:
    SpriteFrameLoader() = default;
};

}  // namespace lumostudio
