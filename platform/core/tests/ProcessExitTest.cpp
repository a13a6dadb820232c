// The process's exit never runs its exit handlers beside a queue's block: it waits for the block
// (turning the main run loop, which the block may wait for), or leaves without them when the grace
// ends first, and no block submitted during them runs. Each case is a child process whose static
// witness, destroyed among the exit handlers, tells by its exit code what it found there.

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

namespace {

using plat::DispatchQueue;

constexpr int kStatus = 3;

struct Shared {
    std::atomic<bool> blockDone{false};
    plat::Semaphore exitHandlersRun;
    plat::Semaphore never;
};
Shared* const g_shared = new Shared;  // used by blocks that may outlive every static

// Destroyed among the exit handlers; runs the case's check there.
struct Witness {
    void (*atExit)() = nullptr;
    ~Witness() { atExit(); }
};

// Starts the case: the witness is made after the clock and the queues are in use, so that it goes
// before them at exit.
void witnessExit(void (*atExit)()) {
    plat::Clock::now();
    DispatchQueue::global().async([] {});
    static Witness witness;
    witness.atExit = atExit;
}

TEST(ProcessExit, WaitsForABlockThatWaitsForTheMainQueue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            witnessExit([] { _exit(g_shared->blockDone ? 5 : 8); });
            DispatchQueue::global().async([] {
                DispatchQueue::main().sync([] {});
                g_shared->blockDone = true;
            });
            plat::ProcessExit::leave(kStatus, 30.0);
        },
        ::testing::ExitedWithCode(5), "");
}

TEST(ProcessExit, LeavesWithoutTheExitHandlersWhenABlockOutlastsTheGrace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            witnessExit([] {
                g_shared->exitHandlersRun.signal();
                g_shared->never.wait(10.0);
                _exit(6);
            });
            DispatchQueue::global().async([] {
                g_shared->exitHandlersRun.wait();
                _exit(7);  // ran beside the exit handlers
            });
            plat::ProcessExit::leave(kStatus, 0.1);
        },
        ::testing::ExitedWithCode(kStatus), "");
}

TEST(ProcessExit, NoBlockStartsDuringTheExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            witnessExit([] {
                DispatchQueue::serial("late").async([] { _exit(9); });
                DispatchQueue::global().async([] { _exit(9); });
                g_shared->never.wait(0.5);
            });
            plat::ProcessExit::leave(kStatus, 1.0);
        },
        ::testing::ExitedWithCode(kStatus), "");
}

}  // namespace
