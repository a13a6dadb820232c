// The lumora program quit as a person leaves it on a web page: its window on an X server of the
// test's own, the demo grid's Web tile opened by clicks, a page of a loopback server as the site;
// quit while the page shows, and quit after the browser was killed under it (the screen says so in
// its alert). Each run exits with status 0 and writes to the terminal no line but those the README
// names: no word of the browser's end, of its unanswered commands or of the media libraries.

#include "app/shell/tests/LumoraProcessSupport.h"
#include "platform/core/ChildProcess.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The options screen's Demo button, the demo warning's OK and the grid's Web tile, in window
// pixels (1024 x 768 points at scale 1); a point of the tile that the page covers in white.
constexpr int kDemoButton[2] = {512, 382};
constexpr int kWarningOk[2] = {512, 431};
constexpr int kWebTile[2] = {705, 131};
constexpr int kUnderTheTile[2] = {690, 110};

// The children of `parent` whose command line names `program`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& program) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string command;
        std::getline(cmdline, command, '\0');
        if (ppid == parent && command.find(program) != std::string::npos) {
            found.push_back(pid_t(std::stol(name)));
        }
    }
    return found;
}

TEST(LumoraProcessWindowWeb, QuitOnAWebPageOrAfterItsBrowserWasKilledSaysOnlyWhatTheReadmeNames) {
    for (const bool killBrowser : {false, true}) {
        SCOPED_TRACE(killBrowser ? "after the browser was killed" : "while the page shows");
        TestHome home;
        webtest::PageServer site;
        site.html("/webdefault.php", "<title>Site</title><body style='background:#fff'>The site</body>");
        const auto defaults = home.path() / "Library" / "Preferences" / "com.zorkon.lumora.json";
        std::filesystem::create_directories(defaults.parent_path());
        ASSERT_TRUE(
            plat::files::writeFileAtomically(defaults, support::bytesOf(R"({"kZKGettingStartInstalled":true})")));
        const std::string host = site.url("").substr(std::string("http://").size());
        const auto config = home.path() / "walk-config.json";
        ASSERT_TRUE(plat::files::writeFileAtomically(config, support::bytesOf("{\"cloudHost\": \"" + host + "\"}")));

        std::optional<support::XServer> server = support::startXServer(150);
        ASSERT_TRUE(server) << "no X server";
        const std::string& display = server->display;
        const auto output = home.path() / "lumora.out";
        plat::ChildProcess::Options options;
        options.arguments = {"env", "DISPLAY=" + display, "LUMORA_CONFIG=" + config.string(), LUMORA_PROGRAM};
        options.output = plat::ChildProcess::Output::File;
        options.outputFile = output;
        auto lumora = plat::ChildProcess::start(options);
        ASSERT_TRUE(lumora);
        auto said = [&] { return support::textOf(plat::files::readFile(output).value_or(plat::Data())); };
        const std::string window = programWindow(display, *lumora);
        ASSERT_FALSE(window.empty()) << said();
        const auto pixel = [&](const int(&at)[2]) {
            const auto screen = support::screenPixels(display);
            return screen ? screen->at(at[0], at[1]) : 0u;
        };
        const auto pageShown = [&] { return pixel(kUnderTheTile) == 0xFFFFFF; };
        // The options screen: the Demo button's text in the box about its middle.
        ASSERT_TRUE(plat::testing::waitUntil(
            [&] {
                const auto screen = support::screenPixels(display);
                for (int x = kDemoButton[0] - 20; screen && x < kDemoButton[0] + 20; ++x) {
                    if (screen->at(x, kDemoButton[1]) != 0) {
                        return true;
                    }
                }
                return false;
            },
            30));
        click(display, window, kDemoButton);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return pixel(kWarningOk) != 0; }, 30));
        click(display, window, kWarningOk);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return pixel(kUnderTheTile) == 0x2C3E50; }, 30)) << said();
        click(display, window, kWebTile);
        ASSERT_TRUE(plat::testing::waitUntil(pageShown, 60)) << said();

        if (killBrowser) {
            std::vector<pid_t> browsers;
            ASSERT_TRUE(plat::testing::waitUntil(
                [&] { return !(browsers = childrenNamed(lumora->pid(), "chrom")).empty(); }, 30));
            ASSERT_EQ(kill(browsers.front(), SIGKILL), 0);
            // The screen says so over the page: the page's white is dimmed.
            ASSERT_TRUE(plat::testing::waitUntil([&] { return !pageShown(); }, 30)) << said();
        }
        lumora->kill(SIGTERM);
        ASSERT_TRUE(lumora->waitRealTime(120));
        const std::string reported = said();
        EXPECT_EQ(lumora->exitCode(), 0) << reported;
        for (const char* line : {"the browser ended", "the browser was ended", "web view:", "not running", "ffmpeg",
                                 "moov atom", "AddressSanitizer", "runtime error"}) {
            EXPECT_EQ(reported.find(line), std::string::npos) << line << " in " << reported;
        }
        expectOnlyReadmeLines(reported);
    }
}

}  // namespace
