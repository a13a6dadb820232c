/*
 * Chooses how to sleep once the predicate is false and the deadline still ahead. The main thread
 * under a manual clock drives the scheduler; under the real clock the condition variable gets the
 * deadline itself; a worker under a manual clock is expired by a scheduled task. Callers enter and
 * leave with the mutex held.
 */
#include "platform/core/ClockWait.h"

#include "platform/core/Activity.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Scheduler.h"

#include <chrono>
#include <cmath>

namespace plat {

namespace {

// Times the waiter out at `deadline`; when its mutex is busy, tries again at the same deadline.
void scheduleExpiry(uint64_t waiter, double deadline) {
    Scheduler::shared().schedule(deadline, [waiter, deadline] {
        if (!Activity::shared().expire(waiter)) {
            scheduleExpiry(waiter, deadline);
        }
    });
}

}  // namespace

double ClockWait::deadlineAfter(double timeout) {
    return timeout < 0 ? Scheduler::kForever : Clock::now() + timeout;
}

bool ClockWait::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, double deadline,
                     const std::function<bool()>& ready) {
    using namespace std::chrono;
    if (ready()) {
        return true;
    }
    if (deadline <= Clock::now()) {
        return false;
    }
    if (Clock::isManual() && RunLoop::isMainThread()) {
        // Released because the predicate below, and whoever signals, must take it.
        lock.unlock();
        Scheduler::shared().drive(
            deadline,
            [&] {
                std::lock_guard guard(*lock.mutex());
                return ready();
            },
            false);
        lock.lock();
        // With a finite deadline this answer is final; without one, the main thread goes on to
        // sleep until it is signalled.
        if (ready() || std::isfinite(deadline)) {
            return ready();
        }
    }
    Activity::Waiter waiter(*lock.mutex(), changed, ready);
    if (std::isinf(deadline)) {
        changed.wait(lock, ready);
        return true;
    }
    if (!Clock::isManual()) {
        // Clock::realNow() counts from steady_clock's epoch, so the deadline converts without an
        // offset.
        auto due = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(deadline)));
        return changed.wait_until(lock, due, ready);
    }
    scheduleExpiry(waiter.id(), deadline);
    changed.wait(lock, [&] { return ready() || waiter.expired(); });
    return ready();
}

}  // namespace plat
