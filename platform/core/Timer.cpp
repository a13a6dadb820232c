/*
 * Ties a PeriodicSource to the run loop of the scheduling thread: each firing is posted to that
 * loop, where fired() runs the block. Validity is not stored here but read from the source, which
 * invalidate() cancels.
 */
#include "platform/core/Timer.h"

#include "platform/core/Clock.h"
#include "platform/core/PeriodicSource.h"
#include "platform/core/RunLoop.h"

namespace plat {

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block, std::any userInfo) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block), std::move(userInfo)));
    std::weak_ptr<RunLoop> loop = RunLoop::current().weak_from_this();
    // The handler holds the timer: the schedule keeps it alive until it is invalidated.
    timer->m_source = PeriodicSource::create(
        interval, repeats,
        [loop](std::function<void()> fire) {
            // The loop is held weakly, so a firing that comes after the loop has gone is dropped.
            if (auto target = loop.lock()) {
                target->post(std::move(fire));
            }
        },
        [timer] { timer->fired(); });
    timer->m_source->start(Clock::now() + interval);
    return timer;
}

// A repeating timer with an interval of 0 or less becomes a one-shot here, so fired() cancels its
// source at the first firing.
Timer::Timer(double interval, bool repeats, Block block, std::any userInfo)
    : m_interval(interval),
      m_repeats(repeats && interval > 0),
      m_block(std::move(block)),
      m_userInfo(std::move(userInfo)) {}

void Timer::fired() {
    // Keeps the timer, and with it the running block, alive if the block gives up the other
    // references.
    auto self = shared_from_this();
    // A one-shot is cancelled before its block runs, so the block already finds it invalidated.
    if (!m_repeats) {
        invalidate();
    }
    m_block(*this);
}

void Timer::invalidate() {
    m_source->cancel();
}

bool Timer::isValid() const {
    return !m_source->isCancelled();
}

}  // namespace plat
