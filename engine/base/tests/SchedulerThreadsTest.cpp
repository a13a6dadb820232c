#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lumo2d {
namespace {

// Functions queued from four threads while the main thread ticks each run once, on the main thread, in
// the order their thread queued them.
TEST(SchedulerThreads, QueuedFunctionsRunOnceInOrderOnTheMainThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10000;
    Scheduler scheduler;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kThreads);  // touched on the main thread only
    int offMainThread = 0;

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler.performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) {
                        ++offMainThread;
                    }
                    ran[t].push_back(i);
                });
            }
            finished.fetch_add(1);
        });
    }
    while (finished.load() < kThreads) {
        scheduler.update(1.0f / 60);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    scheduler.update(1.0f / 60);

    EXPECT_EQ(offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(ran[t][i], i) << "thread " << t;
        }
    }
}

}  // namespace
}  // namespace lumo2d
