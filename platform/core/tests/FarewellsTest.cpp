/*
 * Checks that Farewells::runUntilGone() returns as soon as no token is held, and at its time limit
 * otherwise. Tokens raise the pending count and lower it when they are destroyed or done. Under
 * the manual clock the wait itself moves time, so the elapsed time shows exactly when it ended.
 */
#include "platform/core/Clock.h"
#include "platform/core/Farewells.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using plat::Farewells;
using plat::testing::ManualClock;

// The quit waits as long as a goodbye is on its way, and no longer.
TEST(Farewells, WaitEndsWhenTheLastGoodbyeLeaves) {
    ManualClock clock;
    const double start = clock.now();
    EXPECT_TRUE(Farewells::runUntilGone(1.0));
    EXPECT_EQ(clock.now(), start);

    // Optional, so that a timer's block can end the token by resetting it.
    std::optional<Farewells::Token> first = Farewells::begin();
    std::optional<Farewells::Token> second = Farewells::begin();
    EXPECT_EQ(Farewells::pending(), 2);
    auto a = plat::Timer::scheduledTimer(0.1, false, [&](plat::Timer&) { first.reset(); });
    auto b = plat::Timer::scheduledTimer(0.3, false, [&](plat::Timer&) { second.reset(); });

    // The first token leaves at 0.1, but the wait goes on to 0.3, when the second one does, and
    // not to the limit of 1.0.
    EXPECT_TRUE(Farewells::runUntilGone(1.0));
    EXPECT_NEAR(clock.now() - start, 0.3, 1e-6);
    EXPECT_EQ(Farewells::pending(), 0);
}

TEST(Farewells, GraceBoundsAGoodbyeThatNeverLeaves) {
    ManualClock clock;
    const double start = clock.now();
    Farewells::Token stuck = Farewells::begin();
    // The move hands the goodbye over: the source no longer holds it, and the count stays at 1.
    Farewells::Token moved = std::move(stuck);
    EXPECT_FALSE(stuck.isHeld());
    EXPECT_EQ(Farewells::pending(), 1);

    EXPECT_FALSE(Farewells::runUntilGone(0.5));
    EXPECT_NEAR(clock.now() - start, 0.5, 1e-6);
    moved.done();
    EXPECT_EQ(Farewells::pending(), 0);
}

}  // namespace
