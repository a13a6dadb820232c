// The Cast session controller against the fake Cast receiver over loopback TLS.

#include "app/sending/ChromecastDeviceController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Log.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using support::FakeCastReceiver;
using ToolbarItem = ChromecastDeviceController::ToolbarItem;

namespace {

// Runs a real controller through connecting, loading, seeking, volume steps, thumbnails and a
// refused connection. Each check compares what the controller reports, or tells its delegate, with
// what the fake receiver was sent. Results arrive asynchronously, so the tests wait for a
// condition before they assert. Most tests call connect() first and then load(), since a load is
// refused without a device.
const std::string kMediaAppID = "0A1B2C3D";

// Keeps delegate calls in arrival order, so a test can compare the whole sequence and notice an
// extra or missing event.
class Recorder : public ChromecastControllerDelegate {
public:
    std::vector<std::string> events;
    void didConnectToDevice(const plat::cast::Device& device) override {
        events.push_back("connected " + device.friendlyName);
    }
    void didDisconnect() override { events.push_back("disconnected"); }
};

class CastControllerTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the controller already exists when the
    // configuration is written. The tests therefore rely on the application ID being read later
    // than create().
    CastControllerTest() { home.writeConfig(config()); }

    static plat::Value config() {
        plat::Value settings;
        settings["castMediaAppId"] = kMediaAppID;
        return settings;
    }
    void connect(const FakeCastReceiver& fake) {
        controller->setDelegate(recorder);
        controller->connectToDevice({"fakecast0001", "Fake Cast", "127.0.0.1", fake.port(), "Fake Cast"});
        // Waits for any event, not just success: a failed connection ends the wait too, and the
        // next assertion then prints the event that came instead.
        ASSERT_TRUE(plat::testing::waitUntil([&] { return !recorder->events.empty(); }));
        ASSERT_EQ(recorder->events, std::vector<std::string>{"connected Fake Cast"});
        ASSERT_EQ(fake.runningApplication(), kMediaAppID);
    }
    // Loads an item and waits for its status.
    void load(const std::optional<std::string>& thumbnail = std::nullopt) {
        // The last two arguments are the start position and autoplay; with autoplay on, the player
        // is expected to reach state 2.
        ASSERT_TRUE(controller->loadMedia("http://127.0.0.1:9/movie.mp4", thumbnail, "Movie", "Trailer", "video/mp4",
                                          0.0, true));
        ASSERT_TRUE(plat::testing::waitUntil([&] { return controller->playerState() == 2; }));
    }
    // The "currentTime" of every SEEK the fake received.
    static std::vector<double> seeks(const FakeCastReceiver& fake) {
        std::vector<double> times;
        // Payloads that do not parse or have another type are skipped, so other traffic on the
        // namespace does not disturb the count.
        for (const auto& payload : fake.payloadsOn(plat::cast::kMediaNamespace)) {
            auto message = plat::parseJson(payload);
            if (message && (*message)["type"].asString() == "SEEK") {
                times.push_back((*message)["currentTime"].asDouble());
            }
        }
        return times;
    }
    // The device volume levels the fake was asked for.
    static std::vector<double> volumes(const FakeCastReceiver& fake) {
        std::vector<double> levels;
        // Device volume travels on the receiver namespace, not the media one that seeks() reads.
        for (const auto& payload : fake.payloadsOn(plat::cast::kReceiverNamespace)) {
            auto message = plat::parseJson(payload);
            if (message && (*message)["type"].asString() == "SET_VOLUME") {
                levels.push_back((*message)["volume"]["level"].asDouble());
            }
        }
        return levels;
    }

    // Declared first, so the test home is set up before the controller is created and outlives it
    // on teardown.
    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ChromecastDeviceController> controller = ChromecastDeviceController::create();
};

}  // namespace

TEST_F(CastControllerTest, StateWithoutADevice) {
    EXPECT_EQ(controller->getDeviceName(), "");
    EXPECT_FALSE(controller->isConnected());
    EXPECT_FALSE(controller->loadMedia("http://127.0.0.1:9/a.mp4", {}, {}, {}, "video/mp4", 0, true));
    controller->updateCastIconButtonStates();
    EXPECT_TRUE(controller->chromecastBarButton().hidden);

    const std::vector<ToolbarItem> idle{ToolbarItem::Thumbnail, ToolbarItem::Title, ToolbarItem::FlexibleSpace};
    auto with = [&](ToolbarItem item) {
        auto items = idle;
        items.push_back(item);
        return items;
    };
    // Indexed by player state: 0 and 1 show only the idle items, 2 and 4 add Pause, 3 adds Play.
    // State 3 thus expects Thumbnail, Title, FlexibleSpace, Play. The loop bound below has to
    // match the number of rows.
    const std::vector<std::vector<ToolbarItem>> layouts{idle, idle, with(ToolbarItem::Pause), with(ToolbarItem::Play),
                                                        with(ToolbarItem::Pause)};
    for (int state = 0; state <= 4; ++state) {
        EXPECT_EQ(controller->toolbarButtonsForPlayerState(state), layouts[state]) << "player state " << state;
    }
}

// Connecting launches the media receiver; a load shows in the toolbar; seeks are clamped to the
// item; volume steps stop at the ends.
TEST_F(CastControllerTest, ConnectsLoadsSeeksAndStepsTheVolume) {
    FakeCastReceiver fake;
    connect(fake);
    EXPECT_EQ(controller->getDeviceName(), "Fake Cast");
    load();
    // The fake's default item lasts 60 seconds; the seek positions expected below are fractions of
    // it.
    EXPECT_EQ(controller->streamDuration(), 60.0);

    ChromecastDeviceController::Toolbar toolbar;
    controller->updateToolbarStateIn(toolbar);
    EXPECT_FALSE(toolbar.hidden);
    EXPECT_EQ(toolbar.items, controller->playStateToolbarButtons());
    EXPECT_EQ(controller->toolbarTitleLabel(), "Movie");
    EXPECT_EQ(controller->toolbarSubTitleLabel(), "Trailer");

    // 1.5 is limited to 1, giving 1 × 60 = 60 seconds; -0.2 is limited to 0, giving 0.
    controller->setPlaybackPercent(1.5f);
    controller->setPlaybackPercent(-0.2f);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return seeks(fake).size() == 2; }));
    EXPECT_EQ(seeks(fake), (std::vector<double>{60.0, 0.0}));

    // The third row shows the step size: 0.5 up gives 0.6. The first two would overshoot, 0.95 +
    // 0.1 = 1.05 and 0.05 - 0.1 = -0.05, and are held at 1 and 0.
    const struct {
        float from;
        bool up;
        double sent;
    } steps[] = {{0.95f, true, 1.0}, {0.05f, false, 0.0}, {0.5f, true, 0.6}};
    for (const auto& step : steps) {
        controller->deviceManager()->setVolume(step.from);
        // The step starts from the volume the controller knows, so the new level has to be
        // reported back first.
        ASSERT_TRUE(plat::testing::waitUntil([&] { return std::abs(controller->deviceVolume() - step.from) < 1e-6; }));
        // Counted after that report, so the message from setVolume() is already included and the
        // next one can only come from the step.
        const size_t before = volumes(fake).size();
        controller->changeVolumeIncrease(step.up);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return volumes(fake).size() == before + 1; }));
        EXPECT_NEAR(volumes(fake).back(), step.sent, 1e-6) << "from " << step.from;
    }

    controller->disconnectFromDevice();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return recorder->events.size() == 2; }));
    EXPECT_EQ(recorder->events.back(), "disconnected");
    EXPECT_EQ(controller->getDeviceName(), "");
}

TEST_F(CastControllerTest, NoSeekIntoAnItemOfNoDuration) {
    FakeCastReceiver::Options options;
    // With a duration of 0 a percentage has no position to map to, so no SEEK may go out.
    options.mediaDuration = 0.0;
    FakeCastReceiver fake(options);
    connect(fake);
    load();
    controller->setPlaybackPercent(0.5f);
    controller->pauseMedia();  // a later request, so the seek would have arrived before its answer
    ASSERT_TRUE(plat::testing::waitUntil([&] { return controller->playerState() == 3; }));
    EXPECT_TRUE(seeks(fake).empty());
}

// A failed connection shows an "Error" alert and ends the connection state.
TEST_F(CastControllerTest, FailedConnectionShowsAnError) {
    plat::ui::testing::Driver driver;
    uint16_t closedPort = 0;
    {
        // The fake lives only for this block; it yields a port number that nothing should be
        // listening on once it is destroyed.
        FakeCastReceiver gone;
        closedPort = gone.port();
    }
    controller->setDelegate(recorder);
    controller->connectToDevice({"gone", "Gone", "127.0.0.1", closedPort, "Gone"});
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !recorder->events.empty(); }));
    clock.advance(0);
    // Comparing the whole list also proves that no "connected" event came before the failure.
    EXPECT_EQ(recorder->events, std::vector<std::string>{"disconnected"});
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Error");
    EXPECT_FALSE(controller->deviceManager());
    EXPECT_EQ(controller->getDeviceName(), "");
}

// A thumbnail is read from its cache file, named by a hash of its URL; an address that is not
// http or https is never fetched.
TEST_F(CastControllerTest, ThumbnailsComeOnlyFromWebAddressesThroughTheCache) {
    FakeCastReceiver fake;
    connect(fake);
    // Capturing starts before the first load, so a fetch of the file address would show up in the
    // final count.
    plat::LogCapture log;
    ChromecastDeviceController::Toolbar toolbar;
    load("file:///etc/hostname");
    controller->updateToolbarStateIn(toolbar);

    // The "../" segments check that the address cannot steer the cache path: the parent stays
    // "thumbnails" and the name has 32 characters.
    const std::string url = "http://127.0.0.1:9/thumbs/../../movie.png";
    const auto cached = ChromecastDeviceController::thumbnailCacheFile(url);
    EXPECT_EQ(cached.parent_path().filename(), "thumbnails");
    EXPECT_EQ(cached.filename().string().size(), 32u);
    std::filesystem::create_directories(cached.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the toolbar asks for the image.
    std::ofstream(cached) << "PNG bytes";
    load(url);
    // The player may still be in state 2 from the first load, so load() can return early; the new
    // image address proves that the second item has arrived.
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        const auto& media = controller->mediaInformation();
        return media && !media->metadata.images().empty() && media->metadata.images()[0].url == url;
    }));
    controller->updateToolbarStateIn(toolbar);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return controller->toolbarThumbnailURL() == url; }));
    EXPECT_EQ(controller->toolbarThumbnailImage(), plat::Data({'P', 'N', 'G', ' ', 'b', 'y', 't', 'e', 's'}));
    const auto lines = log.lines();
    // Two items were loaded but one thumbnail: the cached one, not the file address.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Loaded thumbnail image"), 1);
}
