#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace lumo2d {
namespace {

// Ids start at 1 in a fresh process and go up by one per Ref. The check runs in a re-executed child,
// where no Ref was made before.
TEST(RefDeathTest, IdsStartAtOneAndCountUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ref first;
            Ref second;
            std::exit(first.m_ID == 1 && second.m_ID == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Threads that make Refs at once never share an id.
TEST(Ref, IdsAreDistinctAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 10000;
    std::vector<std::vector<unsigned int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Ref* object = new Ref();
                ids[t].push_back(object->m_ID);
                object->release();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<unsigned int> distinct;
    for (const auto& list : ids) {
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace lumo2d
