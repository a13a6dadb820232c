#pragma once
// The process-wide table of frame animations by name, through which sprites look animations up.
// Nothing in the system adds one, so the cache stays empty; tests may put one in.

#include "engine/2d/Animation.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"

#include <string>

namespace lumo2d {

class AnimationCache : public Ref {
public:
    // Made empty on first use; never autoreleased.
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override = default;

    // Null when no animation has the name.
    Animation* getAnimation(const std::string& name) const { return m_animations.at(name); }

    // Retains the animation; replaces one of the same name.
    void addAnimationForTesting(Animation* animation, const std::string& name) { m_animations.insert(name, animation); }

private:
    AnimationCache() = default;

    Map<std::string, Animation*> m_animations;
};

}  // namespace lumo2d
