/*
 * Checks that a run loop can be run from inside a handler, on the main thread or on a worker, and
 * still serve posts, timers and descriptors. Most tests use the manual clock, where runFor() lasts
 * for virtual time and the durations can be compared exactly. The one on the real clock uses wide
 * bounds instead, and the descriptor test waits for its condition.
 */
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Semaphore.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::DispatchQueue;
using plat::RunLoop;
using plat::testing::ManualClock;

TEST(RunLoop, NestedRunForServesPostsFromOtherThreadsAndReturnsToTheHandler) {
    ManualClock clock;
    std::vector<std::string> steps;  // main thread only
    double start = clock.now();
    double nestedEnded = 0;
    plat::testing::runOnMain([&] {
        steps.push_back("handler");
        // Going through the global queue makes the post come from another thread while the handler
        // still occupies the main one, so only the nested run can serve it before the handler
        // continues.
        DispatchQueue::global().async([&] { DispatchQueue::main().async([&] { steps.push_back("posted"); }); });
        RunLoop::current().runFor(1.0);
        nestedEnded = plat::Clock::now() - start;
        steps.push_back("handler continues");
    });

    EXPECT_EQ(steps, (std::vector<std::string>{"handler", "posted", "handler continues"}));
    EXPECT_DOUBLE_EQ(nestedEnded, 1.0);
}

TEST(RunLoop, RealClockNestedRunForWakesForAPostFromARawThread) {
    std::vector<std::string> steps;
    double woke = 0;
    double waited = 0;
    std::thread poster;
    plat::testing::runOnMain([&] {
        double start = plat::Clock::now();
        poster = std::thread([&] {
            RunLoop::main().post([&] {
                steps.push_back("posted");
                // Ends the 20 second run early; without it the wait would last the full period and
                // fail the 10 second bound below.
                RunLoop::current().stop();
            });
        });
        RunLoop::current().runFor(20.0);  // asleep until the post wakes it, however late the thread runs
        woke = plat::Clock::now() - start;
        steps.push_back("handler continues");
        start = plat::Clock::now();
        RunLoop::current().runFor(0.1);  // nothing posted: the whole period
        waited = plat::Clock::now() - start;
    });
    // The thread does no more than post. The posted block runs on the main loop, which is why
    // steps needs no lock.
    poster.join();

    EXPECT_EQ(steps, (std::vector<std::string>{"posted", "handler continues"}));
    EXPECT_LT(woke, 10.0);
    EXPECT_GE(waited, 0.1);
}

TEST(RunLoop, StopEndsTheInnermostRun) {
    ManualClock clock;
    double start = clock.now();
    std::vector<std::string> steps;
    plat::testing::runOnMain([&] {
        // Due at 2 seconds, well inside the nested run of 10. The clock standing at 2 afterwards
        // shows that the run ended at the stop and not at its own deadline.
        DispatchQueue::main().after(2.0, [&] {
            steps.push_back("inner");
            RunLoop::current().stop();
        });
        RunLoop::current().runFor(10.0);
        steps.push_back("outer continues");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"inner", "outer continues"}));
    EXPECT_DOUBLE_EQ(clock.now() - start, 2.0);
}

TEST(RunLoop, WorkerRunLoopWaitsForVirtualTimeAndFiresItsTimers) {
    ManualClock clock;
    std::atomic<int> fired{0};
    std::atomic<bool> returned{false};
    DispatchQueue::global().async([&] {
        auto timer = plat::Timer::scheduledTimer(0.5, true, [&](plat::Timer&) { fired.fetch_add(1); });
        // The timer is due at 0.5 and 1.0 within this run; its next firing, at 1.5, falls after
        // the end at 1.2.
        RunLoop::current().runFor(1.2);
        timer->invalidate();
        returned = true;
    });
    clock.advance(1.0);
    EXPECT_EQ(fired, 2);
    // At 1.0 both firings are done, but the worker's run still has 0.2 to go.
    EXPECT_FALSE(returned);
    clock.advance(0.2);
    EXPECT_TRUE(returned);
    EXPECT_EQ(fired, 2);
}

TEST(RunLoop, BlockWaitingInsideAWorkersNestedRunLetsTheClockSettle) {
    ManualClock clock;
    plat::Semaphore release(0);
    std::atomic<bool> itemDone{false};
    std::atomic<bool> returned{false};
    DispatchQueue::global().async([&] {
        // Posted before the loop runs, so the block is executed, and blocks, inside the runFor()
        // below.
        RunLoop::current().post([&] {
            release.wait();
            itemDone = true;
        });
        RunLoop::current().runFor(10.0);
        returned = true;
    });
    clock.advance(1.0);  // returns although the worker's thread is blocked in its nested run
    EXPECT_FALSE(itemDone);
    release.signal();
    // Moves no time, but lets the worker finish the item that the signal has just released.
    clock.advance(0);
    EXPECT_TRUE(itemDone);
    EXPECT_FALSE(returned);
    // 1 + 0 + 9 reaches the 10 seconds of the nested run; the time spent blocked does not extend
    // it.
    clock.advance(9.0);
    EXPECT_TRUE(returned);
}

TEST(RunLoop, FileDescriptorSourceCallsItsHandlerOnTheLoopThread) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    bool onMain = false;
    int source = RunLoop::main().addFdSource(fds[0], POLLIN, [&](short revents) {
        if (revents & POLLIN) {
            char buffer[16];
            auto n = read(fds[0], buffer, sizeof buffer);
            // read() gives -1 on failure, which would turn into a huge length if passed to
            // append() as it is.
            received.append(buffer, n > 0 ? n : 0);
            onMain = RunLoop::isMainThread();
        }
    });
    std::thread writer([&] { ASSERT_EQ(write(fds[1], "ping", 4), 4); });
    EXPECT_TRUE(plat::testing::waitUntil([&] { return received == "ping"; }));
    writer.join();
    // Removed before the descriptors are closed, so that the loop does not go on polling a number
    // that is closed or already reused.
    RunLoop::main().removeFdSource(source);
    EXPECT_TRUE(onMain);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
