/*
 * Allocates an animation over the given frames and leaves its first reference to the autorelease
 * pool.
 */
#include "engine/2d/Animation.h"

namespace lumo2d {

Animation* Animation::create(const Vector<AnimationFrame*>& frames) {
    auto* animation = new Animation(frames);
    animation->autorelease();
    return animation;
}

}  // namespace lumo2d
