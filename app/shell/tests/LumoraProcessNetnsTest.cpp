// The lumora program itself quit while connected: its window on an X server of the test's own, a
// whole fake dongle on the other host of a bridged pair, the receiver selected and a photo sent by
// clicks as a person would, then SIGTERM. The program exits with status 0 and the sanitizers stay
// quiet (the registry's transmitter stops its display on the way out; it must go before the exit
// handlers take the main thread's queue list), and the terminal shows no line but those the README
// names.

#include "app/shell/tests/LumoraProcessSupport.h"
#include "app/shell/tests/MainJobNetnsWorld.h"
#include "platform/core/ChildProcess.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The options screen's "Lumora" button and the receiver list's first row, in window pixels
// (the window is 1024 x 768 points at scale 1).
constexpr int kLumoraButton[2] = {512, 304};
constexpr int kFirstRow[2] = {512, 86};
// The main screen's Photo tile; in the photo viewer its camera item, then in the album list's
// popover the "All Photos" row and the first photo.
constexpr int kPhotoTile[2] = {61, 131};
constexpr int kCameraItem[2] = {958, 22};
constexpr int kAllPhotosRow[2] = {744, 110};
constexpr int kFirstPhoto[2] = {744, 128};

TEST(LumoraProcessNetns, AConnectionAPhotoAndAQuitExitWithZeroAndSayOnlyWhatTheReadmeNames) {
    TestHome home;
    MainJobNetnsWorld world(home, "10.93.0");  // this thread is the app's host from here on
    // The guide was seen on an earlier run, so the options screen comes first.
    const auto defaults = home.path() / "Library" / "Preferences" / "com.zorkon.lumora.json";
    std::filesystem::create_directories(defaults.parent_path());
    ASSERT_TRUE(plat::files::writeFileAtomically(defaults, support::bytesOf(R"({"kZKGettingStartInstalled":true})")));

    std::optional<support::XServer> server;
    try {
        server = support::startXServer(100);  // above the numbers -displayfd servers pick first
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(server) << "no X server";
    const std::string& display = server->display;

    // Multicast DNS is left out (a bus that is not there), so that only the dongle is listed.
    const auto output = home.path() / "lumora.out";
    plat::ChildProcess::Options options;
    options.arguments = {"env", "DISPLAY=" + display,
                         "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (home.path() / "no-bus").string()};
    options.arguments.insert(options.arguments.end(),
                             {LUMORA_PROGRAM, "--screenshots", (home.path() / "shots").string()});
    options.output = plat::ChildProcess::Output::File;
    options.outputFile = output;
    auto lumora = plat::ChildProcess::start(options);
    ASSERT_TRUE(lumora);

    auto said = [&] { return support::textOf(plat::files::readFile(output).value_or(plat::Data())); };
    const std::string window = programWindow(display, *lumora);
    ASSERT_FALSE(window.empty()) << said();
    auto& dongle = world.dongle->dongle();
    // A scan that found nothing leaves the options screen up: click again until the row connects.
    const bool connected = plat::testing::waitUntil(
        [&] {
            click(display, window, kLumoraButton);
            if (!plat::testing::waitUntil([&] { return dongle.remoteAnswers() > 0; }, 5)) {
                return false;
            }
            // The list comes up once the scan's second is over.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            click(display, window, kFirstRow);
            return plat::testing::waitUntil([&] { return dongle.connections() > 0; }, 10);
        },
        90);
    ASSERT_TRUE(connected) << said();
    // The app has spoken on the control channel: the receiver is in use.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !dongle.frames().empty(); }, 30)) << said();

    // The Photo tile starts the display with its start image; the photo picked follows it.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] {
            click(display, window, kPhotoTile);
            return plat::testing::waitUntil([&] { return !world.pictures().empty(); }, 5);
        },
        60))
        << said();
    const size_t shown = world.pictures().size();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the viewer's presentation
    click(display, window, kCameraItem);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    click(display, window, kAllPhotosRow);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    click(display, window, kFirstPhoto);
    EXPECT_TRUE(plat::testing::waitUntil([&] { return world.pictures().size() > shown; }, 30)) << said();

    lumora->kill(SIGTERM);
    ASSERT_TRUE(lumora->waitRealTime(120));
    const std::string reported = said();
    EXPECT_EQ(lumora->exitCode(), 0) << reported;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(reported.find(report), std::string::npos) << reported;
    }
    expectOnlyReadmeLines(reported);
}

}  // namespace
