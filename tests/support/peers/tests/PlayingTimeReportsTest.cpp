// The fake dongle's playing times: each second of a stream, held by a pause, set by a seek, ended
// by a stop or by the app going away.

#include "platform/core/ManualClock.h"
#include "tests/support/peers/PlayingTimeReports.h"
#include "tests/support/peers/tests/LoopbackClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr size_t kTimeFrame = 8 + 24 + 4;  // prefix, header, INT32

using support::testing::connectTo;

// The times the app has been sent so far (operation 9, INT32), in order.
std::vector<uint32_t> timesSent(int fd) {
    std::vector<uint32_t> times;
    uint8_t frame[kTimeFrame];
    while (::recv(fd, frame, sizeof frame, MSG_DONTWAIT | MSG_WAITALL) == ssize_t(sizeof frame)) {
        EXPECT_EQ(frame[8], 8);   // media tag
        EXPECT_EQ(frame[16], 9);  // AV_PLAYER_GET_TIME
        times.push_back(uint32_t(frame[32]) | uint32_t(frame[33]) << 8 | uint32_t(frame[34]) << 16 |
                        uint32_t(frame[35]) << 24);
    }
    return times;
}

support::ProjectorFrame media(uint32_t operation, std::vector<uint8_t> payload = {}) {
    support::ProjectorFrame frame;
    frame.tag = 8;
    frame.words = {operation, payload.empty() ? 0u : 1u, uint32_t(payload.size()), 0};
    frame.payload = plat::Data(payload.begin(), payload.end());
    return frame;
}

TEST(PlayingTimeReports, EachSecondOfAStreamUntilItEnds) {
    plat::testing::ManualClock clock;
    support::FakeProjector projector;
    const int app = connectTo(projector.port());
    ASSERT_GE(app, 0);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return projector.isConnected(); }));
    auto reports = support::PlayingTimeReports::create(projector);

    reports->observe(media(1));  // AV_FILE_START
    clock.advance(2.5);          // the ticks write on the main thread: on the socket by now
    EXPECT_EQ(timesSent(app), (std::vector<uint32_t>{1, 2}));

    reports->observe(media(11));  // pause: the count holds
    clock.advance(2);
    EXPECT_EQ(timesSent(app), std::vector<uint32_t>{});
    reports->observe(media(12));                 // resume
    reports->observe(media(10, {30, 0, 0, 0}));  // seek to 30 s
    clock.advance(1);
    EXPECT_EQ(timesSent(app), std::vector<uint32_t>{31});

    reports->observe(media(2));  // stop
    clock.advance(3);
    EXPECT_EQ(timesSent(app), std::vector<uint32_t>{});

    reports->observe(media(22));  // a song starts anew; the app then goes away
    clock.advance(1);
    EXPECT_EQ(timesSent(app), std::vector<uint32_t>{1});
    ::close(app);
    ASSERT_TRUE(projector.waitForDisconnection());
    clock.advance(1);
    // The song ended with its app: the next app hears nothing until it starts a stream itself.
    const int next = connectTo(projector.port());
    ASSERT_GE(next, 0);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return projector.isConnected(); }));
    clock.advance(3);
    EXPECT_EQ(timesSent(next), std::vector<uint32_t>{});
    ::close(next);
}

}  // namespace
