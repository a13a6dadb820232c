// The lumora program itself, as a child process: it starts headless in its own home, comes up
// (the launch writes the version into the user defaults), and SIGTERM ends it through
// will-terminate with exit status 0. Headless, it writes pictures of its window.

#include "platform/core/ChildProcess.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/XServer.h"
#include "tests/support/graphics/Golden.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts the program without a display, with the test's environment and `arguments`.
pid_t startHeadless(std::vector<std::string> arguments = {}) {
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
    arguments.insert(arguments.begin(), LUMORA_PROGRAM);
    std::vector<char*> argv;
    for (auto& text : arguments) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    return pid;
}

// Ends the program with SIGTERM and expects exit status 0.
void expectEndsWithZero(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LumoraProcess, StartsHeadlessAndEndsOnSigtermWithStatusZero) {
    TestHome home;
    const pid_t pid = startHeadless();
    ASSERT_GT(pid, 0);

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
    // Without a display, pictures of the window go to the home's own folder.
    const bool pictured = plat::testing::waitUntil(
        [&] { return std::filesystem::exists(home.path() / "screenshots" / "latest.png"); }, 60);
    expectEndsWithZero(pid);
    EXPECT_TRUE(up);
    EXPECT_TRUE(pictured);
}

TEST(LumoraProcessPictures, TheFirstRunShowsTheGuideInTheGivenFolder) {
    TestHome home;
    support::GoldenFonts fonts(home.path());
    const auto folder = home.path() / "shots";
    const pid_t pid = startHeadless({"--screenshots", folder.string()});
    ASSERT_GT(pid, 0);
    std::optional<plat::Image> latest;
    plat::testing::waitUntil(
        [&] {
            latest = plat::decodePNG(plat::files::readFile(folder / "latest.png").value_or(plat::Data()));
            return latest && support::matchesGolden(*latest, "intro-guide-headless");
        },
        60);
    expectEndsWithZero(pid);
    ASSERT_TRUE(latest);
    support::expectGoldenImage(*latest, "intro-guide-headless");
}

// Started with a window as a person starts it, on a machine whose sound has no device: the sound
// libraries' failed probes print nothing, and SIGTERM ends it with status 0 and no sanitizer report.
TEST(LumoraProcessWindow, StartsQuietAndQuitsCleanWithAWindow) {
    TestHome home;
    std::optional<support::XServer> server;
    try {
        server = support::startXServer(140);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(server) << "no X server";
    // An ALSA configuration without a default device, so that OpenAL's probe fails on any machine.
    const auto alsaConfig = home.path() / "asound.conf";
    ASSERT_TRUE(plat::files::writeFileAtomically(alsaConfig, plat::Data()));
    const auto output = home.path() / "lumora.out";
    plat::ChildProcess::Options options;
    options.arguments = {"env", "DISPLAY=" + server->display, "ALSOFT_DRIVERS=alsa",
                         "ALSA_CONFIG_PATH=" + alsaConfig.string(), LUMORA_PROGRAM};
    options.output = plat::ChildProcess::Output::File;
    options.outputFile = output;
    auto lumora = plat::ChildProcess::start(options);
    ASSERT_TRUE(lumora);
    auto said = [&] { return support::textOf(plat::files::readFile(output).value_or(plat::Data())); };
    const bool shown = plat::testing::waitUntil(
        [&] {
            const auto found = support::xdotool(server->display, {"search", "--onlyvisible", "--name", "^Lumora$"});
            return !found.out.empty() || lumora->exited();
        },
        60);
    ASSERT_TRUE(shown && !lumora->exited()) << said();

    lumora->kill(SIGTERM);
    ASSERT_TRUE(lumora->waitRealTime(120));
    const std::string reported = said();
    EXPECT_EQ(lumora->exitCode(), 0) << reported;
    for (const char* line : {"AddressSanitizer", "LeakSanitizer", "runtime error", "ALSA lib", "AL lib"}) {
        EXPECT_EQ(reported.find(line), std::string::npos) << line << " in " << reported;
    }
}

// --help prints every flag and the resolved home, settings file and documents folder, and exits 0
// without starting; a wrong argument is an error with the same text.
TEST(LumoraProcessArguments, HelpPrintsTheUsageAndAWrongArgumentIsAnError) {
    TestHome home;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        bool usageOnOut;
        std::string errorNames;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, true, ""},
        {{"--screenshots", "x", "-h"}, 0, true, ""},
        {{"--bogus"}, 2, false, "--bogus"},
        {{"--screenshots"}, 2, false, "--screenshots needs a folder"},
    };
    for (const auto& c : cases) {
        auto argv = c.arguments;
        argv.insert(argv.begin(), LUMORA_PROGRAM);
        const auto result = support::runProcess(argv);
        SCOPED_TRACE(argv.back());
        EXPECT_EQ(result.exitCode, c.exitCode);
        const std::string& usage = c.usageOnOut ? result.out : result.err;
        for (const char* flag : {"usage: lumora", "--screenshots DIR", "--version", "--help", "LUMORA_CONFIG"}) {
            EXPECT_NE(usage.find(flag), std::string::npos) << flag << " in " << usage;
        }
        // The places themselves, as this run resolves them, not a stand-in.
        for (const auto& place : {home.path(), home.configFile(), home.path() / "Documents"}) {
            EXPECT_NE(usage.find(place.string() + " ("), std::string::npos) << place << " in " << usage;
        }
        EXPECT_EQ(usage.find("<app home>"), std::string::npos) << usage;
        EXPECT_NE(result.err.find(c.errorNames), std::string::npos) << result.err;
    }
}

}  // namespace
