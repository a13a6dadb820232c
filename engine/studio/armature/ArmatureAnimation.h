#pragma once
// The animation player of one armature. For now it keeps its armature, its animation record and
// the flag that silences frame events; it plays no movement and drops the frame events that tweens
// raise. Main thread only.

#include "engine/studio/armature/ProcessBase.h"

#include <string>

namespace lumostudio {

class AnimationData;
class Armature;
class Bone;

class ArmatureAnimation : public ProcessBase {
public:
    // Autoreleased.
    static ArmatureAnimation* create(Armature* armature);
    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);
    // Keeps a reference to the record.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return m_animationData; }
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    using ProcessBase::play;

    void setIgnoreFrameEvent(bool ignore) { m_ignoreFrameEvent = ignore; }
    bool isIgnoreFrameEvent() const { return m_ignoreFrameEvent; }
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);

private:
    AnimationData* m_animationData = nullptr;
    Armature* m_armature = nullptr;
    bool m_ignoreFrameEvent = false;
};

}  // namespace lumostudio
