// A browser whose Avahi daemon stops and starts again during the search, and a publisher whose
// daemon does so while its service is announced: the test's own bus and daemon (the shared one
// serves other suites meanwhile).

#include "platform/net/tests/MdnsRecorders.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/PrivateAvahi.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace plat::net;
using nettest::MdnsRecorder;

namespace {

std::unique_ptr<support::BackgroundProcess> publishBox(const std::string& name) {
    return std::make_unique<support::BackgroundProcess>(
        std::vector<std::string>{"avahi-publish-service", "-s", name, "_lumobox._tcp", "8765"});
}

}  // namespace

// The services found go with the daemon, which is said lost once; once a daemon runs again the
// browser says so once and finds what is announced. A browser stopped while it waits hears nothing
// more (the other browser shows the daemon came back).
TEST(BrowserDaemonRestartMdns, TheDaemonIsSaidLostAndBackOnceAndTheSearchGoesOn) {
    REQUIRE_TEST_AVAHI();
    support::PrivateAvahi avahi;
    ASSERT_TRUE(avahi.startDaemon());
    const std::string name = "Restart " + std::to_string(getpid());
    auto publisher = publishBox(name);
    auto recorder = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(recorder);
    browser->searchForServices("_lumobox._tcp.", "");
    ASSERT_TRUE(recorder->waitFor("found " + name));

    avahi.stopDaemon();
    ASSERT_TRUE(recorder->waitFor("lost daemon -72000"));
    EXPECT_EQ(recorder->error["NSLocalizedDescription"].asString(), "multicast DNS is not available");
    // A search started while no daemon runs is one that lost it: told once, back with the daemon.
    auto late = std::make_shared<MdnsRecorder>();
    auto lateBrowser = ServiceBrowser::create(late);
    lateBrowser->searchForServices("_lumobox._tcp.", "");
    ASSERT_TRUE(late->waitFor("lost daemon -72000"));
    EXPECT_EQ(late->error, recorder->error);
    ASSERT_TRUE(avahi.startDaemon());
    publisher = publishBox(name);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return recorder->events.size() == 6; }));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will search", "found " + name, "removed " + name,
                                                          "lost daemon -72000", "daemon back", "found " + name}));
    ASSERT_TRUE(late->waitFor("found " + name));
    EXPECT_EQ(late->events, (std::vector<std::string>{"lost daemon -72000", "daemon back", "found " + name}));
    lateBrowser->stop();

    auto stopped = std::make_shared<MdnsRecorder>();
    auto waiting = ServiceBrowser::create(stopped);
    waiting->searchForServices("_lumobox._tcp.", "");
    ASSERT_TRUE(stopped->waitFor("found " + name));
    avahi.stopDaemon();
    ASSERT_TRUE(stopped->waitFor("lost daemon -72000"));
    waiting->stop();
    ASSERT_TRUE(stopped->waitFor("did stop search"));
    ASSERT_TRUE(recorder->waitFor("lost daemon -72000"));
    ASSERT_TRUE(avahi.startDaemon());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return recorder->events.size() == 9; }));
    EXPECT_EQ(recorder->events.back(), "daemon back");
    EXPECT_EQ(stopped->events, (std::vector<std::string>{"will search", "found " + name, "removed " + name,
                                                         "lost daemon -72000", "did stop search"}));
    browser->stop();
    EXPECT_FALSE(recorder->offMainThread);
}

// The service goes with the daemon and is announced again, under its name, once a daemon runs;
// stopped while it waits, the publisher announces nothing when the daemon comes back.
TEST(PublisherDaemonRestartMdns, TheServiceIsAnnouncedAgainOnceTheDaemonIsBack) {
    REQUIRE_TEST_AVAHI();
    support::PrivateAvahi avahi;
    ASSERT_TRUE(avahi.startDaemon());
    const std::string name = "Republished " + std::to_string(getpid());
    const std::string other = "Withdrawn " + std::to_string(getpid());
    auto told = std::make_shared<MdnsRecorder>();
    auto publisher = ServicePublisher::create(name, "_lumobox._tcp", 8765, {}, told);
    auto withdrawn = ServicePublisher::create(other, "_lumobox._tcp", 8766, {}, {});
    publisher->publish();
    withdrawn->publish();
    auto recorder = std::make_shared<MdnsRecorder>();
    auto browser = ServiceBrowser::create(recorder);
    browser->searchForServices("_lumobox._tcp.", "");
    ASSERT_TRUE(recorder->waitFor("found " + name));
    ASSERT_TRUE(recorder->waitFor("found " + other));
    ASSERT_TRUE(told->waitFor("published"));

    avahi.stopDaemon();
    ASSERT_TRUE(recorder->waitFor("lost daemon -72000"));
    // The publishers watched the daemon before the browser did: they have heard of it too.
    withdrawn->stop();
    ASSERT_TRUE(avahi.startDaemon());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return recorder->events.size() == 8; }));
    EXPECT_EQ(recorder->events[6], "daemon back");
    EXPECT_EQ(recorder->events[7], "found " + name);
    EXPECT_FALSE(plat::testing::waitUntil([&] { return recorder->events.size() > 8; }, 1.0));
    EXPECT_EQ(publisher->name(), name);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return told->events.size() == 3; }));
    EXPECT_EQ(told->events, (std::vector<std::string>{"will publish", "published", "published"}));
    browser->stop();
}
