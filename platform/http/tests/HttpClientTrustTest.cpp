// HTTPS through the client against Python's server, whose certificate comes from an authority made
// for the test: trusted only when "httpsCAFile" names that authority.

#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"
#include "tests/support/PythonHttpsPeer.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using plat::http::HttpClient;
using plat::http::HttpClientRequest;

// The same form POST goes to the same peer three times while only the configured authority
// changes, so a different outcome can come only from that setting. Both ends are asked each round:
// the client through its result, the peer through its event.
TEST(HttpClientTrust, HttpsPeersAreCheckedAgainstTheConfiguredAuthority) {
    TestHome home;
    support::TestAuthority authority;
    support::TestAuthority stranger("Stranger CA");
    support::PythonHttpsPeer peer(authority.issue());
    // The first value holds a space and an ampersand, which would split the pair if sent
    // unescaped; the second must arrive as a key with an empty value.
    const auto form = HttpClientRequest::postForm("https://" + peer.host() + "/form", {{"a", "1 & 2"}, {"b", ""}});

    struct Case {
        const char* what;
        std::string caFile;  // "" leaves the setting out: the system's authorities
        bool trusted;
    };
    for (const Case& c :
         {Case{"system authorities", "", false}, Case{"another authority", stranger.certificateFile().string(), false},
          Case{"the peer's authority", authority.certificateFile().string(), true}}) {
        // Built anew each round, so no authority carries over from the case before.
        plat::Value settings(Json::objectValue);
        if (!c.caFile.empty()) {
            settings[plat::http::kHttpsCAFileSetting] = c.caFile;
        }
        home.writeConfig(settings);
        const auto result = HttpClient::sendSynchronously(form);
        EXPECT_EQ(result.ok(), c.trusted) << c.what;
        // One event is taken per round, for refused handshakes too, so the next round does not
        // meet this one's.
        const auto event = peer.next();
        ASSERT_TRUE(event) << c.what;
        EXPECT_EQ(event->rejected, !c.trusted) << c.what;
        if (c.trusted) {
            EXPECT_EQ(event->method, "POST");
            EXPECT_EQ(event->path, "/form");
            EXPECT_EQ(event->form, (std::map<std::string, std::vector<std::string>>{{"a", {"1 & 2"}}, {"b", {""}}}));
        }
    }
}

}  // namespace
