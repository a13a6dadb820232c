#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "tests/support/ThreadSwitches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::Scheduler;

// On the real clock the scheduler's thread sleeps until the first deadline: events due later leave
// it asleep, and one due sooner still wakes it and fires first.
TEST(Scheduler, OnlyASoonerEventWakesItsThread) {
    auto& scheduler = Scheduler::shared();
    std::mutex mutex;
    std::vector<std::string> fired;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            fired.push_back(name);
        };
    };
    const double start = plat::Clock::now();
    std::vector<Scheduler::EventId> waiting{scheduler.schedule(start + 30, record("first"))};
    const long before = support::settledSwitchesOfThread("plat.scheduler");
    ASSERT_GE(before, 0);
    for (int i = 0; i < 20; ++i) {
        waiting.push_back(scheduler.schedule(start + 31, record("later")));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LE(support::switchesOfThread("plat.scheduler") - before, 2) << "later events woke the thread";

    const double soon = plat::Clock::now() + 0.05;
    scheduler.schedule(soon, record("sooner"));
    for (int i = 0; i < 200 && plat::Clock::now() < soon + 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mutex);
        if (!fired.empty()) {
            break;
        }
    }
    for (auto id : waiting) {
        EXPECT_TRUE(scheduler.cancel(id));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(fired, std::vector<std::string>{"sooner"});
}

// A cancelled first event leaves its thread nothing to wake for: the thread waits for the next
// deadline from then on, not for the cancelled one.
TEST(Scheduler, ACancelledFirstEventDoesNotWakeItsThreadWhenDue) {
    auto& scheduler = Scheduler::shared();
    std::atomic<bool> fired = false;
    const double start = plat::Clock::now();
    const auto later = scheduler.schedule(start + 30, [&] { fired = true; });
    const auto first = scheduler.schedule(start + 1.0, [&] { fired = true; });
    support::settledSwitchesOfThread("plat.scheduler");  // asleep until the first deadline
    ASSERT_TRUE(scheduler.cancel(first));
    const long before = support::settledSwitchesOfThread("plat.scheduler");
    std::this_thread::sleep_for(std::chrono::duration<double>(start + 1.4 - plat::Clock::now()));
    EXPECT_EQ(support::switchesOfThread("plat.scheduler"), before) << "the cancelled event's deadline woke it";
    EXPECT_TRUE(scheduler.cancel(later));
    EXPECT_FALSE(fired);
}

}  // namespace
