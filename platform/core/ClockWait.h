#pragma once
// The one wait of our blocking primitives: sleeps on a condition variable until a predicate
// holds or a deadline on plat::Clock passes. Under a manual clock a worker's wait ends when
// virtual time reaches the deadline, and the main thread's wait drives virtual time itself
// (firing what falls due, without running the main queue) since nothing else can. A waiting
// queue block counts as idle. Internal to platform/core.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace plat {

class ClockWait {
public:
    // `lock` holds the mutex that guards `ready` and that signallers take before notifying.
    // `deadline` is Clock::now() time, or Scheduler::kForever. Returns ready().
    static bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, double deadline,
                     const std::function<bool()>& ready);

    // Seconds from now to a deadline, forever for a negative timeout.
    static double deadlineAfter(double timeout);
};

}  // namespace plat
