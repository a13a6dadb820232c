#pragma once
// The animation player of one armature: plays one movement of the armature's animation record at
// a time (by name, by index, or a list of them one after the other), handing each bone with a track
// to its tween. Movement events (start, complete, loop complete) and the tweens' frame events are
// queued while everything advances and handed out once per update, frame events first, to the
// listeners that are set; nothing is queued for a kind nobody listens to. A listener may call the
// player again. An unknown movement name changes nothing; a bad index throws std::out_of_range
// before anything changes. Main thread only.

#include "engine/base/Vector.h"
#include "engine/studio/armature/MovementEvent.h"
#include "engine/studio/armature/ProcessBase.h"
#include "engine/studio/armature/Tween.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumostudio {

class AnimationData;
class Armature;
class Bone;
class MovementData;

using SEL_MovementEventCallFunc = void (lumo2d::Ref::*)(Armature*, MovementEventType, const std::string&);
using SEL_FrameEventCallFunc = void (lumo2d::Ref::*)(Bone*, const std::string&, int, int);
using MovementEventListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
using FrameEventListener = std::function<void(Bone*, const std::string&, int, int)>;

class ArmatureAnimation : public ProcessBase {
public:
    // Autoreleased.
    static ArmatureAnimation* create(Armature* armature);
    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);
    virtual void setAnimationScale(float animationScale) { setSpeedScale(animationScale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    // Every bone's tween, and every child armature's player, runs at speed × the movement's scale.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return m_speedScale; }
    virtual void setAnimationInternal(float /*animationInternal*/) {}
    // durationTo -1 and a negative loop take the movement's own values.
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    using ProcessBase::play;
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    // Each movement plays once; with loop the list starts over after its last entry.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    // Frames skipped by the jump raise no events. Nothing happens outside 0 .. duration - 1.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    // Keeps a reference to the record.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return m_animationData; }
    virtual lumo2d::Ref* getUserObject() { return m_userObject; }
    virtual const lumo2d::Ref* getUserObject() const { return m_userObject; }
    // Keeps a reference to the object.
    virtual void setUserObject(lumo2d::Ref* userObject);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;
    void updateHandler() override;

    // The member is called on the target; a pair is used only when both are set.
    void setMovementEventCallFunc(lumo2d::Ref* target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(lumo2d::Ref* target, SEL_FrameEventCallFunc callFunc);
    void setMovementEventCallFunc(MovementEventListener listener) { m_movementEventListener = std::move(listener); }
    void setFrameEventCallFunc(FrameEventListener listener) { m_frameEventListener = std::move(listener); }

    const std::string& getCurrentMovementID() const { return m_movementID; }
    void setIgnoreFrameEvent(bool ignore) { m_ignoreFrameEvent = ignore; }
    bool isIgnoreFrameEvent() const { return m_ignoreFrameEvent; }
    // Queue an event for the next hand-out, or drop it when nobody listens for its kind.
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    void movementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID);
    // Plays the next entry of the movement list being played.
    void updateMovementList();

private:
    bool listensForMovementEvents() const;
    bool listensForFrameEvents() const;
    void dispatchEvents();
    void setTweensProcessScale();

    AnimationData* m_animationData = nullptr;  // referenced
    float m_speedScale = 1.0f;
    MovementData* m_movementData = nullptr;  // the animation record's
    Armature* m_armature = nullptr;          // the owner
    std::string m_movementID;
    int m_toIndex = 0;
    lumo2d::Vector<Tween*> m_tweenList;  // bones with a track in the current movement
    bool m_ignoreFrameEvent = false;
    std::deque<FrameEvent> m_frameEventQueue;
    std::deque<MovementEvent> m_movementEventQueue;
    std::vector<std::string> m_movementList;
    bool m_onMovementList = false;
    bool m_movementListLoop = false;
    unsigned int m_movementIndex = 0;
    int m_movementListDurationTo = -1;
    lumo2d::Ref* m_userObject = nullptr;  // referenced
    SEL_MovementEventCallFunc m_movementEventCallFunc = nullptr;
    SEL_FrameEventCallFunc m_frameEventCallFunc = nullptr;
    lumo2d::Ref* m_movementEventTarget = nullptr;
    lumo2d::Ref* m_frameEventTarget = nullptr;
    MovementEventListener m_movementEventListener;
    FrameEventListener m_frameEventListener;
};

}  // namespace lumostudio
