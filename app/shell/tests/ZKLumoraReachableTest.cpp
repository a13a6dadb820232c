// The internet check against loopback servers: what the result hook and later reads see, where
// the hooks run, the default probe and its time-out, and overlapping checks.

#include "app/shell/ZKLumoraReachable.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/http/HttpResponse.h"
#include "tests/support/SilentTcpPeer.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using plat::testing::waitUntil;
using support::LoopbackHttpService;

// Records each hook with the result read inside it and the queue it ran on.
class RecordingReachableDelegate : public ZKLumoraReachableDelegate {
public:
    // The two hooks run on different queues and the test thread reads the vectors, so each side
    // takes the mutex before touching them.
    void networkReachableValidationWillStart(ZKLumoraReachable&) override {
        std::lock_guard lock(mutex);
        startLabels.push_back(plat::DispatchQueue::currentLabel());
    }
    // Calls back into the checker from inside its own hook, so the value kept is the one visible
    // before the hook returns. It can differ from what a later read gives.
    void networkReachableValidationDidFinish(ZKLumoraReachable& checker) override {
        std::lock_guard lock(mutex);
        finishReads.push_back(checker.reachableReturn());
        finishLabels.push_back(plat::DispatchQueue::currentLabel());
        // Raised last, after the pushes, so a waiter that sees the new count and then takes the
        // mutex finds the vectors filled.
        finished = finished + 1;
    }

    std::mutex mutex;  // guards the vectors
    std::vector<std::string> startLabels, finishLabels;
    std::vector<int> finishReads;
    // Atomic because waitUntil polls it without the mutex.
    std::atomic<int> finished{0};
};

class ZKLumoraReachableTest : public ::testing::Test {
protected:
    TestHome home;
    plat::testing::ManualClock clock;
    LoopbackHttpService server{
        [](const support::RecordedRequest& request) -> std::shared_ptr<plat::http::HttpResponse> {
            if (request.path == "/ok") {
                return LoopbackHttpService::text("<html></html>", 200, "text/html");
            }
            // A redirect to a page that exists: a check that follows it ends on 200 and leaves a
            // second request for /ok in the server's record.
            if (request.path == "/moved") {
                return plat::http::HttpResponse::redirect("/ok", 301);
            }
            return nullptr;  // 404
        }};
};

TEST_F(ZKLumoraReachableTest, ResultsReadInsideTheHookAndAfter) {
    // The string outlives the inner block, while the listener is destroyed at its end. Connecting
    // to this address is then refused instead of left waiting.
    std::string refused;  // a port refused once its listener is gone
    {
        SilentTcpPeer gone;
        refused = gone.url();
    }

    // The value read in the hook and the later one are kept apart because they differ for a 404: 0
    // inside the hook, 1 afterwards.
    struct Case {
        std::string name;
        std::string url;
        int inHook;
        int after;
    };
    const std::vector<Case> cases = {
        {"200", server.baseURL() + "/ok", 2, 2},
        {"404", server.baseURL() + "/missing", 0, 1},
        {"301 to a 200 page", server.baseURL() + "/moved", 2, 2},
        {"refused", refused, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingReachableDelegate>();
        auto checker = ZKLumoraReachable::create(delegate);
        checker->startValidationWithURL(c.url);
        ASSERT_TRUE(waitUntil([&] { return delegate->finished == 1; }));
        // Has to be a wait and not a plain read: in the 404 case the value still changes from 0 to
        // 1 after the count has gone up.
        ASSERT_TRUE(waitUntil([&] { return checker->reachableReturn() == c.after; }));
        std::lock_guard lock(delegate->mutex);
        // Comparing whole vectors also checks the number of calls: a second start or finish
        // recorded by now would add an element and fail.
        EXPECT_EQ(delegate->finishReads, std::vector<int>{c.inHook});
        EXPECT_EQ(delegate->startLabels, std::vector<std::string>{"main"});
        // The finish hook runs on the checker's own queue, which is not the main one, so a
        // delegate must not assume it is on main there.
        EXPECT_EQ(delegate->finishLabels, std::vector<std::string>{checker->queue().label()});
        EXPECT_FALSE(checker->queue().isMain());
    }
    EXPECT_EQ(server.requestsTo("/ok").size(), 2u);  // once directly, once through the redirect
}

TEST_F(ZKLumoraReachableTest, ASilentServerTimesOutToNoAnswer) {
    SilentTcpPeer silent;
    auto delegate = std::make_shared<RecordingReachableDelegate>();
    auto checker = ZKLumoraReachable::create(delegate);
    // The time-out of 0.2 s is counted on the manual clock, so it is reached only by the two
    // advances of 0.1 s below.
    checker->startValidationWithURL(silent.url(), 0.2);
    clock.advance(0.1);
    // The wait has its own limit and must leave the manual clock alone; if it moved that clock,
    // the check would time out here and the expectation would fail.
    EXPECT_FALSE(waitUntil([&] { return delegate->finished > 0; }, 0.2));
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return delegate->finished == 1; }));
    EXPECT_EQ(checker->reachableReturn(), ZKLumoraReachable::kNotResponded);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->finishReads, std::vector<int>{0});
}

// The default probe waits 5.0 s and takes the "CN" page in China, the other page elsewhere.
TEST_F(ZKLumoraReachableTest, TheDefaultProbeFollowsTheCountry) {
    SilentTcpPeer silent;
    // The two pages behave differently on purpose: the general one never answers and the CN one
    // returns 200, so the result alone tells which was probed.
    plat::Value settings(Json::objectValue);
    settings[ZKLumoraReachable::kProbeURLSetting] = silent.url();
    settings[ZKLumoraReachable::kProbeURLSettingCN] = server.baseURL() + "/ok";
    home.writeConfig(settings);

    auto delegate = std::make_shared<RecordingReachableDelegate>();
    auto checker = ZKLumoraReachable::create(delegate);
    plat::DeviceInfo::shared().pinCountry("TW");
    checker->startValidation();
    // 4.9 s is just short of the limit and the check must still be open; the next 0.1 s makes 5.0
    // s and ends it.
    clock.advance(4.9);
    EXPECT_FALSE(waitUntil([&] { return delegate->finished > 0; }, 0.2));
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return delegate->finished == 1; }));
    EXPECT_EQ(checker->reachableReturn(), 0);

    // The same checker and delegate are used again after the country changes, so the country is
    // looked up per check and the count goes on to 2.
    plat::DeviceInfo::shared().pinCountry("CN");
    checker->startValidation();
    ASSERT_TRUE(waitUntil([&] { return delegate->finished == 2; }));
    EXPECT_EQ(checker->reachableReturn(), 2);
    // One request in total: the first check went to the silent peer and never reached this server.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

// A new check clears the last result at once; a delegate without hooks changes nothing.
TEST_F(ZKLumoraReachableTest, ANewCheckResetsAndADelegateWithoutHooksStillReads) {
    // The base class can be created as it is, so its hooks have default bodies and a delegate need
    // not override them.
    auto plain = std::make_shared<ZKLumoraReachableDelegate>();
    auto checker = ZKLumoraReachable::create(plain);
    checker->startValidationWithURL(server.baseURL() + "/missing");
    ASSERT_TRUE(waitUntil([&] { return checker->reachableReturn() == 1; }));
    // A peer that never answers, so that nothing can finish the check before the read.
    SilentTcpPeer silent;
    checker->startValidationWithURL(silent.url());
    // Read straight after the start with no wait: the old 1 must already be gone when
    // startValidationWithURL returns.
    EXPECT_EQ(checker->reachableReturn(), 0);
    // Starts while the silent check is still open, since the manual clock never moves to time it
    // out. The newer check must still deliver its 2.
    checker->startValidationWithURL(server.baseURL() + "/ok");
    ASSERT_TRUE(waitUntil([&] { return checker->reachableReturn() == 2; }));
}

}  // namespace
