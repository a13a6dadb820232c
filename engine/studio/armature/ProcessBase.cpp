/*
 * Advances a pass in fractional frames and leaves the meaning of its end to the subclass. play()
 * rewinds and sets the pass length, update() moves the position and then calls updateHandler(),
 * which can see a percent above 1.
 */
#include "engine/studio/armature/ProcessBase.h"

#include <cmath>

namespace lumostudio {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
    m_isComplete = false;
    m_isPause = false;
    m_isPlaying = true;
    m_currentFrame = 0;
    m_nextFrameIndex = durationTo;
    m_tweenEasing = tweenEasing;
}

void ProcessBase::pause() {
    m_isPause = true;
    m_isPlaying = false;
}

void ProcessBase::resume() {
    m_isPause = false;
    m_isPlaying = true;
}

void ProcessBase::stop() {
    m_isComplete = true;
    m_isPlaying = false;
}

void ProcessBase::update(float dt) {
    if (m_isComplete || m_isPause) {
        return;
    }
    if (m_rawDuration < 1 || dt > 1.0f) {
        return;
    }
    // A pass without frames is over at once, which also keeps the division below from meeting
    // zero.
    if (m_nextFrameIndex <= 0) {
        m_currentPercent = 1;
        m_currentFrame = 0;
    } else {
        m_currentFrame += m_processScale * (dt / m_frameInterval);
        // Taken before the wrap so the overshoot survives: frame 12 of a 10-frame pass gives 1.2,
        // then m_currentFrame becomes 2.
        m_currentPercent = m_currentFrame / static_cast<float>(m_nextFrameIndex);
        m_currentFrame = std::fmod(m_currentFrame, static_cast<float>(m_nextFrameIndex));
    }
    updateHandler();
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (m_loopType == kLoopBlending) {
        m_loopType = kLooping;
    } else if (m_loopType == kPlayOnceBlending) {
        m_loopType = kPlayedOnce;
    }
    m_curFrameIndex = frameIndex;
    m_nextFrameIndex = m_durationTween;
}

int ProcessBase::getCurrentFrameIndex() {
    m_curFrameIndex = static_cast<int>(m_currentPercent * static_cast<float>(m_rawDuration - 1));
    return m_curFrameIndex;
}

}  // namespace lumostudio
