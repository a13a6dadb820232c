/*
 * Publishes services of one type through real avahi-publish-service processes, then polls the
 * cache until each name shows up, and again until each is gone. It runs only when
 * LUMORA_TEST_AVAHI is set.
 */
#include "tests/support/AvahiCache.h"
#include "tests/support/BackgroundProcess.h"

#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

bool holds(const std::string& type, const std::string& name) {
    const auto names = support::cachedServiceNames(type);
    // No list at all counts the same as a list without the name.
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

// Names come back as published, whatever avahi-browse escapes in them, and a withdrawn service
// leaves the cache.
TEST(AvahiCacheMdns, ListsPublishedNamesUntilWithdrawn) {
    if (!std::getenv("LUMORA_TEST_AVAHI")) {
        GTEST_SKIP() << "no test avahi-daemon: scripts/test.sh starts one when run as root";
    }
    const std::string type = "_lumocache._tcp";
    // The pid keeps names apart from those of another run on the same network.
    const std::string tag = " " + std::to_string(getpid());
    // Semicolons separate fields in avahi-browse's parsable output, so that name, the backslash
    // and the UTF-8 bytes test the unescaping.
    const std::vector<std::string> names = {"Plain" + tag, "semi;colon.dot" + tag, "back\\slash" + tag,
                                            "caf\xc3\xa9" + tag};
    std::vector<std::unique_ptr<support::BackgroundProcess>> publishers;
    for (const auto& name : names) {
        publishers.push_back(std::make_unique<support::BackgroundProcess>(
            std::vector<std::string>{"avahi-publish-service", name, type, "4242"}));
    }
    for (const auto& name : names) {
        EXPECT_TRUE(plat::testing::waitUntil([&] { return holds(type, name); })) << name;
    }
    // Destroying the publishers is what withdraws their services.
    publishers.clear();
    for (const auto& name : names) {
        EXPECT_TRUE(plat::testing::waitUntil([&] { return !holds(type, name); })) << name;
    }
}

}  // namespace
