// The browser's arguments: a list flag the browser reads once is given once, its values joined in
// order, and only a root run turns the page sandbox off.

#include "platform/web/BrowserArguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::web::BrowserArguments;

TEST(BrowserArguments, ListFlagsAreGivenOnceWithTheirValuesJoined) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> merged;
    };
    // A joined flag stays where it first stood: C moves up into the first --disable-features,
    // ahead of --mute-audio. An empty first value leaves no leading comma, so an empty list and A
    // give just A. --disable-features-list stays apart, since a flag's name must match in full up
    // to the equals sign.
    const Case cases[] = {
        {{"--headless", "--disable-features=A,B", "--mute-audio", "--disable-features=C"},
         {"--headless", "--disable-features=A,B,C", "--mute-audio"}},
        {{"--host-resolver-rules=MAP a ~NOTFOUND", "--enable-features=X", "--host-resolver-rules=MAP b ~NOTFOUND"},
         {"--host-resolver-rules=MAP a ~NOTFOUND,MAP b ~NOTFOUND", "--enable-features=X"}},
        {{"--disable-features=", "--disable-features=A"}, {"--disable-features=A"}},
        {{"--disable-features-list", "--disable-features=A"}, {"--disable-features-list", "--disable-features=A"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserArguments::merged(c.given), c.merged);
    }
}

TEST(BrowserArguments, OnlyARootRunTurnsTheSandboxOff) {
    for (bool asRoot : {false, true}) {
        const auto arguments = BrowserArguments::forProfile("/tmp/profile", asRoot);
        // Compares whole arguments, so a root run must give the flag exactly once, not merely
        // somewhere.
        EXPECT_EQ(std::count(arguments.begin(), arguments.end(), BrowserArguments::kNoSandbox), asRoot ? 1 : 0);
        // With position 0, rfind can match only at the start, so this counts arguments beginning
        // with the flag, whatever values follow.
        EXPECT_EQ(std::count_if(arguments.begin(), arguments.end(),
                                [](const std::string& a) { return a.rfind("--disable-features=", 0) == 0; }),
                  1);
        EXPECT_EQ(arguments.back(), "--user-data-dir=/tmp/profile");
    }
}

}  // namespace
