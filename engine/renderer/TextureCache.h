#pragma once
// The texture cache. This one holds no textures and runs no loader thread.

#include "engine/base/Ref.h"

#include <string>

namespace lumo2d {

class TextureCache : public Ref {
public:
    TextureCache() = default;
    ~TextureCache() override = default;

    // Stops the loader thread and waits for it.
    void waitForQuit() {}
    void removeAllTextures() {}
    std::string getCachedTextureInfo() const { return std::string(); }
};

}  // namespace lumo2d
