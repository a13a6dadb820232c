/*
 * Checks ConditionLock and Semaphore under a manual clock, so time-outs are exact and need no real
 * waiting. Waiters on the global queue are driven by advance(), which returns once they wait or
 * have ended; the atomics they write can then be checked. Waits made on the main thread move
 * virtual time themselves, so those checks read the clock afterwards.
 */
#include "platform/core/Clock.h"
#include "platform/core/ConditionLock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using plat::ConditionLock;
using plat::DispatchQueue;
using plat::testing::ManualClock;

constexpr int kDataWaiting = 1;
constexpr int kEmpty = 2;

TEST(ConditionLock, ConsumerWakesOnlyWhenUnlockedWithItsCondition) {
    ManualClock clock;
    ConditionLock lock(kEmpty);
    std::atomic<int> taken{0};
    lock.lock();
    DispatchQueue::global().async([&] {
        lock.lockWhenCondition(kDataWaiting);
        taken.fetch_add(1);
        lock.unlockWithCondition(kEmpty);
    });
    clock.advance(0);  // the consumer is now waiting
    EXPECT_EQ(taken, 0);

    // Lets the lock go with the condition unchanged: the consumer must stay waiting although the
    // lock is free.
    lock.unlockWithCondition(kEmpty);
    clock.advance(0);
    EXPECT_EQ(taken, 0);

    // The lock is free again, as the waiting consumer does not hold it.
    ASSERT_TRUE(lock.tryLock());
    lock.unlockWithCondition(kDataWaiting);
    clock.advance(0);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(lock.condition(), kEmpty);
}

TEST(ConditionLock, TimedWaitsEndAtTheVirtualDeadline) {
    ManualClock clock;
    ConditionLock lock(kEmpty);
    std::atomic<int> result{-1};
    std::atomic<double> endedAt{0};
    DispatchQueue::global().async([&] {
        // The result stays -1 while the wait lasts, then becomes 1 for the lock taken or 0 for a
        // time-out.
        result = lock.lockWhenCondition(kDataWaiting, 5.0) ? 1 : 0;
        endedAt = plat::Clock::now();
    });
    clock.advance(4.9);
    EXPECT_EQ(result, -1);
    clock.advance(0.1);
    EXPECT_EQ(result, 0);
    EXPECT_DOUBLE_EQ(endedAt, 5.0);

    // On the main thread nothing else can move time: the wait moves it, up to the deadline.
    ASSERT_TRUE(lock.tryLock());
    EXPECT_FALSE(lock.tryLockWhenCondition(kEmpty));  // held
    // The block releases the lock this thread holds. The clock stands at 5, so it runs at 6, well
    // before the wait's deadline at 8.
    DispatchQueue::global().after(1.0, [&] { lock.unlockWithCondition(kDataWaiting); });
    EXPECT_TRUE(lock.lockWhenCondition(kDataWaiting, 3.0));
    EXPECT_DOUBLE_EQ(plat::Clock::now(), 6.0);
    // The wait above took the lock, so a second attempt runs its full 2 seconds, from 6 to 8, and
    // fails.
    EXPECT_FALSE(lock.lock(2.0));
    EXPECT_DOUBLE_EQ(plat::Clock::now(), 8.0);
    lock.unlock();
    EXPECT_THROW(lock.unlock(), plat::ProgrammingError);
}

TEST(Semaphore, CountsPermitsAndTimesOut) {
    ManualClock clock;
    plat::Semaphore semaphore(1);
    // One initial permit and this one make two: the next two waits pass at once, and the third
    // finds none and times out at 0.5.
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.wait(1.0));
    EXPECT_FALSE(semaphore.wait(0.5));
    EXPECT_DOUBLE_EQ(plat::Clock::now(), 0.5);

    std::atomic<int> passed{0};
    for (int i = 0; i < 3; ++i) {
        DispatchQueue::global().async([&] {
            semaphore.wait();
            passed.fetch_add(1);
        });
    }
    clock.advance(0);
    EXPECT_EQ(passed, 0);
    // Each signal lets one waiter through, so two signals release two of the three and the last
    // one stays.
    semaphore.signal();
    semaphore.signal();
    clock.advance(0);
    EXPECT_EQ(passed, 2);
    semaphore.signal();
    clock.advance(0);
    EXPECT_EQ(passed, 3);
}

}  // namespace
