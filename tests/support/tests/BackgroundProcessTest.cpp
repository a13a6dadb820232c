#include "tests/support/BackgroundProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A program that writes to its file and ends by itself reports its exit code; one that runs on
// reports none and is ended by stop().
TEST(BackgroundProcess, WritesToItsFileAndReportsItsExit) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("background-" + std::to_string(::getpid()) + ".log");
    {
        support::BackgroundProcess done({"sh", "-c", "echo out; echo err >&2; exit 3"}, file);
        EXPECT_EQ(done.waitForExit(10.0), 3);
        EXPECT_EQ(done.waitForExit(0.0), 3) << "asked again";
    }
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "out\nerr\n");
    std::filesystem::remove(file);

    support::BackgroundProcess running({"sleep", "30"});
    EXPECT_EQ(running.waitForExit(0.05), std::nullopt);
    running.stop();
    EXPECT_EQ(running.waitForExit(0.0), std::nullopt) << "stopped, not ended by itself";
}

}  // namespace
