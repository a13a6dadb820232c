// The player screen driving the real Chromecast transmitter against the test Cast receiver over
// loopback TLS: the controls show what the receiver reports, and the volume reaches the device
// once the media session has ended.

#include "app/media/ZKMediaPlayerViewController.h"

#include "app/media/tests/PlayerOnReceiver.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/ui/Button.h"
#include "platform/ui/Stepper.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

namespace {

using plat::testing::waitUntil;

// The levels of the SET_VOLUME requests the receiver got on `nameSpace`.
std::vector<double> volumesOn(const support::FakeCastReceiver& cast, const std::string& nameSpace) {
    std::vector<double> levels;
    for (const auto& payload : cast.payloadsOn(nameSpace)) {
        const auto message = plat::parseJson(payload);
        if (message && (*message)["type"].asString() == "SET_VOLUME") {
            levels.push_back((*message)["volume"]["level"].asDouble());
        }
    }
    return levels;
}

// Play, Pause, Stop, Play, Pause: after each step the pause button shows what the receiver does;
// after Stop a volume step sets the device's volume and nothing goes to the ended session.
TEST(MediaPlayerOnCast, TheControlsFollowTheReceiverAndTheVolumeAfterStopReachesTheDevice) {
    TestHome home;
    plat::Value settings(Json::objectValue);
    settings["wifiInterface"] = "lo";
    settings["castPictureAppId"] = "1A2B3C4D";
    settings["castMediaAppId"] = "0A1B2C3D";
    home.writeConfig(settings);
    plat::testing::ManualClock clock;
    support::FakeCastReceiver cast;
    const auto movie = home.path() / "clip.mp4";
    const auto made = support::makeTestMovie(movie);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    PlayerOnReceiver screens(
        clock, ZKChromecastDataTransmitter::create(),
        ZKChromecastDevice::create({"fakecast0001", "Fake Cast", "127.0.0.1", cast.port(), "Fake Cast"}),
        ZKChromecastDataTransmitter::kClassName);
    ASSERT_TRUE(screens.connected);
    const auto player = screens.present(movie, false);

    // Play, and the first second played: the controls are on.
    const auto play = [&] {
        player->playStop(player->playStopButton());
        if (!waitUntil([&] { return cast.mediaState() == "PLAYING" && player->isBuffering(); })) {
            return false;
        }
        clock.advance(1);
        return waitUntil([&] {
            clock.advance(0);
            return player->pauseResumeButton()->isEnabled() && !player->isBuffering();
        });
    };
    const auto pauseButtonShows = [&](const std::string& state) {
        return waitUntil([&] {
            clock.advance(0);
            return cast.mediaState() == state && player->pauseResumeButton()->isSelected() == (state == "PAUSED") &&
                   player->paused() == (state == "PAUSED");
        });
    };

    ASSERT_TRUE(play());
    EXPECT_TRUE(pauseButtonShows("PLAYING"));
    player->pasueResume(player->pauseResumeButton());
    EXPECT_TRUE(pauseButtonShows("PAUSED"));

    player->playStop(player->playStopButton());
    ASSERT_TRUE(waitUntil([&] { return cast.mediaState().empty(); }));
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(player->pauseResumeButton()->isSelected());
    player->volumeStepper()->setValue(1);
    player->stepperValueChange(player->volumeStepper());
    ASSERT_TRUE(waitUntil([&] { return !volumesOn(cast, plat::cast::kReceiverNamespace).empty(); }));
    EXPECT_NEAR(volumesOn(cast, plat::cast::kReceiverNamespace).back(), 1.0, 1e-6);
    EXPECT_TRUE(volumesOn(cast, plat::cast::kMediaNamespace).empty());

    ASSERT_TRUE(play());
    EXPECT_TRUE(pauseButtonShows("PLAYING"));
    player->pasueResume(player->pauseResumeButton());  // the first tap pauses
    EXPECT_TRUE(pauseButtonShows("PAUSED"));
    player->pasueResume(player->pauseResumeButton());
    EXPECT_TRUE(pauseButtonShows("PLAYING"));
    EXPECT_TRUE(cast.refusedMediaRequests().empty()) << ::testing::PrintToString(cast.refusedMediaRequests());
}

}  // namespace
