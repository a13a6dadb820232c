// A movie from the media list played by the player's own buttons through the real dongle
// transmitter to a fake dongle on loopback that takes the stream and never reports a playing time:
// within the bound the player says so and gives its controls back, and they reach the dongle.
// Meanwhile the play button shows the stop it will be, faded while it cannot be pressed. A file
// named a film that is none is said to be one that cannot be played, and never reaches the dongle.

#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKMediaStreamingViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr uint32_t kMediaTag = 8;
enum : uint32_t { FILE_START = 1, STOP = 2, PAUSE = 11, VOLUME_UP = 16 };

// The media list on a pad, pushed as the main screen does, over the real dongle transmitter
// connected to a fake dongle on loopback; the Documents folder holds film.mp4 and what the test adds.
class MediaPlayerOnADongle : public ::testing::Test {
protected:
    MediaPlayerOnADongle() {
        // Every player screen shares the last stepper value; a test before this one may have left one.
        ZKMediaPlayerViewController::resetPreviousStepperValueForTesting();
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        const auto made = support::makeTestMovie(plat::paths::documents() / "film.mp4");
        EXPECT_EQ(made.exitCode, 0) << made.err;
    }
    ~MediaPlayerOnADongle() override {
        if (dongle) {
            dongle->stopWifiDisplay();
        }
        window->setRootViewController(nullptr);
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }
    // Connects the dongle and pushes the list; false when either fails.
    bool openList() {
        ZKAppDelegate::create()->registerUserDefault();
        dongle = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), host);
        if (!dongle) {
            return false;
        }
        ZKLumoraEntryStoryboards::registerStoryboards();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        clock.advance(0);
        list = std::dynamic_pointer_cast<ZKMediaStreamingViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
                ->instantiateViewControllerWithIdentifier(ZKLumoraGridEntryViewController::kMediaListIdentifier));
        if (!list) {
            return false;
        }
        navigation->pushViewController(list, false);
        clock.advance(1);
        return true;
    }
    // Taps the file's row: the player its sheet shows, or null.
    std::shared_ptr<ZKMediaPlayerViewController> openPlayer(const std::string& name) {
        const auto& files = list->mediaFiles();
        const auto found =
            std::ranges::find_if(files, [&](const auto& url) { return url.lastPathComponent() == name; });
        if (found == files.end()) {
            return nullptr;
        }
        list->tableView()->tapRow(plat::ui::IndexPath::forRow(long(found - files.begin()), 0));
        clock.advance(1);
        auto sheet = std::dynamic_pointer_cast<plat::ui::NavigationController>(list->presentedViewController());
        return sheet ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(sheet->topViewController()) : nullptr;
    }
    long commands(uint32_t operation) {
        const auto frames = host.projector().framesWithTag(kMediaTag);
        return long(std::ranges::count_if(frames, [&](const auto& frame) { return frame.words[0] == operation; }));
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    support::FakeDongleHost host{support::FakeDongleHost::onLoopback()};
    std::shared_ptr<ZKGenericDeviceDataTransmitter> dongle;
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ZKMediaStreamingViewController> list;
};

TEST_F(MediaPlayerOnADongle, WithoutPlayingTimesTheControlsComeBackWithinTheBound) {
    ASSERT_TRUE(openList());
    ASSERT_EQ(list->mediaFiles().size(), 1u);
    auto player = openPlayer("film.mp4");
    ASSERT_TRUE(player);

    // The colour of the play button's ring, as drawn.
    const auto ring = [&] {
        const auto at = player->playStopButton()->convertPointToView({44, 8}, nullptr);
        return window->lastRender().pixel(int(at.x), int(at.y)) & 0xFFFFFF;
    };
    const auto idle = ring();

    driver.tap(player->playStopButton());
    ASSERT_TRUE(host.projector().waitFor([&] { return commands(FILE_START) == 1; }));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->isBuffering(); }));
    const auto waiting = [&] {
        return plat::ui::ProgressHUD::HUDForView(player->view()) && !player->playStopButton()->isEnabled() &&
               !player->pauseResumeButton()->isEnabled() && player->noTimeLabel()->isHidden();
    };
    clock.advance(ZKMediaPlayerViewController::kTimeReportWait - 0.5);
    EXPECT_TRUE(waiting());
    const auto whileWaiting = ring();
    EXPECT_NE(whileWaiting, idle) << "the disabled button draws its play picture";

    clock.advance(0.5);
    EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(player->view()));
    EXPECT_TRUE(player->playStopButton()->isEnabled());
    EXPECT_TRUE(player->playStopButton()->isSelected());
    EXPECT_TRUE(player->pauseResumeButton()->isEnabled());
    EXPECT_FALSE(player->timeSlider()->isEnabled());
    ASSERT_FALSE(player->noTimeLabel()->isHidden());
    clock.advance(1);
    EXPECT_NE(ring(), whileWaiting) << "the stop it became is not faded while it could not be pressed";
    EXPECT_NE(ring(), idle);
    const auto findings = support::measureContrast(*player->view(), window->lastRender());
    const auto said = std::ranges::find_if(
        findings, [&](const auto& found) { return found.what == "label '" + player->noTimeLabel()->text() + "'"; });
    ASSERT_NE(said, findings.end()) << "the notice is not shown";
    EXPECT_TRUE(said->drawn);
    EXPECT_GE(said->ratio, 3.0);

    driver.tap(player->pauseResumeButton());
    EXPECT_TRUE(host.projector().waitFor([&] { return commands(PAUSE) == 1; }));
    driver.step(player->volumeStepper(), true);
    EXPECT_TRUE(host.projector().waitFor([&] { return commands(VOLUME_UP) == 1; }));
    driver.tap(player->playStopButton());
    EXPECT_TRUE(host.projector().waitFor([&] { return commands(STOP) >= 1; }));
    clock.advance(1);
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(player->playStopButton()->isSelected());
    EXPECT_TRUE(player->noTimeLabel()->isHidden());

    list->mediaPlayerViewControllerDidEnd(*player);
    clock.advance(1);
}

// 5000 random bytes named broken.mp4 and the first 2000 bytes of a film, played from the media
// list, twice each: the player says the file is unsupported or corrupted, gives Play back, and the
// dongle is asked for no stream; the real film played next is the first stream it is asked for.
TEST_F(MediaPlayerOnADongle, AFilmThatIsNoneIsSaidAndNeverSent) {
    std::mt19937 random(5000);
    std::string noise(5000, '\0');
    for (auto& byte : noise) {
        byte = char(random());
    }
    std::ofstream(plat::paths::documents() / "broken.mp4", std::ios::binary) << noise;
    std::ifstream film(plat::paths::documents() / "film.mp4", std::ios::binary);
    std::string head(2000, '\0');
    film.read(head.data(), std::streamsize(head.size()));
    std::ofstream(plat::paths::documents() / "trunc.mp4", std::ios::binary) << head;
    ASSERT_TRUE(openList());
    ASSERT_EQ(list->mediaFiles().size(), 3u);
    const auto playRow = [&](const std::string& name) {
        auto player = openPlayer(name);
        if (player) {
            driver.tap(player->playStopButton());
            clock.advance(1);
        }
        return player;
    };

    for (const std::string name : {"broken.mp4", "trunc.mp4", "broken.mp4", "trunc.mp4"}) {
        SCOPED_TRACE(name);
        auto player = playRow(name);
        ASSERT_TRUE(player);
        ASSERT_EQ(driver.alerts().size(), 1u);
        EXPECT_EQ(driver.alerts()[0].message, "(" + name + ")Unsupported or corrupted file");
        EXPECT_FALSE(player->playing());
        EXPECT_FALSE(player->playStopButton()->isSelected());
        EXPECT_TRUE(player->playStopButton()->isEnabled());
        EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(player->view()));
        EXPECT_EQ(player->videoPlayResult(), 5);
        ASSERT_TRUE(driver.tapAlertButton(0));
        list->mediaPlayerViewControllerDidEnd(*player);
        clock.advance(1);
    }

    auto player = playRow("film.mp4");
    ASSERT_TRUE(player);
    ASSERT_TRUE(host.projector().waitFor([&] { return commands(FILE_START) >= 1; }));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->isBuffering(); }));
    EXPECT_EQ(commands(FILE_START), 1);
    player->dismissModal();
    clock.advance(1);
}

}  // namespace
