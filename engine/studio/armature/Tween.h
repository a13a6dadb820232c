#pragma once
// Drives one bone through one movement track: finds the key frames around the current time,
// interpolates the bone's tween data between them with the frame's easing (blending in from the
// current pose first), and at each key frame switches the bone's display, z-order, blend function
// and nested armature's movement and raises its event. Easing 10000 on a key frame holds the
// transform and colour through that frame's segment. Nothing is allocated per update.

#include "engine/studio/armature/FrameData.h"
#include "engine/studio/armature/ProcessBase.h"

namespace lumostudio {

class ArmatureAnimation;
class Bone;
class MovementBoneData;

class Tween : public ProcessBase {
public:
    static constexpr int kHoldEasing = 10000;

    // Autoreleased; bound to the bone, which may be null only for a tween that is never played.
    static Tween* create(Bone* bone);
    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);
    // The track must have at least one frame.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    using ProcessBase::play;
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setMovementBoneData(MovementBoneData* data) { m_movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return m_movementBoneData; }

    void setAnimation(ArmatureAnimation* animation) { m_animation = animation; }
    ArmatureAnimation* getAnimation() const { return m_animation; }

    // Asks the memory for what its update reads and writes in its two frames.
    void prefetchFrames() const;

    void updateHandler() override;

protected:
    // Moves to the segment holding percent of the track and gives the eased progress within it.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // Writes _from + p * _between into target (the tween data when null) and returns it.
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

    MovementBoneData* m_movementBoneData = nullptr;  // borrowed
    FrameData* m_tweenData = nullptr;                // the bone's
    FrameData* m_from = nullptr;                     // owned
    FrameData* m_between = nullptr;                  // owned
    Bone* m_bone = nullptr;
    int m_frameTweenEasing = 0;
    int m_betweenDuration = 0;
    int m_totalDuration = 0;  // frame index at which the current segment starts
    int m_fromIndex = 0;
    int m_toIndex = 0;
    ArmatureAnimation* m_animation = nullptr;  // null while the bone has no armature
    bool m_passLastFrame = false;
};

}  // namespace lumostudio
