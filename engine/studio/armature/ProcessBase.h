#pragma once
// The frame clock of an armature's player and of each bone's tween: it turns elapsed seconds into a
// fractional frame position and a progress fraction, then calls updateHandler once per update.
// Updates are ignored while complete or paused, for a track shorter than one frame, and for a step
// longer than a second. Main thread only.

#include "engine/base/Ref.h"

namespace lumostudio {

class ProcessBase : public lumo2d::Ref {
public:
    // Play states (m_loopType).
    enum LoopType {
        kSingleFrame = -4,
        kPlayOnceBlending = -3,
        kLoopBlending = -2,
        kLoopingBack = -1,
        kLooping = 0,
        kInitial = 1,
        kPlayedOnce = 2,
    };

    ProcessBase() = default;
    ~ProcessBase() override = default;

    // Starts a pass: durationTo frames of blend-in first. durationTween and loop are the subclass's.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float processScale) { m_processScale = processScale; }
    virtual float getProcessScale() const { return m_processScale; }
    virtual void setIsPause(bool pause) { m_isPause = pause; }
    virtual bool isPause() const { return m_isPause; }
    virtual void setIsComplete(bool complete) { m_isComplete = complete; }
    virtual bool isComplete() const { return m_isComplete; }
    virtual void setIsPlaying(bool playing) { m_isPlaying = playing; }
    virtual bool isPlaying() const { return m_isPlaying; }
    virtual float getCurrentPercent() const { return m_currentPercent; }
    virtual int getRawDuration() const { return m_rawDuration; }

    // Ends any blend-in at once and moves to frameIndex of a full pass.
    virtual void gotoFrame(int frameIndex);
    // Called by every update that advanced the clock.
    virtual void updateHandler() {}

protected:
    float m_processScale = 1.0f;
    bool m_isPause = true;
    bool m_isComplete = true;
    bool m_isPlaying = false;
    float m_currentPercent = 0.0f;  // may pass 1 until updateHandler handles it
    int m_rawDuration = 0;
    int m_loopType = kInitial;
    int m_tweenEasing = 0;
    float m_frameInterval = 1.0f / 60;
    int m_durationTween = 0;
    float m_currentFrame = 0.0f;
    int m_curFrameIndex = 0;
    int m_nextFrameIndex = 0;  // frames of the current pass: the blend-in, then m_durationTween
    bool m_isLoopBack = false;
};

}  // namespace lumostudio
