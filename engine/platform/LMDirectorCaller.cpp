/*
 * Keeps a repeating timer that calls the director's main loop and switches that timer between a
 * full and a resting rate. Scheduling drops the old timer first, so the caller has at most one
 * live. After a frame, the director's count of resting frames decides whether the rate changes,
 * unless the frame itself stopped or replaced the timer.
 */
#include "engine/platform/LMDirectorCaller.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/Timer.h"

#include <algorithm>
#include <cmath>

namespace lumo2d {

namespace {

constexpr double kRefreshRate = 60.0;

std::shared_ptr<LMDirectorCaller> s_sharedDirectorCaller;

}  // namespace

std::shared_ptr<LMDirectorCaller> LMDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedDirectorCaller) {
        s_sharedDirectorCaller.reset(new LMDirectorCaller());
    }
    return s_sharedDirectorCaller;
}

void LMDirectorCaller::destroy() {
    if (s_sharedDirectorCaller) {
        // Stopped explicitly because others may still hold the caller, and its timer would then go
        // on running.
        s_sharedDirectorCaller->stopMainLoop();
        s_sharedDirectorCaller.reset();
    }
}

void LMDirectorCaller::startMainLoop() {
    m_resting = false;
    scheduleLink(m_interval / kRefreshRate);
}

void LMDirectorCaller::scheduleLink(double seconds) {
    stopMainLoop();
    // The caller owns the timer, so the timer refers back weakly; a strong reference would form a
    // cycle.
    std::weak_ptr<LMDirectorCaller> weakSelf = shared_from_this();
    m_displayLink = plat::Timer::scheduledTimer(seconds, true, [weakSelf](plat::Timer&) {
        if (auto self = weakSelf.lock()) {
            self->doCaller();
        }
    });
}

void LMDirectorCaller::wake() {
    // A stopped loop stays stopped: waking only replaces a slow timer that is still scheduled.
    if (m_resting && m_displayLink) {
        startMainLoop();
    }
}

void LMDirectorCaller::wakeShared() {
    if (s_sharedDirectorCaller) {
        s_sharedDirectorCaller->wake();
    }
}

void LMDirectorCaller::stopMainLoop() {
    if (m_displayLink) {
        m_displayLink->invalidate();
        m_displayLink.reset();
    }
}

void LMDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // 0.04 s gives 2.4, hence 2 refreshes and a timer of 2/60 s; 0.01 s gives 0.6, which truncates
    // to 0 and is raised to 1.
    m_interval = std::max(1, static_cast<int>(std::trunc(seconds * kRefreshRate)));
    startMainLoop();
}

void LMDirectorCaller::doCaller() {
    // The main loop may purge the director, whose view's end destroys this caller and its timer:
    // both stay alive until this call returns.
    auto self = shared_from_this();
    auto link = m_displayLink;
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        if (LMEAGLView* eaglView = view->getEAGLView(); eaglView && eaglView->context()) {
            eaglView->context()->makeCurrent();
        }
    }
    const uint64_t resting = director->getRestingFrames();
    director->mainLoop();
    // A different timer means the frame already chose a new rate, for instance through wake(), and
    // rescheduling below would override it. A tick by hand with no timer also ends here, so it
    // starts none.
    if (Director::getExistingInstance() != director || !m_displayLink || m_displayLink != link) {
        return;  // purged, stopped or restarted meanwhile
    }
    const bool rests = director->getRestingFrames() > resting;
    if (rests != m_resting) {
        m_resting = rests;
        scheduleLink(rests ? kRestingSeconds : m_interval / kRefreshRate);
    }
}

}  // namespace lumo2d
