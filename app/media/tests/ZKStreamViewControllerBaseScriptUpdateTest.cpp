// The detection script's update from the maker's site, against an HTTPS peer at the cloud host:
// which answers replace the bundled script, what the request carries, and that a peer the
// configured authority did not sign gets nothing.

#include "app/media/tests/StreamBrowserFixture.h"
#include "platform/http/HttpClient.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/PythonHttpsPeer.h"
#include "tests/support/TestAuthority.h"

namespace {

// A test starts a peer, points the configuration at it with useCloud and then opens a browser,
// which asks for the update by itself.
class StreamScriptUpdateTest : public StreamBrowserFixture {
protected:
    void useCloud(const std::string& host) {
        plat::Value settings(Json::objectValue);
        settings["cloudHost"] = host;
        // Names the test authority as the one to trust, so the certificate of a peer it signed is
        // accepted.
        settings[plat::http::kHttpsCAFileSetting] = authority.certificateFile().string();
        home.writeConfig(settings);
    }
    // Opens a browser and waits for the site's answer; the script then in use.
    std::string scriptAfterUpdate() {
        open(0, "http://127.0.0.1:8080/page/");
        // The answer arrives over a real connection while the clock is manual, so each poll
        // advances by zero to run the work that is due.
        EXPECT_TRUE(plat::testing::waitUntil([this] {
            clock.advance(0);
            return !screen->isUpdatingDetectionScript();
        }));
        // Copied before close(), so the result does not depend on the screen any more.
        auto script = screen->urlDivertJavascript();
        close();
        return script;
    }
    static std::string versioned(const std::string& version) {
        return "// ZK_JAVASCRIPT_VERSION: " + version + ";\nnewScript();";
    }

    plat::web::FakeWeb web;
    support::TestAuthority authority;
};

TEST_F(StreamScriptUpdateTest, NewerOrEqualScriptsReplaceTheBundledOne) {
    struct Case {
        const char* name;
        support::PythonHttpsPeer::Answer answer;
        bool replaces;
    };
    // A replacement needs status 200, a text type and a version not below the bundled 1.0. The
    // refused cases each miss one of these; json and not found carry 2.0, so their version cannot
    // be the reason.
    const std::vector<Case> cases = {
        {"newer", {200, "text/html", versioned("1.1")}, true},
        {"equal", {200, "text/plain; charset=utf-8", versioned("1.0")}, true},
        {"numeric order", {200, "text/plain", versioned("1.10")}, true},
        {"older", {200, "text/html", versioned("0.9")}, false},
        {"json", {200, "application/json", versioned("2.0")}, false},
        {"not found", {404, "text/html", versioned("2.0")}, false},
        {"no version", {200, "text/html", "newScript();"}, false},
        {"empty", {200, "text/html", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::PythonHttpsPeer peer(authority.issue(), c.answer);
        useCloud(peer.host());
        const auto script = scriptAfterUpdate();
        const auto request = peer.next();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "GET");
        EXPECT_EQ(request->path, "/view/updatejs.php");
        // Every case asks with version 1.0, even after 1.1 was accepted, so a replacement does not
        // carry over to the next browser.
        EXPECT_EQ(request->query,
                  (std::map<std::string, std::vector<std::string>>{{"app_id", {"ios"}}, {"version", {"1.0"}}}));
        if (c.replaces) {
            EXPECT_EQ(script, c.answer.body);
        } else {
            EXPECT_EQ(ZKStreamViewControllerBase::getJsVersion(script), "1.0");
            EXPECT_NE(script, c.answer.body);
        }
    }
}

TEST_F(StreamScriptUpdateTest, APeerTheAuthorityDidNotSignReceivesNothing) {
    support::TestAuthority stranger("Stranger CA");
    // Version 9.0 would replace the bundled script if the answer were accepted, so the 1.0 below
    // shows that it was not.
    support::PythonHttpsPeer impostor(stranger.issue(), {200, "text/html", versioned("9.0")});
    useCloud(impostor.host());
    EXPECT_EQ(ZKStreamViewControllerBase::getJsVersion(scriptAfterUpdate()), "1.0");
    const auto event = impostor.next();
    ASSERT_TRUE(event);
    // The peer saw a connection that was broken off and not a request, so the query did not reach
    // it.
    EXPECT_TRUE(event->rejected);
}

}  // namespace
