// The fake dongle's two channels keep the order in which the bytes reached the host.

#include "platform/core/ManualClock.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/tests/LoopbackClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using support::testing::connectTo;

// A frame written before a picture connection is made is on record once that connection is
// counted, round after round: a test that checks "key first" by the counts sees the truth.
TEST(FakeDongleHost, AControlFrameSentBeforeAPictureConnectionIsRecordedFirst) {
    plat::testing::ManualClock clock;
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const int control = connectTo(host.dongle().remotePort());
    ASSERT_GE(control, 0);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return host.dongle().connections() == 1; }));

    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        const auto frame = support::FakeDongle::frame("1:" + std::to_string(round));
        ASSERT_EQ(::send(control, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        const int picture = connectTo(host.projector().port());
        ASSERT_GE(picture, 0);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return host.projector().connectionsAccepted() == round + 1; }));
        const auto frames = host.dongle().frames();
        ASSERT_EQ(frames.size(), size_t(round + 1)) << "round " << round;
        EXPECT_EQ(frames.back(), frame);
        ::close(picture);
        ASSERT_TRUE(host.projector().waitForDisconnection());
    }
    ::close(control);
}

}  // namespace
