/*
 * Decides on each tick whether to purge the director, stay idle or draw a frame, with one flag for
 * the stopped state.
 */
#include "engine/base/DisplayLinkDirector.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/Application.h"

namespace lumo2d {

void DisplayLinkDirector::startAnimation() {
    readClock(m_lastUpdate.get());  // a failed reading keeps the last good stamp
    m_invalid = false;
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(m_animationInterval);
    }
    m_nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation() {
    m_invalid = true;
}

void DisplayLinkDirector::setAnimationInterval(double interval) {
    m_animationInterval = interval;
    // A running animation restarts to hand over the new interval; a stopped one only stores it for
    // the next startAnimation.
    if (!m_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::mainLoop() {
    if (m_purgeDirectorInNextLoop) {
        // Cleared before the purge, because no member may be written afterwards.
        m_purgeDirectorInNextLoop = false;
        purgeDirector();
        return;  // the director is gone
    }
    if (m_invalid) {
        return;
    }
    drawScene();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace lumo2d
