#include "engine/studio/armature/ArmatureAnimation.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/AnimationData.h"

namespace lumostudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    return lumo2d::autoreleasedIfInit(new ArmatureAnimation(),
                                      [armature](ArmatureAnimation* a) { return a->init(armature); });
}

ArmatureAnimation::~ArmatureAnimation() {
    if (m_animationData != nullptr) {
        m_animationData->release();
    }
}

bool ArmatureAnimation::init(Armature* armature) {
    m_armature = armature;
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    if (data == m_animationData) {
        return;
    }
    if (data != nullptr) {
        data->retain();
    }
    if (m_animationData != nullptr) {
        m_animationData->release();
    }
    m_animationData = data;
}

void ArmatureAnimation::play(const std::string& /*animationName*/, int /*durationTo*/, int /*loop*/) {}

void ArmatureAnimation::frameEvent(Bone* /*bone*/, const std::string& /*frameEventName*/, int /*originFrameIndex*/,
                                   int /*currentFrameIndex*/) {}

}  // namespace lumostudio
