// The peer's sleep waits on the project's clock.
#include "platform/core/ManualClock.h"
#include "platform/peer/Sleep.h"

#include <gtest/gtest.h>

TEST(PeerSleep, WaitsOnTheProjectClock) {
    plat::testing::ManualClock clock;
    plat::peer::sleep(2500);
    EXPECT_DOUBLE_EQ(clock.now(), 2.5);
}
