/*
 * Plays named movements on an armature by driving one tween per animated bone alongside its own
 * frame clock. play looks up the movement, resolves its timing, starts the clock and rebuilds the
 * tween list; update then advances the clock and those tweens, and delivers queued events last.
 * updateHandler takes a movement from its blend-in phase to playing, looping or completion, and
 * completion starts the next entry of a movement list. The animation data must be set before a
 * movement can be found.
 */
#include "engine/studio/armature/ArmatureAnimation.h"

#include "engine/2d/Autoreleased.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/MovementBoneData.h"
#include "engine/studio/armature/MovementData.h"
#include "engine/studio/armature/RefSlot.h"
#include "engine/studio/armature/Tween.h"

#include <cmath>
#include <stdexcept>

namespace lumostudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    return lumo2d::autoreleasedIfInit(new ArmatureAnimation(),
                                      [armature](ArmatureAnimation* a) { return a->init(armature); });
}

ArmatureAnimation::~ArmatureAnimation() {
    storeRetained(m_animationData, static_cast<AnimationData*>(nullptr));
    storeRetained(m_userObject, static_cast<lumo2d::Ref*>(nullptr));
}

bool ArmatureAnimation::init(Armature* armature) {
    // No reference is taken: the armature owns its player, and a retain back would keep both alive
    // for good.
    m_armature = armature;
    m_tweenList.clear();
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    if (data != m_animationData) {
        storeRetained(m_animationData, data);
    }
}

void ArmatureAnimation::setUserObject(lumo2d::Ref* userObject) {
    storeRetained(m_userObject, userObject);
}

void ArmatureAnimation::setMovementEventCallFunc(lumo2d::Ref* target, SEL_MovementEventCallFunc callFunc) {
    // No reference to the target is taken here, so whoever registers it must clear it before the
    // target goes away.
    m_movementEventTarget = target;
    m_movementEventCallFunc = callFunc;
}

void ArmatureAnimation::setFrameEventCallFunc(lumo2d::Ref* target, SEL_FrameEventCallFunc callFunc) {
    m_frameEventTarget = target;
    m_frameEventCallFunc = callFunc;
}

void ArmatureAnimation::pause() {
    // update steps the listed tweens whatever the state of the player itself, so pausing the
    // player alone would leave the bones moving.
    for (Tween* tween : m_tweenList) {
        tween->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (Tween* tween : m_tweenList) {
        tween->resume();
    }
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* tween : m_tweenList) {
        tween->stop();
    }
    // With the list empty, a later resume has no tweens to wake; a new play is needed to fill it.
    m_tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
    if (speedScale == m_speedScale) {
        return;
    }
    m_speedScale = speedScale;
    // The effective rate is the product of both scales: a movement with scale 0.5 at speed 2 runs
    // at 1. Before the first play, the speed scale stands alone.
    m_processScale = m_movementData != nullptr ? m_movementData->scale * speedScale : speedScale;
    setTweensProcessScale();
}

// Every bone of the armature, whether it has a track or not.
void ArmatureAnimation::setTweensProcessScale() {
    if (m_armature == nullptr) {
        return;
    }
    for (const auto& entry : m_armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setProcessScale(m_processScale);
        // A nested armature has its own player, which would otherwise keep its former rate while
        // the outer one changes speed.
        if (Armature* child = bone->getChildArmature(); child != nullptr && child->getAnimation() != nullptr) {
            child->getAnimation()->setProcessScale(m_processScale);
        }
    }
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
    MovementData* movement = m_animationData != nullptr ? m_animationData->getMovement(animationName) : nullptr;
    if (movement == nullptr) {
        return;  // a name from a scene file may name nothing
    }
    m_movementData = movement;
    m_rawDuration = movement->duration;
    m_movementID = animationName;
    m_processScale = m_speedScale * movement->scale;

    // A durationTo of -1 means the movement's own blend-in length.
    durationTo = durationTo == -1 ? movement->durationTo : durationTo;
    // A tween length of 0 means the movement's raw length: with 30 raw frames and durationTween 0,
    // it plays over 30.
    const int durationTween = movement->durationTween == 0 ? m_rawDuration : movement->durationTween;
    const int tweenEasing = movement->tweenEasing;
    // A negative loop takes the movement's own flag, and other values are reduced to 0 or 1, so 5
    // becomes 1.
    loop = loop < 0 ? (movement->loop ? 1 : 0) : (loop != 0 ? 1 : 0);

    // A direct play ends a running movement list; updateMovementList sets the flag again after its
    // own calls.
    m_onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    if (m_rawDuration == 0) {
        m_loopType = kSingleFrame;
    } else {
        // A movement starts in a blending state, which leads from the current pose to its first
        // frame over durationTo; updateHandler then switches to the playing state and uses
        // m_durationTween.
        m_loopType = loop != 0 ? kLoopBlending : kPlayOnceBlending;
        m_durationTween = durationTween;
    }

    m_tweenList.clear();
    if (m_armature == nullptr) {
        return;
    }
    // Each bone of the armature is visited, not just those with a track, because the others have
    // to be reset below.
    for (const auto& entry : m_armature->getBoneDic()) {
        Bone* bone = entry.second;
        MovementBoneData* track = movement->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (track != nullptr && !track->frames.empty()) {
            m_tweenList.pushBack(tween);
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(m_processScale);
            if (Armature* child = bone->getChildArmature(); child != nullptr && child->getAnimation() != nullptr) {
                child->getAnimation()->setProcessScale(m_processScale);
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone the movement does not mention is hidden and stopped, so nothing lingers from
            // the previous movement. One that ignores movement data keeps its display, but its
            // tween is no longer listed and update does not step it.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Shows the new pose at once instead of a frame later. When this is the armature's player, the
    // call comes back through its update, so events already queued may reach listeners before play
    // returns.
    m_armature->update(0);
}

void ArmatureAnimation::playByIndex(int animationIndex, int durationTo, int loop) {
    playWithIndex(animationIndex, durationTo, loop);
}

namespace {
// The name at index; std::out_of_range for an index outside the list (or no record at all).
const std::string& armatureMovementNameAt(const AnimationData* data, int index) {
    static const std::vector<std::string> kNoMovementNames;
    // A missing record acts as an empty list, so any index throws. A negative index does too: -1
    // converts to the largest size_t.
    const std::vector<std::string>& names = data != nullptr ? data->movementNames : kNoMovementNames;
    return names.at(static_cast<size_t>(index));
}
}  // namespace

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
    play(armatureMovementNameAt(m_animationData, animationIndex), durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
    m_movementList = movementNames;
    m_movementListLoop = loop;
    m_movementListDurationTo = durationTo;
    m_onMovementList = true;
    m_movementIndex = 0;
    // Starts the first entry at once. With an empty list nothing is played, and the current
    // movement carries on.
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    // Every index is checked before the list changes.
    std::vector<std::string> names;
    names.reserve(movementIndexes.size());
    for (int index : movementIndexes) {
        names.push_back(armatureMovementNameAt(m_animationData, index));
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::updateMovementList() {
    if (!m_onMovementList) {
        return;
    }
    if (m_movementListLoop) {
        if (m_movementList.empty()) {
            return;
        }
        // Loop 0 overrides the movement's own flag; a looping entry would never complete, and the
        // list would never advance.
        play(m_movementList[m_movementIndex], m_movementListDurationTo, 0);
        // play has just cleared the flag, and without this the list would end after one entry.
        m_onMovementList = true;
        ++m_movementIndex;
        // With three names the index runs 0, 1, 2 and back to 0.
        if (m_movementIndex >= m_movementList.size()) {
            m_movementIndex = 0;
        }
    } else if (m_movementIndex < m_movementList.size()) {
        // Once the index has passed the last name nothing more is played, and the final movement
        // stays finished.
        play(m_movementList[m_movementIndex], m_movementListDurationTo, 0);
        m_onMovementList = true;
        ++m_movementIndex;
    }
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (m_movementData == nullptr || frameIndex < 0 || frameIndex >= m_movementData->duration) {
        return;
    }
    // The old value is put back at the end, because the jump may be requested from a frame-event
    // listener, while dispatchEvents has the flag set.
    const bool ignoreFrameEvent = m_ignoreFrameEvent;
    m_ignoreFrameEvent = true;
    m_isPlaying = true;
    m_isPause = false;
    m_isComplete = false;

    ProcessBase::gotoFrame(frameIndex);
    // A one-frame movement stays at its start.
    m_currentPercent = m_movementData->duration > 1
                           ? static_cast<float>(m_curFrameIndex) / static_cast<float>(m_movementData->duration - 1)
                           : 0.0f;
    // Percent is measured against the last frame, so that frame gives 1. With a duration of 11 and
    // current index 5, it is 5 / 10 = 0.5, and a next frame index of 20 puts the current frame at
    // 10.
    m_currentFrame = m_currentPercent * static_cast<float>(m_nextFrameIndex);

    for (Tween* tween : m_tweenList) {
        tween->gotoAndPlay(frameIndex);
    }
    if (m_armature != nullptr) {
        // Recomposes the bones right away, so the jump is visible even if the player is paused
        // straight after.
        m_armature->update(0);
    }
    m_ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    // The pause has to follow, since gotoAndPlay clears the paused state. For a frame out of range
    // the jump does nothing, but the pause still applies.
    pause();
}

void ArmatureAnimation::update(float dt) {
    ProcessBase::update(dt);
    // By index: a tween may play a child armature, never this list.
    for (size_t i = 0; i < m_tweenList.size(); ++i) {
        m_tweenList[i]->update(dt);
    }
    if (!m_frameEventQueue.empty() || !m_movementEventQueue.empty()) {
        // Events wait until the tweens have been stepped, so a listener that starts another
        // movement cannot change the tween list in mid-walk.
        dispatchEvents();
    }
}

void ArmatureAnimation::dispatchEvents() {
    // Whatever the listeners do (even re-initialising the armature, which drops this player), both
    // stay alive until the end of the frame.
    if (m_armature != nullptr) {
        m_armature->retain();
        m_armature->autorelease();
    }
    retain();
    autorelease();

    while (!m_frameEventQueue.empty()) {
        const FrameEvent event = std::move(m_frameEventQueue.front());
        // The event leaves the queue before its listeners run. A listener that plays a movement
        // may re-enter this method through update, and the same event must not be delivered twice.
        m_frameEventQueue.pop_front();
        m_ignoreFrameEvent = true;
        if (m_frameEventTarget != nullptr && m_frameEventCallFunc != nullptr) {
            (m_frameEventTarget->*m_frameEventCallFunc)(event.bone, event.frameEventName, event.originFrameIndex,
                                                        event.currentFrameIndex);
        }
        if (m_frameEventListener) {
            m_frameEventListener(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        }
        m_ignoreFrameEvent = false;
    }
    // Movement events follow the frame events, so a listener hears of a movement's last frames
    // before its completion.
    while (!m_movementEventQueue.empty()) {
        const MovementEvent event = std::move(m_movementEventQueue.front());
        m_movementEventQueue.pop_front();
        if (m_movementEventTarget != nullptr && m_movementEventCallFunc != nullptr) {
            (m_movementEventTarget->*m_movementEventCallFunc)(event.armature, event.movementType, event.movementID);
        }
        if (m_movementEventListener) {
            m_movementEventListener(event.armature, event.movementType, event.movementID);
        }
    }
}

void ArmatureAnimation::updateHandler() {
    if (m_currentPercent < 1) {
        return;
    }
    switch (m_loopType) {
        case kSingleFrame:
        case kPlayedOnce:
            m_currentPercent = 1;
            m_isComplete = true;
            m_isPlaying = false;
            // Queued before the list advances, because the next play overwrites m_movementID with
            // the new name.
            movementEvent(m_armature, MovementEventType::COMPLETE, m_movementID);
            updateMovementList();
            break;
        case kPlayOnceBlending:
            m_loopType = kPlayedOnce;
            m_currentFrame = (m_currentPercent - 1) * static_cast<float>(m_nextFrameIndex);
            // Carries the overshoot of the blend into the movement. With 10 blend frames and
            // percent 1.2, 2 frames are left over; over a tween length of 20 that is percent 0.1.
            m_currentPercent = m_currentFrame / static_cast<float>(m_durationTween);
            if (m_currentPercent < 1) {
                m_nextFrameIndex = m_durationTween;
                movementEvent(m_armature, MovementEventType::START, m_movementID);
            }
            break;
        case kLoopBlending:
            m_loopType = kLooping;
            m_currentPercent = std::fmod(m_currentPercent, 1.0f);
            m_currentFrame =
                m_nextFrameIndex == 0 ? 0.0f : std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
            // At least 1, because the default case below later divides by this value.
            m_nextFrameIndex = m_durationTween > 0 ? m_durationTween : 1;
            movementEvent(m_armature, MovementEventType::START, m_movementID);
            break;
        default:
            // Keeps the frames beyond the end of the loop, so the timing does not drift from one
            // round to the next.
            m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
            m_toIndex = 0;
            movementEvent(m_armature, MovementEventType::LOOP_COMPLETE, m_movementID);
            break;
    }
}

bool ArmatureAnimation::listensForMovementEvents() const {
    // Either style is enough, but a target counts only together with its function.
    return (m_movementEventTarget != nullptr && m_movementEventCallFunc != nullptr) ||
           static_cast<bool>(m_movementEventListener);
}

bool ArmatureAnimation::listensForFrameEvents() const {
    return (m_frameEventTarget != nullptr && m_frameEventCallFunc != nullptr) ||
           static_cast<bool>(m_frameEventListener);
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType movementType,
                                      const std::string& movementID) {
    // Whether anyone listens is decided when the event arises: a listener added later does not
    // receive earlier ones, and without listeners the queue does not grow.
    if (listensForMovementEvents()) {
        m_movementEventQueue.push_back(MovementEvent{armature, movementType, movementID});
    }
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
    // The same rule holds for frame events, so a player without listeners skips dispatching
    // altogether.
    if (listensForFrameEvents()) {
        m_frameEventQueue.push_back(FrameEvent{bone, frameEventName, originFrameIndex, currentFrameIndex});
    }
}

}  // namespace lumostudio
