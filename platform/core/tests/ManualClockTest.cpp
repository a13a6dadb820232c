/*
 * Checks the manual clock itself: what Clock reads while one is installed, how advance() meets
 * deadlines, and how waitUntil() keeps its bound. A ManualClock is in force for its own scope, so
 * the tests use inner blocks or a unique_ptr to go from real to virtual time and back. Delays
 * posted to the main queue show which clock they follow at each point.
 */
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using plat::Clock;
using plat::DispatchQueue;
using plat::testing::ManualClock;

TEST(ManualClock, ReadsVirtualTimeWhileInstalled) {
    const double wallStart = 1'700'000'000.0;
    {
        // Monotonic time starts at 0 and wall time at the given value; both move by the same 2.5
        // below.
        ManualClock clock(wallStart);
        EXPECT_TRUE(Clock::isManual());
        EXPECT_EQ(Clock::now(), 0.0);
        EXPECT_EQ(Clock::wallNow(), wallStart);
        clock.advance(2.5);
        EXPECT_EQ(Clock::now(), 2.5);
        EXPECT_EQ(Clock::wallNow(), wallStart + 2.5);
        // One manual clock at a time: a second is refused while the first is installed.
        EXPECT_THROW(ManualClock second, plat::ProgrammingError);
    }
    EXPECT_FALSE(Clock::isManual());
    // Real time is back, and it is taken to be later than wallStart.
    EXPECT_GT(Clock::wallNow(), wallStart);
}

TEST(ManualClock, SmallStepsReachADeadlineDespiteRounding) {
    ManualClock clock;
    int fired = 0;
    DispatchQueue::main().after(1.0, [&] { ++fired; });
    for (int i = 0; i < 10; ++i) {
        // Ten times 0.1 adds up to slightly less than 1.0 in doubles, so an exact comparison with
        // the deadline would miss the block.
        clock.advance(0.1);
    }
    EXPECT_EQ(fired, 1);
}

TEST(ManualClock, PendingDelaysCarryOverWhenTheClockChanges) {
    std::atomic<int> fired{0};
    DispatchQueue::main().after(3.0, [&] { fired.fetch_add(1); });  // real time
    {
        ManualClock clock;
        // The delay begun in real time goes on in virtual time: almost all of the 3.0 is left, so
        // it is still pending after 2.9 and due after 0.1 more.
        clock.advance(2.9);
        EXPECT_EQ(fired, 0);
        clock.advance(0.1);
        EXPECT_EQ(fired, 1);
        DispatchQueue::main().after(0.02, [&] { fired.fetch_add(1); });  // left pending
    }
    // The second delay was never reached by the manual clock, so real time has to finish it after
    // the scope ends.
    EXPECT_TRUE(plat::testing::waitUntil([&] { return fired.load() == 2; }));
}

// A condition that stays false while it keeps the queues busy must not hold the wait past its bound.
TEST(ManualClock, AWaitEndsByItsBoundWhileItsConditionKeepsPostingWork) {
    struct Case {
        const char* name;
        bool manual;
        bool onMain;
    };
    const Case cases[] = {
        {"main queue, manual clock", true, true},
        {"global queue, manual clock", true, false},
        {"main queue, real clock", false, true},
    };
    const double bound = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ManualClock> clock;
        if (c.manual) {
            clock = std::make_unique<ManualClock>();
        }
        // Shared with the blocks, as one on the global queue may still run after this round has
        // ended.
        auto posted = std::make_shared<std::atomic<int>>(0);
        DispatchQueue queue = c.onMain ? DispatchQueue::main() : DispatchQueue::global();
        // Real time is measured in each case, since the bound must hold however the virtual clock
        // moves.
        const double start = Clock::realNow();
        const bool held = plat::testing::waitUntil(
            [&] {
                // Each check of the condition posts another block, so the queue keeps getting new
                // work while the wait lasts.
                queue.async([posted] { posted->fetch_add(1); });
                return false;
            },
            bound);
        const double waited = Clock::realNow() - start;
        EXPECT_FALSE(held);
        EXPECT_GE(waited, bound);
        EXPECT_LT(waited, bound + 0.1);
        // More than one block must have run during the wait, which shows that the queue was really
        // served and not just filled.
        EXPECT_GT(posted->load(), 1);
        plat::testing::runOnMain([] {});  // the blocks still queued on the main queue run first
    }
}

}  // namespace
