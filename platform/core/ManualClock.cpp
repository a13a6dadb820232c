/*
 * Puts virtual time behind Clock and moves it through the scheduler's drive(). advance() drives to
 * a later time, while waitUntil() drives at the current one and so fires what is due without
 * moving time. waitUntil() also works on the real clock, where it runs the main loop's ready
 * blocks instead; its limit is real time in both cases. runOnMain() is built on that wait.
 */
#include "platform/core/ManualClock.h"

#include "platform/core/Activity.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

namespace plat::testing {

namespace {

std::atomic<bool> g_installed{false};
constexpr double kLookAgainSeconds = 0.005;

}  // namespace

ManualClock::ManualClock() : ManualClock(Clock::wallNow()) {}

ManualClock::ManualClock(double wallStart) {
    ZK_ASSERT(!g_installed.exchange(true), "a manual clock is already installed");
    Clock::installManual(0.0, wallStart);
}

ManualClock::~ManualClock() {
    // The flag is cleared last, so that another clock cannot be installed before this one is
    // uninstalled.
    Clock::uninstallManual();
    g_installed = false;
}

void ManualClock::advance(double seconds) {
    ZK_ASSERT(RunLoop::isMainThread(), "advance the manual clock on the main thread");
    // A negative step counts as 0, so virtual time does not go back.
    Scheduler::shared().drive(Clock::now() + std::max(seconds, 0.0), nullptr, true);
}

double ManualClock::now() const {
    return Clock::now();
}

bool waitUntil(const std::function<bool()>& condition, double realSeconds, const char* file, int line) {
    ZK_ASSERT(RunLoop::isMainThread(), "waitUntil runs the main run loop: call it on the main thread");
    double end = Clock::realNow() + realSeconds;
    for (;;) {
        // Read before the condition is checked, so that a change made after the check ends the
        // wait below instead of being missed.
        uint64_t generation = Activity::shared().generation();
        if (Clock::isManual()) {
            if (Scheduler::shared().drive(Clock::now(), condition, true, end)) {
                return true;
            }
        } else {
            RunLoop::main().runReady();
            if (condition()) {
                return true;
            }
        }
        double remaining = end - Clock::realNow();
        if (remaining <= 0) {
            // One last look, since the condition may have come true after the check above.
            if (condition()) {
                return true;
            }
            // A unity build names the file from its batch folder: the path from the root reads better.
            std::string_view where(file);
            // In "../../platform/core/X.cpp" the last "../" is at 3, so 6 characters go and
            // "platform/core/X.cpp" is left.
            if (auto up = where.rfind("../"); up != std::string_view::npos) {
                where.remove_prefix(up + 3);
            }
            std::fprintf(stderr, "waitUntil (%.*s:%d): the condition still fails after %.3g s\n",
                         static_cast<int>(where.size()), where.data(), line, realSeconds);
            return false;
        }
        // Threads of our own wake this wait; sockets and raw threads are looked at every few ms.
        double slice = std::min(remaining, kLookAgainSeconds);
        if (Clock::isManual()) {
            Activity::shared().waitForChange(generation, Clock::realNow() + slice);
        } else {
            RunLoop::main().waitForWork(slice);
        }
    }
}

void runOnMain(const std::function<void()>& block) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::exception_ptr failure;
    DispatchQueue::main().async([&block, &failure, done] {
        try {
            block();
        } catch (...) {
            // Kept for the caller, so that the exception does not unwind through the run loop; it
            // is rethrown once the wait is over.
            failure = std::current_exception();
        }
        *done = true;
    });
    ZK_ASSERT(waitUntil([&] { return done->load(); }, 3600.0), "the block did not run on the main queue");
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace plat::testing
