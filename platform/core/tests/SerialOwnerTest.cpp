/*
 * Checks that the owner runs blocks one after another on its own queue and hands their results
 * back to the caller. State captured by the blocks has no lock of its own: it is touched inside
 * post() or run() only, and read by returning it from run().
 */
#include "platform/core/ProgrammingError.h"
#include "platform/core/SerialOwner.h"
#include "platform/core/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::SerialOwner;

TEST(SerialOwner, RunsBlocksOneAtATimeInTheOrderTheyCame) {
    SerialOwner owner("test.owner");
    std::vector<std::string> order;  // only touched on the owner's queue
    owner.post([&order] { order.push_back("posted"); });
    // run() returns after its block, which comes behind the earlier post, so the size already
    // counts both entries.
    EXPECT_EQ(owner.run([&order] {
        order.push_back("run");
        return order.size();
    }),
              2u);
    EXPECT_EQ(owner.run([&order] { return order; }), (std::vector<std::string>{"posted", "run"}));
}

TEST(SerialOwner, GivesResultsThatCannotBeMadeEmpty) {
    SerialOwner owner("test.owner.moves");
    auto owned = std::make_unique<int>(7);
    // A unique_ptr cannot be copied, so the result has to be moved all the way out. The capture is
    // by reference, which is why owned is empty afterwards.
    auto taken = owner.run([&owned] { return std::move(owned); });
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
    EXPECT_FALSE(owned);
}

TEST(SerialOwner, ABlockThatComesBackStopsInsteadOfDeadlocking) {
    SerialOwner owner("test.owner.reentry");
    // The inner run() would wait for the very block it is called from. The error it throws passes
    // through the outer run() to the test.
    EXPECT_THROW(owner.run([&owner] { owner.run([] {}); }), plat::ProgrammingError);
    // The queue is free again afterwards.
    EXPECT_EQ(owner.run([] { return 1; }), 1);
}

TEST(SerialOwner, CallersOnOtherThreadsTakeTurns) {
    SerialOwner owner("test.owner.threads");
    long counter = 0;  // only touched on the owner's queue
    {
        // The vector goes at the end of this scope; the total of 4 x 1000 below relies on the
        // threads being done by then.
        std::vector<plat::Thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back("owner.test", [&owner, &counter] {
                for (int i = 0; i < 1000; ++i) {
                    owner.run([&counter] { ++counter; });
                }
            });
        }
    }
    EXPECT_EQ(owner.run([&counter] { return counter; }), 4000);
}

}  // namespace
