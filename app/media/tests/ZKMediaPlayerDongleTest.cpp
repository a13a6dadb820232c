// A movie from the media list played by the player's own buttons through the real dongle
// transmitter to a fake dongle on loopback that takes the stream and never reports a playing time:
// within the bound the player says so and gives its controls back, and they reach the dongle.
// Meanwhile the play button shows the stop it will be, faded while it cannot be pressed.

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
#include <memory>

namespace {

constexpr uint32_t kMediaTag = 8;
enum : uint32_t { FILE_START = 1, STOP = 2, PAUSE = 11, VOLUME_UP = 16 };

TEST(MediaPlayerOnADongle, WithoutPlayingTimesTheControlsComeBackWithinTheBound) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    support::FakeDongleHost host{support::FakeDongleHost::onLoopback()};
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    const auto made = support::makeTestMovie(plat::paths::documents() / "film.mp4");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto commands = [&](uint32_t operation) {
        const auto frames = host.projector().framesWithTag(kMediaTag);
        return std::ranges::count_if(frames, [&](const auto& frame) { return frame.words[0] == operation; });
    };

    ZKAppDelegate::create()->registerUserDefault();
    auto dongle = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), host);
    ASSERT_TRUE(dongle);
    ZKLumoraEntryStoryboards::registerStoryboards();
    auto navigation = plat::ui::NavigationController::create(plat::ui::ViewController::create());
    auto window = plat::ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    clock.advance(0);
    auto list = std::dynamic_pointer_cast<ZKMediaStreamingViewController>(
        plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
            ->instantiateViewControllerWithIdentifier(ZKLumoraGridEntryViewController::kMediaListIdentifier));
    ASSERT_TRUE(list);
    navigation->pushViewController(list, false);
    clock.advance(1);
    ASSERT_EQ(list->mediaFiles().size(), 1u);
    list->tableView()->tapRow(plat::ui::IndexPath::forRow(0, 0));
    clock.advance(1);
    auto sheet = std::dynamic_pointer_cast<plat::ui::NavigationController>(list->presentedViewController());
    ASSERT_TRUE(sheet);
    auto player = std::dynamic_pointer_cast<ZKMediaPlayerViewController>(sheet->topViewController());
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
    dongle->stopWifiDisplay();
    window->setRootViewController(nullptr);
    clock.advance(5);
    ZKDeviceController::resetForTesting();
    plat::ui::Storyboard::resetForTesting();
    plat::ui::Nib::resetForTesting();
}

}  // namespace
