#pragma once
// The cache of sprite frames by name. No instance exists yet.

namespace lumo2d {

class SpriteFrameCache {
public:
    static void destroyInstance() {}
};

}  // namespace lumo2d
