// The main job over multicast DNS: the app, launched through the driver, finds a screen box and a
// Cast device announced through the test Avahi daemon, each under a host name and loopback address
// of its own, and sends the photo picked in the photo viewer to the one the user selects. Taps go
// through the driver only. The shared daemon keeps an earlier test's receivers for a moment after
// their publishers went: each walk starts once it holds none.

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/URL.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/tests/MdnsRecorders.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/services/cast/DeviceManager.h"
#include "platform/ui/NavigationItem.h"
#include "tests/support/AvahiCache.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/peers/FakeCastReceiver.h"
#include "tests/support/peers/FakeScreenBox.h"
#include "tests/support/peers/LoopbackHttpService.h"
#include "tests/support/peers/PacedMjpegReader.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMdnsWalkLeft = 0xdc2828;   // the photo's left half
constexpr uint32_t kMdnsWalkRight = 0x283cd2;  // and its right half

// Whether a picture, decoded by djpeg, shows the photo as the viewer casts it on a pad: 1024x768,
// the photo at its own size in the middle, on black.
bool mdnsWalkShowsThePhoto(const plat::Data& jpeg) {
    const auto decoded = support::runProcess({"djpeg", "-pnm"}, support::textOf(jpeg));
    int width = 0;
    int height = 0;
    int depth = 0;
    int used = 0;
    const std::string& ppm = decoded.out;
    if (decoded.exitCode != 0 || std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3 ||
        width < 300) {
        return false;
    }
    const auto near = [&](int x, int y, uint32_t rgb, int tolerance) {
        const size_t at = size_t(used) + 1 + (size_t(y) * size_t(width) + size_t(x)) * 3;
        if (at + 3 > ppm.size()) {
            return false;
        }
        for (int channel = 0; channel < 3; ++channel) {
            const int expected = int((rgb >> (16 - 8 * channel)) & 0xff);
            if (std::abs(int(uint8_t(ppm[at + size_t(channel)])) - expected) > tolerance) {
                return false;
            }
        }
        return true;
    };
    return near(width / 2 - 100, height / 2, kMdnsWalkLeft, 24) &&
           near(width / 2 + 100, height / 2, kMdnsWalkRight, 24) && near(10, height / 2, 0x000000, 8);
}

class MainJobMdns : public ShellAppFixture {
protected:
    MainJobMdns() {
        addBundlePictures();
        writeSplitPhoto(kMdnsWalkLeft, kMdnsWalkRight);
        plat::media::PhotoLibrary::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        // Dongles are looked for on loopback only.
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{"127.255.255.255"});
        ZKRemoteHostSeeker::setDefaultSeekerPorts(0, ZKRemoteHostSeeker::kDefaultPort);
        probe.emplace([](const support::RecordedRequest&) {
            return support::LoopbackHttpService::text("<html></html>", 200, "text/html");
        });
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["reachabilityProbeURL"] = probe->baseURL() + "/";
        settings["reachabilityProbeURLCN"] = probe->baseURL() + "/";
        settings["wifiInterface"] = "lo";  // the picture stream's address
        settings["castPictureAppId"] = "1A2B3C4D";
        home.writeConfig(settings);
    }
    ~MainJobMdns() override {
        endDiscovery();
        plat::media::PhotoLibrary::resetForTesting();
        announcements.clear();
        cast.reset();
        box.reset();
        probe.reset();
    }

    static inline int tests = 0;
    static std::string loopbackAddress(int n) {
        return "127.92." + std::to_string(n % 250 + 1) + "." + std::to_string(getpid() % 250 + 1);
    }

    // The box and the Cast device, each published under a host of its own.
    void announce() {
        waitForNoEarlierReceivers();
        if (HasFatalFailure()) {
            return;
        }
        box.emplace(boxAddress);
        support::FakeCastReceiver::Options options;
        options.deviceID = "mainjob" + std::to_string(getpid()) + "n" + std::to_string(serial);
        options.friendlyName = castName;
        options.screenAddress = castAddress;  // the stream is served to the device's own address
        options.showsPictures = castShowsPictures;
        cast.emplace(options);
        publish({"avahi-publish", "-a", "-R", boxHost, boxAddress});
        publish({"avahi-publish-service", "-H", boxHost, boxName, "_lumoscreen._tcp", std::to_string(box->port()),
                 "deviceid=" + options.deviceID + "box", "srcvers=20000"});
        publish({"avahi-publish", "-a", "-R", castHost, castAddress});
        publish({"avahi-publish-service", "-H", castHost, castName, "_googlecast._tcp", std::to_string(cast->port()),
                 "id=" + options.deviceID, "fn=" + castName});
    }
    // A receiver withdrawn just before would be found by the scan and lost again after the list
    // had shown it, leaving the list's rows behind the registry.
    void waitForNoEarlierReceivers() {
        const auto held = support::waitUntilNoneCached({"_lumoscreen._tcp", "_googlecast._tcp"});
        ASSERT_EQ(held, "") << "the daemon still holds an earlier test's receivers";
    }
    void publish(const std::vector<std::string>& argv) {
        announcements.push_back(std::make_unique<support::BackgroundProcess>(argv));
    }

    // Launch, the guide, the options screen's discovery; the list shows both receivers; a tap on
    // `name`'s row selects it and the main screen shows its tiles.
    void walkToTheMainScreenWith(const std::string& name, const std::string& address) {
        auto options = launchPastTheGuide();
        ASSERT_TRUE(options);
        chooseFrom(options, name, address);
    }
    // From the options screen: the discovery, the list, `name`'s row, the main screen.
    void chooseFrom(const std::shared_ptr<ZKLumoraOptionsViewController>& options, const std::string& name,
                    const std::string& address) {
        discoverAnswering(options,
                          [this] { return discovered(boxName, boxAddress) && discovered(castName, castAddress); });
        auto list = receiverList();
        ASSERT_TRUE(list);
        // The list takes the registry's news on the main queue, which may come after the scan ends.
        settle([&] { return receiverRow(*list, boxName, boxAddress) && receiverRow(*list, castName, castAddress); });
        EXPECT_TRUE(receiverRow(*list, boxName, boxAddress)) << "no row for the box";
        EXPECT_TRUE(receiverRow(*list, castName, castAddress)) << "no row for the Cast device";
        const auto row = receiverRow(*list, name, address);
        ASSERT_TRUE(row);
        driver.tapRow(list->tableView(), *row);
        clock.advance(1);
        ASSERT_TRUE(settle([this] { return driver.topController() == mainScreen() && !mainScreenTiles().empty(); }))
            << (driver.topController() ? driver.topController()->description() : "none") << " alerts "
            << driver.alerts().size();
        const auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->displayName(), name);
        EXPECT_EQ(selected->ipAddress(), address);
    }

    // The walk up to the photo viewer with `name` at `address` selected; null when it failed.
    std::shared_ptr<ZKPhotoViewerController> photoViewerWith(const std::string& name, const std::string& address) {
        announce();
        if (HasFatalFailure()) {
            return nullptr;
        }
        walkToTheMainScreenWith(name, address);
        if (HasFatalFailure()) {
            return nullptr;
        }
        tapMainScreenTile("Photo");
        return featureOnTop<ZKPhotoViewerController>();
    }

    // Back through the feature's own item: the main screen is on top again.
    void leave(ZKPhotoViewerController& viewer) {
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        ASSERT_TRUE(navigation);
        const auto& back = viewer.navigationItem().leftBarButtonItems();
        ASSERT_FALSE(back.empty());
        driver.tapNavigationItem(navigation, back.front());
        clock.advance(1);
        clock.advance(1);  // the viewer's closing animation
        EXPECT_TRUE(settle([this] { return driver.topController() == mainScreen(); }));
    }

    // The picture stream's address the Cast device was told with "display"; none before.
    std::optional<plat::URL> castDisplayAddress() const {
        for (const auto& payload : cast->payloadsOn(ZKChromecastDataTransmitter::kNamespace)) {
            const auto message = plat::parseJson(payload);
            if (message && (*message)["method"].asString() == "display") {
                return plat::URL::parse((*message)["params"]["url"].asString());
            }
        }
        return std::nullopt;
    }

    // Names and addresses of this test's own: the daemon may still hold an earlier test's.
    const int serial = ++tests;
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(serial);
    const std::string boxName = "Main Job Box " + tag;
    const std::string boxHost = "main-job-box-" + tag + ".local";
    const std::string boxAddress = loopbackAddress(2 * serial);
    const std::string castName = "Main Job Cast " + tag;
    const std::string castHost = "main-job-cast-" + tag + ".local";
    const std::string castAddress = loopbackAddress(2 * serial + 1);
    std::optional<support::LoopbackHttpService> probe;
    std::optional<support::FakeScreenBox> box;
    std::optional<support::FakeCastReceiver> cast;
    bool castShowsPictures = true;  // else the test reads the stream itself
    std::vector<std::unique_ptr<support::BackgroundProcess>> announcements;
};

// The box is told to display the app's picture stream and pulls the photo from it.
TEST_F(MainJobMdns, ThePhotoReachesTheScreenBox) {
    REQUIRE_TEST_AVAHI();
    auto viewer = photoViewerWith(boxName, boxAddress);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(settle([this] { return !box->messagesNamed("display").empty(); }));
    pickTheFirstPhoto(*viewer);
    size_t seen = 0;
    EXPECT_TRUE(settle([&] {
        const auto frames = box->frames();
        if (frames.size() == seen) {
            return false;
        }
        seen = frames.size();
        return mdnsWalkShowsThePhoto(frames.back());
    })) << seen
        << " frames pulled";

    leave(*viewer);
    EXPECT_TRUE(settle([this] { return !box->messagesNamed("stop_display").empty(); }));
}

// The Cast device's picture receiver is told the stream's address; the next frame there is the
// photo.
TEST_F(MainJobMdns, ThePhotoReachesTheCastDevice) {
    REQUIRE_TEST_AVAHI();
    castShowsPictures = false;
    auto viewer = photoViewerWith(castName, castAddress);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(cast->runningApplication(), "1A2B3C4D");
    std::optional<plat::URL> stream;
    ASSERT_TRUE(settle([&] { return (stream = castDisplayAddress()).has_value(); }));
    ASSERT_TRUE(stream->host() && stream->port());
    // From the device's own address: the app serves its stream to the selected receiver only.
    support::PacedMjpegReader reader(*stream->host(), uint16_t(*stream->port()), "/", 0, castAddress);
    ASSERT_TRUE(reader.isConnected());
    // A picture cast before the photo had loaded waits for the first reader and may come first.
    auto photoFrame = std::async(std::launch::async, [&reader]() -> std::optional<size_t> {
        for (size_t read = 0; read < 4; ++read) {
            const auto frame = reader.readFrame();
            if (!frame) {
                return std::nullopt;
            }
            if (mdnsWalkShowsThePhoto(frame->jpeg)) {
                return read;
            }
        }
        return std::nullopt;
    });
    pickTheFirstPhoto(*viewer);
    ASSERT_TRUE(settle([&] { return photoFrame.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto found = photoFrame.get();
    EXPECT_TRUE(found) << reader.frames().size() << " frames read, none the photo";

    leave(*viewer);
    EXPECT_TRUE(settle([this] {
        const auto sent = cast->payloadsOn(ZKChromecastDataTransmitter::kNamespace);
        return std::any_of(sent.begin(), sent.end(), [](const std::string& payload) {
            const auto message = plat::parseJson(payload);
            return message && (*message)["method"].asString() == "stopDisplay";
        });
    }));
}

// The Cast device chosen again after Back, three rounds: every photo reaches the picture receiver's
// screen, each CONNECT goes to an application that runs at that moment, and a quit says CLOSE to
// the application and to the device.
TEST_F(MainJobMdns, ACastDeviceChosenAgainShowsEveryPhoto) {
    REQUIRE_TEST_AVAHI();
    auto viewer = photoViewerWith(castName, castAddress);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(viewer);
        const size_t before = cast->screenFrames().size();
        pickTheFirstPhoto(*viewer);
        EXPECT_TRUE(settle([&] {
            const auto shown = cast->screenFrames();
            return shown.size() > before && mdnsWalkShowsThePhoto(shown.back());
        })) << "the photo never reached the screen";
        leave(*viewer);
        if (round == 3) {
            break;
        }
        driver.tap(mainScreen()->backButton());
        clock.advance(1);
        std::shared_ptr<ZKLumoraOptionsViewController> options;
        ASSERT_TRUE(settle([&] {
            options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
            return options != nullptr;
        }));
        chooseFrom(options, castName, castAddress);
        ASSERT_FALSE(HasFatalFailure());
        tapMainScreenTile("Photo");
        viewer = featureOnTop<ZKPhotoViewerController>();
    }
    for (const auto& connect : cast->applicationConnects()) {
        EXPECT_TRUE(connect.running) << connect.transportID;
    }

    const auto application = cast->transportID();
    const size_t closes = cast->typesOn(plat::cast::kConnectionNamespace).size();
    driver.terminate();
    ASSERT_TRUE(settle([&] { return cast->openConnections() == 0; }));
    std::vector<std::string> closed;
    size_t seen = 0;
    for (const auto& message : cast->received()) {
        if (message.nameSpace == plat::cast::kConnectionNamespace && seen++ >= closes) {
            closed.push_back(message.destinationId);
        }
    }
    EXPECT_EQ(closed, (std::vector<std::string>{application, plat::cast::kReceiverID}));
}

// The picture receiver's session ends on the device while the viewer is open; the next launch is
// refused, then left unanswered. Each time the person is told at once, the session ends with its
// goodbye and the viewer and the tiles go for the options screen; the device chosen again shows the
// next photo. Last, a Back tapped while the viewer still opens is not lost.
TEST_F(MainJobMdns, APictureReceiverTheCastDeviceDoesNotStartIsSaidAndEndsTheSession) {
    REQUIRE_TEST_AVAHI();
    const std::string picture = "1A2B3C4D";
    const auto showsThePhoto = [this](size_t before) {
        return settle([&] {
            const auto shown = cast->screenFrames();
            return shown.size() > before && mdnsWalkShowsThePhoto(shown.back());
        });
    };
    auto viewer = photoViewerWith(castName, castAddress);
    ASSERT_TRUE(viewer);
    pickTheFirstPhoto(*viewer);
    ASSERT_TRUE(showsThePhoto(0));
    const auto tiles = mainScreenTiles();
    using Answer = support::FakeCastReceiver::LaunchAnswer;
    for (const auto answer : {Answer::Refuses, Answer::Silent}) {
        SCOPED_TRACE(answer == Answer::Refuses ? "LAUNCH_ERROR" : "no answer");
        const size_t launches = cast->typesOn(plat::cast::kReceiverNamespace).size();
        cast->setLaunchAnswer(picture, answer);
        cast->endApplication();
        pickTheFirstPhoto(*viewer);
        ASSERT_TRUE(settle([&] {
            const auto types = cast->typesOn(plat::cast::kReceiverNamespace);
            return std::count(types.begin() + long(launches), types.end(), "LAUNCH") == 1;
        }));
        if (answer == Answer::Silent) {
            // A second at a time, the device answering every ping meanwhile.
            const auto transmitter = std::dynamic_pointer_cast<ZKChromecastDataTransmitter>(
                ZKDeviceController::sharedDeviceController()->dataTransmitterForClass(ZKChromecastDevice::kClassName));
            ASSERT_TRUE(transmitter);
            for (int second = 0; second < int(plat::cast::DeviceManager::kLaunchTimeout); ++second) {
                EXPECT_TRUE(driver.alerts().empty()) << "said before the bound, at " << second << " s";
                clock.advance(1);
                ASSERT_TRUE(settle([&] {
                    const auto manager = transmitter->deviceManager();  // gone with the bound
                    return !manager || !manager->isAwaitingHeartbeat();
                }));
            }
        }
        ASSERT_TRUE(settle([this] { return !driver.alerts().empty(); }));
        EXPECT_EQ(driver.alerts(),
                  (std::vector<plat::ui::testing::ShownAlert>{{"Error", "Fail to connect to remote device.", {"OK"}}}));
        const size_t ended = cast->connectionsEnded();
        std::shared_ptr<ZKLumoraOptionsViewController> options;
        EXPECT_TRUE(settle([&] {
            clock.advance(0.1);  // the viewer's closing animation
            options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
            return options != nullptr;
        })) << (driver.topController() ? driver.topController()->description() : "none");
        EXPECT_TRUE(mainScreenTiles().empty());
        EXPECT_TRUE(settle([&] { return cast->openConnections() == 0; }));
        EXPECT_GE(cast->connectionsEnded(), ended);
        ASSERT_TRUE(driver.tapAlertButton("OK"));
        ASSERT_TRUE(options);

        cast->setLaunchAnswer(picture, Answer::Launches);
        chooseFrom(options, castName, castAddress);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(mainScreenTiles(), tiles);
        const size_t before = cast->screenFrames().size();
        tapMainScreenTile("Photo");
        viewer = featureOnTop<ZKPhotoViewerController>();
        ASSERT_TRUE(viewer);
        pickTheFirstPhoto(*viewer);
        EXPECT_TRUE(showsThePhoto(before)) << "the photo never reached the screen";
        EXPECT_EQ(cast->runningApplication(), picture);
        EXPECT_TRUE(driver.alerts().empty());
    }
    leave(*viewer);

    // Back at once, while the viewer still opens: the main screen comes back all the same.
    tapMainScreenTile("Photo");
    viewer = featureOnTop<ZKPhotoViewerController>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(driver.topController()->transitionCoordinator()) << "the viewer has finished opening";
    leave(*viewer);
    EXPECT_TRUE(settle([this] {
        const auto sent = cast->payloadsOn(ZKChromecastDataTransmitter::kNamespace);
        return !sent.empty() && plat::parseJson(sent.back()).value()["method"].asString() == "stopDisplay";
    }));
}

// The screen box hears one goodbye per session: leaving the photo viewer and then the main screen's
// Back, and a quit with the viewer open, each end the session with one "stop_display" and then one
// "disconnect".
TEST_F(MainJobMdns, TheScreenBoxHearsOneGoodbyePerSession) {
    REQUIRE_TEST_AVAHI();
    // What the box heard after the last "display", but its heartbeats.
    const auto goodbye = [this] {
        std::vector<std::string> said;
        for (const auto& message : box->messages()) {
            if (message.method == "display") {
                said.clear();
            } else if (message.method != "heartbeat") {
                said.push_back(message.method);
            }
        }
        return said;
    };
    const std::vector<std::string> once = {"stop_display", "disconnect"};
    auto viewer = photoViewerWith(boxName, boxAddress);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(settle([this] { return !box->messagesNamed("display").empty(); }));
    clock.advance(1);  // the viewer's presentation ends
    leave(*viewer);
    driver.tap(mainScreen()->backButton());
    EXPECT_TRUE(settle([&] { return goodbye() == once; }));
    clock.advance(2);
    EXPECT_EQ(goodbye(), once) << "after Back";

    std::shared_ptr<ZKLumoraOptionsViewController> options;
    ASSERT_TRUE(settle([&] {
        options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
        return options != nullptr;
    }));
    const size_t displays = box->messagesNamed("display").size();
    chooseFrom(options, boxName, boxAddress);
    ASSERT_FALSE(HasFatalFailure());
    tapMainScreenTile("Photo");
    ASSERT_TRUE(featureOnTop<ZKPhotoViewerController>());
    ASSERT_TRUE(settle([&] { return box->messagesNamed("display").size() > displays; }));
    driver.terminate();
    EXPECT_TRUE(settle([&] { return goodbye() == once; }));
    clock.advance(2);
    EXPECT_EQ(goodbye(), once) << "after the quit";
}

}  // namespace
