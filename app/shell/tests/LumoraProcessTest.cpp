// The lumora program itself, as a child process: it starts headless in its own home, comes up
// (the launch writes the version into the user defaults), and SIGTERM ends it through
// will-terminate with exit status 0.

#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

TEST(LumoraProcess, StartsHeadlessAndEndsOnSigtermWithStatusZero) {
    TestHome home;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (auto& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = LUMORA_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    const auto defaults = home.path() / "Library" / "Preferences";
    const bool up = plat::testing::waitUntil(
        [&] {
            std::error_code ec;
            for (const auto& file : std::filesystem::directory_iterator(defaults, ec)) {
                auto stored = plat::parseJson(plat::files::readFile(file.path()).value_or(plat::Data()));
                if (stored && stored->isMember("_version_preference")) {
                    return true;
                }
            }
            return false;
        },
        60);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(up);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
