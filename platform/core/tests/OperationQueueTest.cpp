/*
 * Checks order, width, suspension and cancellation of the queue without relying on lucky timing.
 * Semaphores hold operations at a known point, atomics record what ran, and advancing the manual
 * clock gives the queue its chance to run what it may before the counts are read. The blocks
 * capture locals by reference, so each test waits for the queue to finish before it returns.
 */
#include "platform/core/ManualClock.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using plat::OperationQueue;
using plat::testing::ManualClock;

TEST(OperationQueue, OneWideQueueRunsInOrderAndASuspendedOneRunsNothingUntilResumed) {
    ManualClock clock;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.suspend();
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 20; ++i) {
        queue.add([&, i] {
            // fetch_add returns the value from before, so anything but 0 means another operation
            // is still between its own add and sub.
            if (inside.fetch_add(1) != 0) {
                overlapped = true;
            }
            std::lock_guard lock(mutex);
            order.push_back(i);
            inside.fetch_sub(1);
        });
    }
    // Gives a queue that ignored the suspension the chance to run something before the checks.
    clock.advance(1.0);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(queue.operationCount(), 20u);
    EXPECT_TRUE(queue.isSuspended());

    queue.resume();
    queue.waitUntilAllOperationsAreFinished();

    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, CancelAllLetsTheRunningOperationFinishAndDropsTheQueuedOnes) {
    ManualClock clock;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // These two pin the first operation: started tells the test that it is running, and release
    // keeps it running until cancelAll() has been called.
    plat::Semaphore started(0);
    plat::Semaphore release(0);
    std::atomic<bool> firstFinished{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<int> laterRuns{0};
    auto first = queue.add([&] {
        started.signal();
        release.wait();
        // The variable first is still being initialised when this block is made, so the block
        // finds its own operation at the front of the queue's list, where a running one stays.
        sawCancel = queue.operations().front()->isCancelled();
        firstFinished = true;
    });
    auto second = queue.add([&] { laterRuns.fetch_add(1); });
    auto third = queue.add([&] { laterRuns.fetch_add(1); });
    started.wait();
    EXPECT_TRUE(first->isExecuting());
    EXPECT_EQ(queue.operations(), (std::vector<std::shared_ptr<plat::Operation>>{first, second, third}));

    queue.cancelAll();
    release.signal();
    queue.waitUntilAllOperationsAreFinished();
    // A dropped operation that ran late after all would show in laterRuns by the end of this.
    clock.advance(1.0);

    EXPECT_TRUE(firstFinished);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(laterRuns, 0);
    // A cancelled operation counts as finished although its block never ran.
    EXPECT_TRUE(second->isCancelled() && second->isFinished());
    EXPECT_TRUE(third->isFinished());
}

TEST(OperationQueue, WidthBoundsHowManyRunAtOnce) {
    ManualClock clock;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    plat::Semaphore release(0);
    std::atomic<int> started{0};
    for (int i = 0; i < 6; ++i) {
        queue.add([&] {
            started.fetch_add(1);
            release.wait();
        });
    }
    clock.advance(0);  // three run and wait; the others may not start
    EXPECT_EQ(started, 3);
    // One signal for each operation: three free those already waiting, and the other three are
    // kept in the semaphore's count for those that start later.
    for (int i = 0; i < 6; ++i) {
        release.signal();
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(started, 6);
}

}  // namespace
