#include "platform/core/ConditionLock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::testing::ManualClock;

constexpr int kDataWaiting = 1;
constexpr int kEmpty = 2;

// A consumer thread that takes one item at a time from a pool guarded by a condition lock.
struct Pool {
    plat::ConditionLock lock{kEmpty};
    std::deque<int> items;      // guarded by lock
    std::vector<int> consumed;  // written by the consumer only
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};

    void produce(int item) {
        lock.lock();
        items.push_back(item);
        lock.unlockWithCondition(kDataWaiting);
    }
    void consume() {
        while (!stop) {
            lock.lockWhenCondition(kDataWaiting);
            if (!items.empty()) {
                consumed.push_back(items.front());
                items.pop_front();
            }
            lock.unlockWithCondition(items.empty() ? kEmpty : kDataWaiting);
        }
        ended = true;
    }
};

TEST(Thread, AdvanceReturnsOnceAConsumerHasHandledWhatWokeIt) {
    ManualClock clock;
    auto pool = std::make_shared<Pool>();
    plat::Thread consumer("test consumer", [pool] { pool->consume(); });
    clock.advance(0);
    EXPECT_TRUE(pool->consumed.empty());

    pool->produce(1);
    pool->produce(2);
    clock.advance(0);
    EXPECT_EQ(pool->consumed, (std::vector<int>{1, 2}));
    EXPECT_EQ(pool->lock.condition(), kEmpty);

    pool->stop = true;
    pool->lock.lock();
    pool->lock.unlockWithCondition(kDataWaiting);  // one more pass, then it ends
    clock.advance(0);
    EXPECT_TRUE(pool->ended);
    consumer.join();
}

// An object whose own thread holds the last reference to it goes on that thread; the thread is
// joined later instead of waiting for itself.
TEST(Thread, AnOwnerReleasedOnItsOwnThreadGoesCleanly) {
    struct Owner {
        plat::Thread thread;
        std::atomic<bool> go{false};
    };
    std::atomic<int> gone{0};
    for (int i = 0; i < 3; ++i) {
        auto owner = std::make_shared<Owner>();
        std::weak_ptr<Owner> watch = owner;
        owner->thread = plat::Thread(
            "test owner",
            [owner, &gone]() mutable {
                while (!owner->go) {
                }
                ++gone;
                owner.reset();  // the owner goes here, with its Thread
            },
            plat::Thread::Counting::Uncounted);
        owner->go = true;
        owner.reset();
        while (!watch.expired()) {
        }
    }
    EXPECT_EQ(gone, 3);
}

// Starts a thread that lets its own Thread go, and returns once that thread has ended.
void endAThreadOnItsOwn() {
    struct Own {
        std::mutex lock;
        std::condition_variable changed;
        std::unique_ptr<plat::Thread> thread;
        pid_t tid = 0;
    };
    static Own* own = new Own;  // still used by the thread at exit
    std::unique_lock lock(own->lock);
    own->thread = std::make_unique<plat::Thread>(
        "test self end",
        [] {
            std::unique_lock held(own->lock);
            own->changed.wait(held, [] { return own->thread != nullptr; });
            auto self = std::move(own->thread);
            own->tid = gettid();
            held.unlock();
            own->changed.notify_all();
            self.reset();
        },
        plat::Thread::Counting::Uncounted);
    own->changed.wait(lock, [] { return own->tid != 0; });
    lock.unlock();
    const std::string task = "/proc/self/task/" + std::to_string(own->tid);
    while (access(task.c_str(), F_OK) == 0) {
        std::this_thread::yield();
    }
}

// A thread started from one that gives up preempting (as the I/O thread does) is scheduled as usual.
TEST(Thread, OneStartedFromABatchThreadIsScheduledAsUsual) {
    int policy = -1;
    std::thread starter([&policy] {
        sched_param none{};
        ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_BATCH, &none), 0);
        plat::Thread started(
            "sched", [&policy] { policy = sched_getscheduler(0); }, plat::Thread::Counting::Uncounted);
        started.join();
    });
    starter.join();
    EXPECT_EQ(policy, SCHED_OTHER);
}

// A thread that lets itself go after the exit stops have joined the last such threads is not left
// unjoined (the thread sanitizer's check at exit calls that a leak).
TEST(Thread, OneLettingItselfGoAfterTheExitStopsIsNotLeft) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(endAThreadOnItsOwn);  // runs after the exit stops, which register next
            plat::Thread::stopAtExit(plat::Thread::ExitStage::IoService, [] {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
