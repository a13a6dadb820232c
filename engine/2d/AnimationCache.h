#pragma once
// The cache of named animations. No instance exists yet.

namespace lumo2d {

class AnimationCache {
public:
    static void destroyInstance() {}
};

}  // namespace lumo2d
