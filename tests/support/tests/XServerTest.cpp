#include "tests/support/XServer.h"

#include <gtest/gtest.h>

namespace {

// A display another server already serves (another program's, in the same namespace) is never
// handed out: the second server takes the next one, and each display is its own server's.
TEST(XServer, NeverHandsOutADisplayAnotherServerHolds) {
    const auto first = support::startXServer(230, "64x64x24");
    ASSERT_TRUE(first);
    const auto second = support::startXServer(std::stoi(first->display.substr(1)), "64x64x24");
    ASSERT_TRUE(second);
    EXPECT_NE(second->display, first->display);
    EXPECT_EQ(support::xdotool(second->display, {"getdisplaygeometry"}).exitCode, 0) << second->display;
}

}  // namespace
