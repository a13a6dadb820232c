/*
 * Checks the life cycle of network namespaces through their entries in /run/netns: a fresh one has
 * only loopback up, and none outlives its object, a failed set-up or a dead owner process.
 */
#include "tests/support/BridgedHosts.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

bool exists(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path("/run/netns") / name);
}

// Namespaces of this process that still exist.
int ours() {
    int count = 0;
    std::string prefix = "lumora-test-" + std::to_string(getpid()) + "-";
    // With the error code, a missing directory yields an empty loop and a count of 0 instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
        // Counts only names that start with the prefix; its closing dash keeps pid 12 from
        // matching 123.
        count += entry.path().filename().string().rfind(prefix, 0) == 0;
    }
    return count;
}

TEST(NetNamespaceNetns, StartsWithOnlyLoopbackUpAndGoesAway) {
    std::string name;
    {
        support::NetNamespace space;
        name = space.name();
        EXPECT_TRUE(exists(name));
        auto links = space.run({"ip", "-o", "link", "show", "up"});
        ASSERT_EQ(links.exitCode, 0) << links.err;
        EXPECT_NE(links.out.find(": lo:"), std::string::npos);
        // With -o, ip prints one line per link, so one newline means one link.
        EXPECT_EQ(std::count(links.out.begin(), links.out.end(), '\n'), 1) << links.out;
    }
    EXPECT_FALSE(exists(name));
}

TEST(NetNamespaceNetns, AFailedSetUpLeavesNothingBehind) {
    int before = ours();
    // 300 exceeds an address octet's maximum of 255, so set-up must fail.
    EXPECT_THROW(support::BridgedHosts(2, "10.77.300"), std::runtime_error);
    EXPECT_EQ(ours(), before);
}

TEST(NetNamespaceNetns, LeftOversOfADeadProcessAreRemoved) {
    // Above the largest pid Linux hands out, so no process has it.
    std::string stale = "lumora-test-4194305-0";
    ASSERT_EQ(support::runProcess({"ip", "netns", "add", stale}).exitCode, 0);
    // Creating any namespace triggers the removal of stale ones.
    support::NetNamespace space;
    EXPECT_FALSE(exists(stale));
}

}  // namespace
