#include "engine/studio/armature/ArmatureAnimation.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/RefSlot.h"

namespace lumostudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    return lumo2d::autoreleasedIfInit(new ArmatureAnimation(),
                                      [armature](ArmatureAnimation* a) { return a->init(armature); });
}

ArmatureAnimation::~ArmatureAnimation() {
    storeRetained(m_animationData, static_cast<AnimationData*>(nullptr));
}

bool ArmatureAnimation::init(Armature* armature) {
    m_armature = armature;
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    storeRetained(m_animationData, data);
}

void ArmatureAnimation::play(const std::string& /*animationName*/, int /*durationTo*/, int /*loop*/) {}

void ArmatureAnimation::frameEvent(Bone* /*bone*/, const std::string& /*frameEventName*/, int /*originFrameIndex*/,
                                   int /*currentFrameIndex*/) {}

}  // namespace lumostudio
