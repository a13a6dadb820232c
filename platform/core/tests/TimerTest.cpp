/*
 * Checks DispatchTimer, which fires on a dispatch queue, and Timer, which fires on a run loop. On
 * the manual clock the firings fall at exact virtual times, so they can be compared as plain
 * doubles. The merging test needs the real clock, because its handler must stay blocked while
 * intervals pass. Each timer is cancelled, invalidated, destroyed or used up before the locals its
 * block captures go.
 */
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Semaphore.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

using plat::DispatchQueue;
using plat::DispatchTimer;
using plat::Timer;
using plat::testing::ManualClock;

TEST(DispatchTimer, FiresAtOnceThenEveryInterval) {
    ManualClock clock;
    double start = clock.now();
    std::mutex mutex;
    std::vector<double> firings;
    DispatchTimer timer(DispatchQueue::global(), 0.5, [&] {
        std::lock_guard lock(mutex);
        firings.push_back(plat::Clock::now() - start);
    });
    timer.start();
    clock.advance(1.0);

    // The firing due exactly at the end of the advance is included, and the one at 0.0 shows that
    // no first interval is waited for.
    EXPECT_EQ(firings, (std::vector<double>{0.0, 0.5, 1.0}));
    timer.cancel();
    clock.advance(2.0);
    EXPECT_EQ(firings.size(), 3u);
}

TEST(DispatchTimer, FirstDelayAndDestructionStopIt) {
    ManualClock clock;
    std::atomic<int> count{0};
    {
        // The last argument is the first delay and 1.0 the interval: nothing by 1.9, then firings
        // at 2.0 and 3.0 make the count 2.
        DispatchTimer timer(
            DispatchQueue::serial("test.timer"), 1.0, [&] { count.fetch_add(1); }, 2.0);
        timer.start();
        clock.advance(1.9);
        EXPECT_EQ(count, 0);
        clock.advance(1.1);
        EXPECT_EQ(count, 2);
    }
    // The timer has been destroyed by now; left running, it would have fired five more times in
    // this period.
    clock.advance(5.0);
    EXPECT_EQ(count, 2);
}

TEST(DispatchTimer, FiringsDuringASlowHandlerMergeAndNeverOverlap) {
    // Real clock: the handler outlasts several intervals on a concurrent queue.
    std::atomic<int> runs{0};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    plat::Semaphore release(0);
    DispatchTimer timer(DispatchQueue::global(), 0.01, [&] {
        // A non-zero earlier value means that a second firing entered while one was still running,
        // which a concurrent queue would allow by itself.
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        if (runs.fetch_add(1) == 0) {
            release.wait();  // the first run blocks while many firings fall due
        }
        inside.fetch_sub(1);
    });
    timer.start();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return runs.load() == 1; }));  // the first run has begun
    double blockedFrom = plat::Clock::now();
    // About ten intervals of 0.01 fall due while the first run is blocked, yet runs must stay at
    // 1.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return plat::Clock::now() - blockedFrom > 0.1; }));
    EXPECT_EQ(runs, 1);
    release.signal();
    // Further runs show that the timer carries on after the merged firings.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return runs.load() >= 3; }));
    timer.cancel();

    EXPECT_FALSE(overlapped);
}

TEST(Timer, RepeatsOnTheRunLoopUntilInvalidatedFromItsOwnBlock) {
    ManualClock clock;
    std::vector<double> firings;
    double start = clock.now();
    auto timer = Timer::scheduledTimer(
        0.25, true,
        [&](Timer& self) {
            firings.push_back(plat::Clock::now() - start);
            EXPECT_TRUE(plat::RunLoop::isMainThread());
            EXPECT_EQ(std::any_cast<int>(self.userInfo()), 7);
            // Invalidated at the second firing, at 0.5, so the remaining 1.5 seconds of the
            // advance add nothing.
            if (firings.size() == 2) {
                self.invalidate();
            }
        },
        7);
    clock.advance(2.0);

    EXPECT_EQ(firings, (std::vector<double>{0.25, 0.5}));
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, OneShotFiresOnceAndIsThenInvalid) {
    ManualClock clock;
    int count = 0;
    // Only a weak pointer is kept: the returned shared one is gone at the end of this statement,
    // so the timer lives on through another owner.
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(1.0, false, [&](Timer&) { ++count; });
    ASSERT_FALSE(weak.expired());  // the run loop keeps it
    EXPECT_TRUE(weak.lock()->isValid());
    clock.advance(3.0);

    EXPECT_EQ(count, 1);
    // Having fired, the timer is let go by the run loop too, without a call to invalidate().
    EXPECT_TRUE(weak.expired());
}

}  // namespace
