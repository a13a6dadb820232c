// The player screen driving the real screen-box transmitter against a fake box on loopback: the box
// fetches the local movie and reports the player's progress back to the screen.

#include "app/media/ZKMediaPlayerViewController.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <gtest/gtest.h>

namespace {

plat::Value screenBoxPlayerParams(const std::string& name, const plat::Value& value) {
    plat::Value params(Json::objectValue);
    params[name] = value;
    return params;
}

TEST(MediaPlayerOnScreenBox, LocalMovieIsFetchedAndTheReportedTimesShow) {
    TestHome home;
    plat::Value settings(Json::objectValue);
    settings["wifiInterface"] = "lo";
    home.writeConfig(settings);
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    support::FakeScreenBox box;
    const auto movie = home.path() / "clip.mp4";
    const auto made = support::makeTestMovie(movie);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    ZKDeviceController::resetForTesting();
    auto transmitter = ZKScreenDataTransmitter::create();
    ZKScreenDevice::Service service;
    service.name = "Box";
    service.addresses = {"127.0.0.1"};
    service.port = box.port();
    auto device = ZKScreenDevice::create(nullptr, service, {});
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {"ScreenBoxTransmitter", [transmitter] { return transmitter; }},
                              ZKScreenDevice::kClassName);
    registry->setSelectedDevice(device);
    bool connected = false;
    transmitter->connectToRemoteDevice(
        device, [&](const auto&) { connected = true; }, [](const auto&, const auto&) {}, plat::Value());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return connected; }));

    auto window = plat::ui::Window::create({0, 0, 768, 1024});
    auto root = plat::ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto player = plat::ui::create<ZKMediaPlayerViewController>();
    player->setMediaURL(plat::URL::fileURLWithPath(movie.string()));
    player->setAutoPlay(true);
    root->presentViewController(plat::ui::NavigationController::create(player), false);
    clock.advance(0);

    ASSERT_TRUE(box.waitFor([&] { return !box.fetches().empty() && box.fetches()[0].status != 0; }));
    EXPECT_EQ(box.fetches()[0].body, plat::files::readFile(movie).value());

    box.notify("lumoraplayer.onloadstart", plat::Value());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->isBuffering(); }));
    box.notify("lumoraplayer.ondurationchange", screenBoxPlayerParams("duration", 2));
    box.notify("lumoraplayer.ontimeupdate", screenBoxPlayerParams("time", 1));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->elapseTimeLabel()->text() == "00:00:01"; }));
    EXPECT_EQ(player->durationLabel()->text(), "00:00:02");
    EXPECT_TRUE(player->timeSlider()->isEnabled());
    EXPECT_FALSE(player->isBuffering());

    box.notify("lumoraplayer.onend", plat::Value());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !player->playing(); }));
    EXPECT_FALSE(player->playStopButton()->isSelected());

    root->dismissViewControllerAnimated(false);
    transmitter->disconnectRemoteDevice();
    clock.advance(5);
    ZKDeviceController::resetForTesting();
    plat::ui::Nib::resetForTesting();
}

}  // namespace
