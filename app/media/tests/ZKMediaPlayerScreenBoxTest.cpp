// The player screen driving the real screen-box transmitter against a fake box on loopback: the box
// fetches the local movie and reports the player's progress back to the screen.

#include "app/media/ZKMediaPlayerViewController.h"

#include "app/media/tests/PlayerOnReceiver.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <gtest/gtest.h>

namespace {

// Wraps one named value in a JSON object, so that ("duration", 2) becomes {"duration": 2}, the
// form in which the box's events below carry their number.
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
    support::FakeScreenBox box;
    const auto movie = home.path() / "clip.mp4";
    const auto made = support::makeTestMovie(movie);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    ZKScreenDevice::Service service;
    service.name = "Box";
    service.addresses = {"127.0.0.1"};
    service.port = box.port();
    PlayerOnReceiver screens(clock, ZKScreenDataTransmitter::create(), ZKScreenDevice::create(nullptr, service, {}),
                             "ScreenBoxTransmitter");
    ASSERT_TRUE(screens.connected);
    const auto player = screens.present(movie, true);

    // A fetch counts only once it has a status as well as an entry, so the body is not compared
    // while the transfer is still under way.
    ASSERT_TRUE(box.waitFor([&] { return !box.fetches().empty() && box.fetches()[0].status != 0; }));
    EXPECT_EQ(box.fetches()[0].body, plat::files::readFile(movie).value());

    box.notify("lumoraplayer.onloadstart", plat::Value());
    // Buffering has to be seen before any time is reported. Otherwise the later check that it is
    // over would also pass if it had never begun.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->isBuffering(); }));
    // The duration goes out ahead of the time, so once the elapsed label reads one second the
    // duration label and the slider are checked without a wait of their own.
    box.notify("lumoraplayer.ondurationchange", screenBoxPlayerParams("duration", 2));
    box.notify("lumoraplayer.ontimeupdate", screenBoxPlayerParams("time", 1));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return player->elapseTimeLabel()->text() == "00:00:01"; }));
    EXPECT_EQ(player->durationLabel()->text(), "00:00:02");
    EXPECT_TRUE(player->timeSlider()->isEnabled());
    EXPECT_FALSE(player->isBuffering());

    // This arrives from the box rather than from a button, so the player has to leave its playing
    // state and reset the Play button on the report alone.
    box.notify("lumoraplayer.onend", plat::Value());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !player->playing(); }));
    EXPECT_FALSE(player->playStopButton()->isSelected());
}

}  // namespace
