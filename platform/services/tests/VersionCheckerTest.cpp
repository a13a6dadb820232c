/*
 * Runs the version checker against a local HTTP server and compares the delegate messages it
 * causes. The fixture points the settings at that server and the bundle lookup at a folder with
 * its own Info.plist. Each run sets the server's answer, starts a check and waits for the delegate
 * to be told something. A separate test without the fixture covers the check that starts by itself
 * when no address is set.
 */
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/http/HttpServer.h"
#include "platform/services/VersionChecker.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace {

using namespace plat::services;

class CheckLog : public VersionCheckerDelegate {
public:
    bool shouldCheck = true;
    std::vector<std::string> events;
    bool versionCheckerShouldCheck(VersionChecker&) override {
        events.push_back("should-check");
        return shouldCheck;
    }
    void versionCheckerDidDetectNewVersion(VersionChecker&, const std::string& v) override {
        events.push_back("did-detect " + v);
    }
    bool versionCheckerShouldDisplayUpdate(VersionChecker&, const std::string&) override {
        events.push_back("should-display");
        // Declining here ends the sequence for a newer version at "should-display".
        return false;
    }
    void versionCheckerDidNotDetectNewVersion(VersionChecker&) override { events.push_back("did-not-detect"); }
    void versionCheckerDidFail(VersionChecker&, const plat::Error&) override { events.push_back("did-fail"); }
};

// A store-lookup answer on 127.0.0.1 and a bundle at version 2.9.3.
class VersionCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each connection gets a plain pointer to the fixture, through which it reads the answer
        // and counts the request.
        server = plat::http::HttpServer::create([this] { return std::make_shared<Lookup>(this); });
        server->setBindAddress("127.0.0.1");
        // A result that tests true means the start failed. The server must be running before its
        // port goes into the lookup address below.
        ASSERT_FALSE(server->start());
        bundle = home.path() / "bundle";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleShortVersionString</key><string>2.9.3</string></dict></plist>\n";
        // The variable is set before the reset, so the bundle looked up afterwards is the one just
        // written.
        setenv("LUMORA_BUNDLE", bundle.c_str(), 1);
        plat::Bundle::resetForTesting();
        plat::Value settings(Json::objectValue);
        settings["versionCheckURL"] = "http://127.0.0.1:" + std::to_string(server->listeningPort()) + "/lookup";
        home.writeConfig(settings);
    }
    void TearDown() override {
        // The server stops before the fixture's members are destroyed, because its connections use
        // them.
        server->stop();
        setenv("LUMORA_BUNDLE", previousBundle.c_str(), 1);
        plat::Bundle::resetForTesting();
    }
    std::vector<std::string> run(const std::shared_ptr<VersionChecker>& checker, const std::string& body) {
        // The answer is in place before the check starts, since the request it causes reads it.
        answer = body;
        // Events of an earlier run would end the wait below at once, so the log is emptied first.
        log->events.clear();
        checker->checkVersion();
        EXPECT_TRUE(plat::testing::waitUntil([&] { return !log->events.empty(); }));
        return log->events;
    }

    class Lookup : public plat::http::HttpConnection {
    public:
        explicit Lookup(VersionCheckerTest* owner) : m_owner(owner) {}
        std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string&) override {
            ++m_owner->requests;
            std::string body = m_owner->answer;
            return plat::http::HttpResponse::data(plat::Data(body.begin(), body.end()), 200,
                                                  {{"Content-Type", "application/json"}});
        }

    private:
        // Not owned; it stays valid because TearDown stops the server while the fixture still
        // exists.
        VersionCheckerTest* m_owner;
    };

    // Read while the fixture is constructed, before SetUp changes the variable. getenv gives null
    // for an unset variable, and a string cannot be made from null, hence the fallback.
    std::string previousBundle = std::getenv("LUMORA_BUNDLE") ? std::getenv("LUMORA_BUNDLE") : "";
    TestHome home;
    plat::testing::ManualClock clock;
    std::filesystem::path bundle;
    std::shared_ptr<plat::http::HttpServer> server;
    std::string answer;
    // Atomic so that the server's side can count while the test reads.
    std::atomic<int> requests{0};
    std::shared_ptr<CheckLog> log = std::make_shared<CheckLog>();
};

TEST_F(VersionCheckerTest, ComparesTheStoresVersionWithTheBundles) {
    log->shouldCheck = false;
    auto checker = VersionChecker::create(log);
    // The check that starts by itself asks the delegate first; told no, it sends no request, so
    // the count stays 0.
    clock.advance(5);
    EXPECT_EQ(log->events, std::vector<std::string>{"should-check"});
    EXPECT_EQ(requests, 0);

    using Events = std::vector<std::string>;
    // Versions compare number by number: 2.10.0 is newer than 2.9.3 because 10 is greater than 9,
    // although as text it would sort before it.
    EXPECT_EQ(run(checker, R"({"results": [{"version": "2.10.0"}]})"), (Events{"did-detect 2.10.0", "should-display"}));
    EXPECT_EQ(run(checker, R"({"results": [{"version": "2.9.3"}]})"), Events{"did-not-detect"});
    // The shorter 2.9 ranks below 2.9.3, and a store that is behind the bundle counts as having
    // nothing new.
    EXPECT_EQ(run(checker, R"({"results": [{"version": "2.9"}]})"), Events{"did-not-detect"});
    // An empty result list, a body that is not JSON and a version without numbers are each
    // reported as a failure, not as "no new version".
    EXPECT_EQ(run(checker, R"({"results": []})"), Events{"did-fail"});
    EXPECT_EQ(run(checker, "not json"), Events{"did-fail"});
    EXPECT_EQ(run(checker, R"({"results": [{"version": "two"}]})"), Events{"did-fail"});
    // Six runs made one request each, the failed ones included; the declined check at the start
    // added none.
    EXPECT_EQ(requests, 6);
}

TEST(VersionChecker, ChecksByItselfWhenItsDelegateAgrees) {
    TestHome home;
    plat::testing::ManualClock clock;
    auto log = std::make_shared<CheckLog>();
    auto checker = VersionChecker::create(log);
    // Advancing by nothing is enough for the check to ask and then fail, so the test needs no wait
    // for a server.
    clock.advance(0);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.front(), "should-check");
    EXPECT_EQ(log->events.back(), "did-fail");  // no address configured
}

}  // namespace
