// The network dealer against a fake receiver on loopback, on the manual clock: heartbeats, the
// one failure report, calls, and a reverse connection that never comes up.

#include "app/receivers/ZKJSONRPCRequest.h"
#include "app/receivers/ZKNetworkDealer.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Log.h"
#include "tests/support/peers/FakeReverseReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

namespace {

using plat::testing::ManualClock;
using plat::testing::waitUntil;
using support::FakeReverseReceiver;

// The exact bytes heartbeats() searches for, so key order and the lack of spaces matter: a body
// with the same meaning but another layout would not be counted.
const std::string kHeartbeat = R"({"jsonrpc":"2.0","method":"heartbeat"})";

// Starts a dealer as soon as it is built and counts its callbacks. The counters are atomic because
// the callbacks may run on another thread while the test polls. Both callbacks capture this, and
// the atomic members rule out copying or moving, so the captured address stays right.
struct Dealer {
    explicit Dealer(uint16_t port, long heartbeatInterval = 1)
        : dealer(ZKNetworkDealer::create("127.0.0.1", port, std::nullopt)) {
        dealer->setHeartbeatInterval(heartbeatInterval);
        dealer->startWithSuccess([this] { ++succeeded; }, [this](const auto&) { ++failed; });
    }
    std::shared_ptr<ZKNetworkDealer> dealer;
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
};

// Counts the requests whose header block is followed directly by the heartbeat body. Tying the
// match to the blank line keeps other calls, and heartbeat text elsewhere in a request, out of the
// count.
size_t heartbeats(const FakeReverseReceiver& fake) {
    size_t count = 0;
    for (const auto& request : fake.requests()) {
        count += request.find("\r\n\r\n" + kHeartbeat) != std::string::npos;
    }
    return count;
}

TEST(NetworkDealer, HeartbeatsEverySecondUntilTheReceiverStopsAnswering) {
    ManualClock clock;
    plat::LogCapture log;
    FakeReverseReceiver fake;
    Dealer link(fake.port());
    ASSERT_TRUE(waitUntil([&] { return link.succeeded == 1; }));
    EXPECT_TRUE(log.contains("reverse complete"));
    // The first heartbeat is due with no time passing, so a step of zero is enough to bring it
    // out.
    clock.advance(0);
    ASSERT_TRUE(waitUntil([&] { return heartbeats(fake) == 1; }));
    // Each step waits for its own heartbeat before the clock moves again, so the count equals the
    // loop variable: two after one second, three after two.
    for (size_t second = 2; second <= 3; ++second) {
        clock.advance(1.0);
        ASSERT_TRUE(waitUntil([&] { return heartbeats(fake) == second; }));
    }

    fake.setMode(FakeReverseReceiver::Mode::Silent);
    clock.advance(1.0);  // the fourth heartbeat goes unanswered
    ASSERT_TRUE(waitUntil([&] { return heartbeats(fake) == 4; }));
    // The limit is ten seconds after the unanswered heartbeat: 9.9 must not report a failure, and
    // the further 0.1 must.
    clock.advance(9.9);
    EXPECT_EQ(link.failed, 0);
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return link.failed == 1; }));
    // Five more intervals pass without a fifth heartbeat or a second report, so the failure also
    // ended the heartbeats.
    clock.advance(5.0);
    EXPECT_EQ(heartbeats(fake), 4u);
    EXPECT_EQ(link.failed, 1);
}

TEST(NetworkDealer, SendJSONRPCReturnsTheAnswer) {
    ManualClock clock;
    FakeReverseReceiver fake;
    const std::string body = R"({"jsonrpc":"2.0","result":true,"id":1})";
    // The length is computed from the body, so the reply stays well formed if the text is edited.
    fake.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    Dealer link(fake.port(), 0);
    ASSERT_TRUE(waitUntil([&] { return link.succeeded == 1; }));
    // The call hands back the answer as its return value, so it runs on a thread of its own while
    // this one polls the future; wait_for with zero seconds only looks and does not block.
    auto answer = std::async(std::launch::async, [&] {
        std::optional<plat::Error> error;
        return link.dealer->sendJSONRPC(*ZKJSONRPCRequest::create("ask", std::nullopt, plat::Value(1)), &error);
    });
    ASSERT_TRUE(waitUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    auto response = answer.get();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->result(), plat::Value(true));
    EXPECT_EQ(response->aId(), plat::Value(1));
    EXPECT_EQ(heartbeats(fake), 0u);  // interval 0: none
}

TEST(NetworkDealer, FailureIsReportedOnceForEitherConnection) {
    {
        FakeReverseReceiver fake;
        fake.setReverseAnswer("");  // the reverse connection never comes up
        Dealer link(fake.port());
        ASSERT_TRUE(waitUntil([&] { return link.failed == 1; }));
        // An expected false means the condition has to stay false for the whole window: no second
        // report and no late success.
        EXPECT_FALSE(waitUntil([&] { return link.failed > 1 || link.succeeded > 0; }, 0.3));
    }
    {
        FakeReverseReceiver fake;
        Dealer link(fake.port(), 0);
        ASSERT_TRUE(waitUntil([&] { return link.succeeded == 1; }));
        fake.closeReverse();
        ASSERT_TRUE(waitUntil([&] { return link.failed == 1; }));
        // Closing a link that has already failed must not produce another report.
        link.dealer->close();
        EXPECT_FALSE(waitUntil([&] { return link.failed > 1; }, 0.3));
    }
}

// A start issued from the failure callback is not met by the end of the link before it: the link
// is closed before the callback runs, and later news from the old connections does nothing.
TEST(NetworkDealer, AStartFromTheFailureCallbackStaysUp) {
    FakeReverseReceiver fake;
    auto dealer = ZKNetworkDealer::create("127.0.0.1", fake.port(), std::nullopt);
    dealer->setHeartbeatInterval(0);
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
    // A std::function, so that the lambda can call itself by name. Only the first failure starts
    // again; a second would just be counted, which lets the check below see it and prevents an
    // endless chain of restarts.
    std::function<void()> start = [&] {
        dealer->startWithSuccess([&] { ++succeeded; },
                                 [&](const auto&) {
                                     if (++failed == 1) {
                                         start();
                                     }
                                 });
    };
    start();
    ASSERT_TRUE(waitUntil([&] { return succeeded == 1; }));
    fake.closeReverse();
    ASSERT_TRUE(waitUntil([&] { return succeeded == 2; }));
    EXPECT_FALSE(waitUntil([&] { return failed > 1; }, 0.5));
    // The weak pointer shows when the last owner has let go, which can be later than reset() if
    // another thread still holds the dealer.
    std::weak_ptr<ZKNetworkDealer> gone = dealer;
    dealer.reset();  // before the counters its callbacks count with
    EXPECT_TRUE(waitUntil([&] { return gone.expired(); }));
}

// No link is started, so the ports only tell the two dealers apart. Unregistering the one on port
// 2 still empties the slot that holds the one on port 1: the argument is not matched against the
// current dealer.
TEST(NetworkDealer, CurrentDealerSlot) {
    auto dealer = ZKNetworkDealer::create("127.0.0.1", 1, std::nullopt);
    ZKNetworkDealer::registerDealer(dealer);
    EXPECT_EQ(ZKNetworkDealer::currentDealer(), dealer);
    ZKNetworkDealer::unregisterDealer(ZKNetworkDealer::create("127.0.0.1", 2, std::nullopt));
    EXPECT_EQ(ZKNetworkDealer::currentDealer(), nullptr);
}

}  // namespace
