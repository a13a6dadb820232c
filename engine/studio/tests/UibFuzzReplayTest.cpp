// The fuzz target's seed corpus (every binary twin the build writes) replayed through its walk under
// the normal test build: each seed binds, and its stored and compressed forms read the same nodes.

#include "engine/studio/fuzz/UibFuzzWalk.h"
#include "tests/support/BuildData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lumostudio {
namespace {

size_t replayUibSeed(const std::filesystem::path& path) {
    const std::string bytes = support::readFileBytes(path);
    return fuzz::walkUibFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(UibFuzzReplay, EverySeedWalks) {
    const std::filesystem::path seeds = support::buildDataPath("studio/uib");
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".uib" || name.ends_with(".z.uib")) {
            continue;
        }
        SCOPED_TRACE(name);
        const size_t nodes = replayUibSeed(entry.path());
        EXPECT_GT(nodes, 0u);
        EXPECT_EQ(replayUibSeed(seeds / (entry.path().stem().string() + ".z.uib")), nodes);
        ++replayed;
    }
    EXPECT_GE(replayed, 5);
}

}  // namespace
}  // namespace lumostudio
