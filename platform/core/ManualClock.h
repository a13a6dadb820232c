#pragma once
// A virtual clock for tests. While one is installed (from construction to destruction, one at a
// time, on the main thread), Clock::now() and Clock::wallNow() read virtual time, and nothing
// timed fires by itself: dispatch `after` blocks, dispatch timers, run-loop timers and wait
// time-outs fire only when virtual time is moved.
//
// advance(seconds), on the main thread, fires everything that falls due up to now + seconds in
// deadline order (ties in the order they were scheduled), moving virtual time to each deadline.
// After each firing, and before returning, it lets the program settle: it runs the main run
// loop's blocks on the calling thread and waits for the global and serial queues (real threads)
// until nothing is queued or running there, including work those blocks post in turn. advance(0)
// runs only what is due now. An event less than 1 ns past the target counts as due, so that
// small steps that add up with rounding errors still reach it. RunLoop::runFor/runUntil on the
// main thread advance time the same way, also when nested inside a handler that advance() runs.
//
// The rule for code under test: a queued block counts as busy until it returns, except while it
// waits in one of our waits (Semaphore, ConditionLock, DispatchQueue::sync, a run loop), which
// count as idle; threads started with plat::Thread count the same way. A block that waits on
// anything else that only virtual time or the main thread would release (a bare std::mutex held
// by the test, a socket that never answers) keeps advance() waiting. Socket traffic stays real:
// use waitUntil() for it, then advance().

#include <functional>

namespace plat::testing {

class ManualClock {
public:
    // Virtual monotonic time starts at 0; wall time at the real reading, or at `wallStart`
    // seconds since the epoch.
    ManualClock();
    explicit ManualClock(double wallStart);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(double seconds);
    double now() const;
};

// Runs the main run loop (firing what is due on a manual clock, without moving time) until
// `condition` holds or `realSeconds` of real time have passed, whatever work the condition or the
// program keeps posting meanwhile. Returns the final `condition`; a wait that gives up says so on
// stderr with the caller's file and line.
bool waitUntil(const std::function<bool()>& condition, double realSeconds = 10.0, const char* file = __builtin_FILE(),
               int line = __builtin_LINE());

// Runs `block` as a block of the main queue, serving the main run loop meanwhile, and returns
// after it has run (rethrowing what it threw). Called from the main thread, as tests are.
void runOnMain(const std::function<void()>& block);

}  // namespace plat::testing
