// The main job as a person walks it: the app launched through the driver on one host of a bridged
// pair, a whole fake dongle on the other with the dongle's own ports, the maker's cloud beside the
// app; every screen is reached by a tap, and what reaches the dongle is checked at each step.

#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/media/ZKLiveCamViewController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKMediaStreamingViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/MainJobNetnsWorld.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestMovie.h"
#include "tests/support/ThreadSwitches.h"
#include "tests/support/graphics/GoldenImage.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pixel at (x, y) of a binary PPM; none when the picture is not one or too small.
std::optional<MainJobColour> ppmPixel(const std::string& ppm, int x, int y) {
    int width = 0;
    int height = 0;
    int depth = 0;
    int used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3 || x >= width || y >= height) {
        return std::nullopt;
    }
    const size_t at = size_t(used) + 1 + (size_t(y) * size_t(width) + size_t(x)) * 3;
    if (at + 3 > ppm.size()) {
        return std::nullopt;
    }
    return MainJobColour{uint8_t(ppm[at]), uint8_t(ppm[at + 1]), uint8_t(ppm[at + 2])};
}

bool nearColour(const std::optional<MainJobColour>& seen, MainJobColour expected, int tolerance) {
    return seen && std::abs(seen->red - expected.red) <= tolerance &&
           std::abs(seen->green - expected.green) <= tolerance && std::abs(seen->blue - expected.blue) <= tolerance;
}

// A PPM's size; (0, 0) when it is none.
std::pair<int, int> ppmSize(const std::string& ppm) {
    int width = 0;
    int height = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d", &width, &height) != 2) {
        return {0, 0};
    }
    return {width, height};
}

class MainJobNetns : public ShellAppFixture {
protected:
    MainJobNetns() {
        addBundlePictures();
        plat::media::PhotoLibrary::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        world.emplace(home, "10.92.0");
        dongle = &*world->dongle;
    }
    ~MainJobNetns() override {
        endDiscovery();
        plat::media::PhotoLibrary::resetForTesting();
        plat::media::CaptureDevice::resetForTesting();
        world.reset();
    }

    // The projector's pictures so far.
    std::vector<support::ProjectorFrame> pictures() { return world->pictures(); }
    // The last picture decoded to PPM.
    std::string lastPicture() {
        const auto shown = pictures();
        if (shown.empty()) {
            return {};
        }
        const auto run = support::runProcess({"djpeg", "-pnm"}, support::textOf(shown.back().payload));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }
    // Runs the clock until a picture after the first `seen` ones shows what is asked; the newest
    // is looked at each time (real time: pictures come over the network).
    bool awaitPicture(size_t seen, const std::function<bool(const std::string&)>& shows) {
        return plat::testing::waitUntil(
            [&] {
                clock.advance(0);
                if (pictures().size() == seen) {
                    return false;
                }
                seen = pictures().size();
                return shows(lastPicture());
            },
            30);
    }
    // The control channel's key frames ("1:<key>") as texts.
    std::vector<std::string> keys() {
        std::vector<std::string> found;
        for (const auto& frame : dongle->dongle().frames()) {
            std::string text(frame.begin() + 4, frame.end());
            if (text.rfind("1:", 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }
    // The top screen of the presented feature when it is a Screen.
    template <class Screen>
    std::shared_ptr<Screen> featureOnTop() {
        navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }

    // Launch, the guide's start button, discovery from the options screen, the dongle's row:
    // the main screen connected, with its tiles. `atTheList` runs before the row is tapped.
    void walkToTheGrid(const std::function<void()>& atTheList = {}) {
        auto options = launchPastTheGuide();
        ASSERT_TRUE(options);
        selectTheDongle(options, atTheList);
    }
    // From the options screen: discovery, the dongle's row, the main screen connected.
    void selectTheDongle(const std::shared_ptr<ZKLumoraOptionsViewController>& options,
                         const std::function<void()>& atTheList = {}) {
        // The test services' shared multicast DNS daemon may announce other tests' receivers too:
        // the discovery holds on until the dongle has answered, and its row is found by address.
        discoverAnswering(options, [this] { return discovered("Living", world->dongleAddress()); });
        auto list = featureOnTop<ZKDeviceListViewController>();
        ASSERT_TRUE(list);
        // Whether or not this host has a multicast DNS daemon, nothing lies over the list's rows.
        clock.advance(1);
        EXPECT_EQ(driver.alerts(), std::vector<plat::ui::testing::ShownAlert>{});
        const auto dongleRow = receiverRow(*list, "Living", world->dongleAddress());
        ASSERT_TRUE(dongleRow) << "no row Living at " << world->dongleAddress();
        if (atTheList) {
            atTheList();
        }

        driver.tapRow(list->tableView(), *dongleRow);
        clock.advance(1);
        ASSERT_TRUE(settle([this] { return driver.topController() == mainScreen() && !mainScreenTiles().empty(); }));
        const auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->ipAddress(), world->dongleAddress());
    }

    // Taps a tile and waits for its screen: the receiver hears key 101 before the display starts
    // (one new picture connection), and the start image is the display's first picture.
    template <class Screen>
    std::shared_ptr<Screen> openFeature(const std::string& tile) {
        auto sent = keys();
        const int displays = dongle->projector().connectionsAccepted();
        const size_t before = pictures().size();
        bool keyFirst = true;
        tapMainScreenTile(tile);
        std::shared_ptr<Screen> screen;
        EXPECT_TRUE(settle([&] {
            if (dongle->projector().connectionsAccepted() > displays && keys().size() == sent.size()) {
                keyFirst = false;
            }
            screen = featureOnTop<Screen>();
            return screen != nullptr;
        })) << tile;
        EXPECT_TRUE(keyFirst) << tile << ": the display started before key 101";
        sent.push_back("1:101");
        EXPECT_EQ(keys(), sent) << tile;
        EXPECT_EQ(dongle->projector().connectionsAccepted(), displays + 1) << tile;
        clock.advance(1);  // the presentation ends
        EXPECT_TRUE(settle([&] { return pictures().size() > before; })) << tile << ": no start image";
        if (pictures().size() > before) {
            const auto first = pictures()[before];
            EXPECT_EQ((std::array{first.words[1], first.words[2]}), (std::array{1280U, 720U})) << tile;
        }
        return screen;
    }
    // The feature's back item: the display stops and the main screen is on top again.
    void leaveFeature(const std::shared_ptr<plat::ui::ViewController>& screen) {
        const auto& back = screen->navigationItem().leftBarButtonItems();
        ASSERT_FALSE(back.empty());
        driver.tapNavigationItem(navigation, back.front());
        clock.advance(1);
        EXPECT_TRUE(dongle->projector().waitForDisconnection());
        EXPECT_TRUE(settle([this] { return driver.topController() == mainScreen(); }));
    }

    // Photo: the photo picked from the camera item's album list is cast. `atThePhoto` runs once
    // it is.
    void photoStep(const std::function<void()>& atThePhoto = {}) {
        auto viewer = openFeature<ZKPhotoViewerController>("Photo");
        ASSERT_TRUE(viewer);
        const size_t shown = pictures().size();
        pickTheFirstPhoto(*viewer);
        // The photo keeps its own size at the middle of the picture, on black.
        EXPECT_TRUE(awaitPicture(shown, [](const std::string& cast) {
            const auto [width, height] = ppmSize(cast);
            return width == 1024 &&
                   nearColour(ppmPixel(cast, width / 2 - 100, height / 2), MainJobNetnsWorld::kPhotoLeft, 24) &&
                   nearColour(ppmPixel(cast, width / 2 + 100, height / 2), MainJobNetnsWorld::kPhotoRight, 24) &&
                   nearColour(ppmPixel(cast, 10, height / 2), {0, 0, 0}, 8);
        }));
        if (atThePhoto) {
            atThePhoto();
        }
        leaveFeature(viewer);
    }

    // Document: the PDF from the list, page 1 cast, then the next page.
    void documentStep() {
        auto list = openFeature<ZKLocalDocListViewController>("Document");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), 1);  // the PDF section
        size_t shown = pictures().size();
        driver.tapRow(list->tableView(), {0, 0});
        clock.advance(1);
        auto viewer = featureOnTop<ZKDocumentViewController>();
        ASSERT_TRUE(viewer);
        const auto centreIs = [](MainJobColour colour) {
            return [colour](const std::string& cast) {
                const auto [width, height] = ppmSize(cast);
                return nearColour(ppmPixel(cast, width / 2, height / 2), colour, 12);
            };
        };
        EXPECT_TRUE(awaitPicture(shown, centreIs(MainJobNetnsWorld::kPageOne))) << "page 1";
        EXPECT_EQ(viewer->title(), "pages.pdf(1/2)");
        shown = pictures().size();
        driver.tapNavigationItem(navigation, viewer->nextPageBarButtonItem());
        clock.advance(1);  // the page turns after its spin
        EXPECT_TRUE(awaitPicture(shown, centreIs(MainJobNetnsWorld::kPageTwo))) << "page 2";
        EXPECT_EQ(viewer->title(), "pages.pdf(2/2)");
        EXPECT_EQ(ppmSize(lastPicture()), (std::pair{1024, 724}));  // the page between the bars

        // Back to the list (which shows the start image again), then out of the feature.
        shown = pictures().size();
        driver.tapNavigationItem(navigation);
        clock.advance(1);
        ASSERT_EQ(featureOnTop<ZKLocalDocListViewController>(), list);
        EXPECT_TRUE(settle([&] { return pictures().size() > shown; }));
        EXPECT_EQ(pictures().back().words[1], 1280U);
        leaveFeature(list);
    }

    // Web: the cloud's entry page, cast by the browser's one-second timer.
    void webStep() {
        auto browser = openFeature<ZKStreamViewControllerBase>("Web");
        ASSERT_TRUE(browser && browser->webview());
        ASSERT_TRUE(plat::testing::waitUntil(
            [&] {
                clock.advance(0);
                return browser->webview()->request() && !browser->webview()->isLoading();
            },
            30));
        EXPECT_EQ(browser->webview()->request()->url()->path(), "/webdefault.php");
        const size_t shown = pictures().size();
        clock.advance(1.0);
        EXPECT_TRUE(awaitPicture(shown, [](const std::string& cast) {
            const auto [width, height] = ppmSize(cast);
            return width == 1024 &&
                   nearColour(ppmPixel(cast, width / 4, height / 4), MainJobNetnsWorld::kQuadrants[0], 8) &&
                   nearColour(ppmPixel(cast, 3 * width / 4, height / 4), MainJobNetnsWorld::kQuadrants[1], 8) &&
                   nearColour(ppmPixel(cast, 3 * width / 4, 3 * height / 4), MainJobNetnsWorld::kQuadrants[2], 8) &&
                   nearColour(ppmPixel(cast, width / 4, 3 * height / 4), MainJobNetnsWorld::kQuadrants[3], 8);
        }));
        leaveFeature(browser);
    }

    // Camera: the synthetic back camera's frames reach the receiver as the clock runs, each a
    // picture of the camera's horizontal ramp.
    void cameraStep() {
        auto camera = openFeature<ZKLiveCamViewController>("Camera");
        ASSERT_TRUE(camera);
        const size_t before = pictures().size();
        // A second of clock in frame-sized steps, each given the (real) time to reach the receiver.
        for (int step = 0; step < 25; ++step) {
            const size_t sent = pictures().size();
            clock.advance(0.04);
            plat::testing::waitUntil([&] { return pictures().size() > sent; }, 1.0);
        }
        EXPECT_GE(pictures().size() - before, 10U);
        const auto frame = lastPicture();
        const auto [width, height] = ppmSize(frame);
        const auto left = ppmPixel(frame, width / 10, height / 2);
        const auto right = ppmPixel(frame, width * 9 / 10, height / 2);
        ASSERT_TRUE(left && right);
        EXPECT_GT(std::abs(left->blue - right->blue), 150);
        leaveFeature(camera);
    }

    // From the grid, the Video tile, the film's row and Play: the film plays on the dongle, its
    // playing time shown each second for three seconds; `player` is its screen.
    void playAFilmFromTheList(std::shared_ptr<ZKMediaPlayerViewController>& player) {
        constexpr uint32_t kMediaTag = 8;
        constexpr uint32_t kFileStart = 1;
        constexpr uint32_t kPlayerGetTime = 9;
        const auto made = support::makeTestMovie(plat::paths::documents() / "film.mp4");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        walkToTheGrid();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(mainScreen()->wifiModeImageView()->isHidden());

        tapMainScreenTile("Video");
        std::shared_ptr<ZKMediaStreamingViewController> list;
        ASSERT_TRUE(settle([&] {
            clock.advance(0.1);  // the display's start and the presentation run on the clock
            auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
            list = navigation
                       ? std::dynamic_pointer_cast<ZKMediaStreamingViewController>(navigation->topViewController())
                       : nullptr;
            return list != nullptr;
        }));
        clock.advance(1);
        driver.tapRow(list->tableView(), {0, 0});
        ASSERT_TRUE(settle([&] {
            clock.advance(0.1);
            auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
            player = navigation
                         ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(navigation->topViewController())
                         : nullptr;
            return player != nullptr;
        }));
        clock.advance(1);
        driver.tap(player->playStopButton());
        ASSERT_TRUE(settle([&] {
            const auto media = dongle->projector().framesWithTag(kMediaTag);
            return std::any_of(media.begin(), media.end(),
                               [&](const auto& frame) { return frame.words[0] == kFileStart; });
        }));
        // The film plays: a playing time each second.
        for (uint64_t second = 1; second <= 3; ++second) {
            dongle->projector().sendMediaCommand(kPlayerGetTime, 1, second);
            ASSERT_TRUE(
                settle([&] { return player->elapseTimeLabel()->text() == "00:00:0" + std::to_string(second); }));
            clock.advance(1);
        }
        ASSERT_EQ(plat::ui::ProgressHUD::HUDForView(player->view()), nullptr);
    }

    std::optional<MainJobNetnsWorld> world;
    support::FakeDongleHost* dongle = nullptr;
    std::shared_ptr<plat::ui::NavigationController> navigation;  // of the feature on top
};

TEST_F(MainJobNetns, FromLaunchThroughDiscoveryToAPhotoOnTheReceiver) {
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    const auto names = mainScreenTiles();
    for (const auto* feature : {"Photo", "Camera", "Document", "Web"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), feature), names.end()) << feature;
    }
    EXPECT_EQ(dongle->dongle().connections(), 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"1:100", "1:112"}));
    photoStep();
}

TEST_F(MainJobNetns, TheLiveCameraFromTheMainScreen) {
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    cameraStep();
}

// One launch, every feature in turn, each left through its own back item, which closes it once.
TEST_F(MainJobNetns, FromFeatureToFeatureInOneLaunch) {
    plat::LogCapture log;
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    documentStep();
    ASSERT_FALSE(HasFatalFailure());
    webStep();
    ASSERT_FALSE(HasFatalFailure());
    photoStep();
    ASSERT_FALSE(HasFatalFailure());
    cameraStep();
    EXPECT_EQ(dongle->dongle().connections(), 1);
    EXPECT_EQ(dongle->projector().connectionsAccepted(), 4);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("Attempt to"), std::string::npos) << line;
    }
}

// A first run without the settings a dongle needs (none at all; the vendor text alone): one alert
// names the missing setting and the settings file, and a second discovery does not repeat it.
class MainJobSettingsNetns : public MainJobNetns,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(MainJobSettingsNetns, AMissingSettingIsNamedOnceWithTheFile) {
    const char* kept = GetParam().first;
    const char* missing = GetParam().second;
    const auto file = home.path() / "config.json";
    const auto full = plat::parseJson(*plat::files::readFile(file));
    ASSERT_TRUE(full);
    std::filesystem::remove(file);
    if (*kept != '\0') {
        plat::Value settings(Json::objectValue);
        settings[kept] = (*full)[kept];
        home.writeConfig(settings);
    }
    plat::Settings::resetForTesting();
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    const auto naming = [&] {
        std::vector<std::string> found;
        for (const auto& alert : driver.alerts()) {
            if (alert.message.find(std::string("\"") + missing + "\"") != std::string::npos) {
                found.push_back(alert.message);
            }
        }
        return found;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        driver.tap(options->lumoraButton());
        clock.advance(2);
        // The dongle's answers come in real time: the refused one, or (without the vendor text) none.
        if (round == 0) {
            EXPECT_TRUE(settle([&] { return !naming().empty(); }));
        } else if (*kept != '\0') {
            EXPECT_TRUE(settle([&] { return discovered("Living", world->dongleAddress()); }));
            clock.advance(1);
        }
        const auto named = naming();
        ASSERT_EQ(named.size(), round == 0 ? 1U : 0U);
        if (round == 0) {
            EXPECT_NE(named.front().find(file.string()), std::string::npos) << named.front();
        }
        while (driver.tapAlertButton("OK")) {
            clock.advance(1);
        }
        // A receiver found anyway: back from its list.
        if (featureOnTop<ZKDeviceListViewController>()) {
            options->dismissViewControllerAnimated(false);
            clock.advance(1);
        }
        ASSERT_EQ(driver.topController(), options);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, MainJobSettingsNetns,
                         ::testing::Values(std::pair{"", "vendorString"},
                                           std::pair{"vendorString", "discoverySecret"}));

// The receiver goes away while a feature's screen is up (its picture channel, then its control
// channel close): its alert, then the options screen, from which a new discovery and the
// receiver's row reach the main screen again. The screen is closed once.
TEST_F(MainJobNetns, TheReceiverGoingAwayLeadsBackToTheOptionsFromEveryFeature) {
    plat::LogCapture log;
    walkToTheGrid();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        std::string tile;
        std::function<bool()> onTop;
    };
    const std::vector<Case> cases = {
        {"Photo", [this] { return featureOnTop<ZKPhotoViewerController>() != nullptr; }},
        {"Document",
         [this] {
             auto list = featureOnTop<ZKLocalDocListViewController>();
             if (list) {
                 driver.tapRow(list->tableView(), {0, 0});
                 clock.advance(1);
             }
             return featureOnTop<ZKDocumentViewController>() != nullptr;
         }},
        {"Web", [this] { return featureOnTop<ZKStreamViewControllerBase>() != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        tapMainScreenTile(c.tile);
        ASSERT_TRUE(settle(c.onTop));
        clock.advance(1);

        log.clear();
        dongle->projector().closeConnection();
        // The display's end comes first and starts closing the screen.
        EXPECT_TRUE(settle([this] {
            const auto presented = mainScreen()->presentedViewController();
            return !presented || !presented->isAppeared();
        }));
        dongle->dongle().closeConnection();
        std::shared_ptr<ZKLumoraOptionsViewController> options;
        ASSERT_TRUE(plat::testing::waitUntil([&] {
            clock.advance(0.1);  // the closing screen's animation runs on the clock
            options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
            return options != nullptr;
        }));
        clock.advance(1);
        EXPECT_EQ(
            driver.alerts(),
            (std::vector<plat::ui::testing::ShownAlert>{{"Error", "Disconnected by device(Remote Control)", {"OK"}}}));
        ASSERT_TRUE(driver.tapAlertButton("OK"));
        clock.advance(1);
        selectTheDongle(options);
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find("Attempt to"), std::string::npos) << line;
        }
        log.clear();
    }
}

// The dongle's link goes down mid-film, without a close. The player shows that it waits from the
// first missed playing time; once the connections' silence bound runs out the person gets the
// alert of a receiver that closed, and the main screen keeps no connected look. Real time: about
// 15 s.
TEST_F(MainJobNetns, ADongleGoneSilentMidFilmIsSaidAsADisconnect) {
    std::shared_ptr<ZKMediaPlayerViewController> player;
    playAFilmFromTheList(player);
    ASSERT_FALSE(HasFatalFailure());
    world->hosts.host(1).ip({"link", "set", "eth0", "down"});
    clock.advance(ZKMediaPlayerViewController::kTimeReportGap - 1);
    EXPECT_NE(plat::ui::ProgressHUD::HUDForView(player->view()), nullptr) << "the player shows no wait";

    // The bound runs out in real time; the clock only moves the screens.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] {
            clock.advance(0.05);
            return !driver.alerts().empty();
        },
        30.0));
    EXPECT_EQ(
        driver.alerts(),
        (std::vector<plat::ui::testing::ShownAlert>{{"Error", "Disconnected by device(Remote Control)", {"OK"}}}));
    EXPECT_TRUE(mainScreenTiles().empty());
    EXPECT_TRUE(mainScreen()->wifiModeImageView()->isHidden());
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(settle([this] {
        clock.advance(0.1);
        return std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController()) != nullptr;
    }));
}

// The view as the window shows it, its pixels in a row.
std::vector<uint32_t> pixelsOf(const std::shared_ptr<plat::ui::View>& view) {
    plat::beginImageContextWithOptions(view->bounds().size, false, 1);
    view->layer()->renderInContext(*plat::currentContext());
    const plat::Image image = plat::imageFromCurrentImageContext();
    plat::endImageContext();
    return {image.pixels(), image.pixels() + size_t(image.width()) * size_t(image.height())};
}

// The dongle's link goes down mid-film. While the player waits for it, its sign turns and Pause is
// off; Stop under the wait ends the film on the screen at once, without waiting for the dongle.
TEST_F(MainJobNetns, StopDuringTheWaitForAGoneDongleEndsTheFilmAtOnce) {
    std::shared_ptr<ZKMediaPlayerViewController> player;
    playAFilmFromTheList(player);
    ASSERT_FALSE(HasFatalFailure());

    world->hosts.host(1).ip({"link", "set", "eth0", "down"});
    clock.advance(ZKMediaPlayerViewController::kTimeReportGap - 1);
    ASSERT_NE(plat::ui::ProgressHUD::HUDForView(player->view()), nullptr) << "the player shows no wait";
    EXPECT_FALSE(player->pauseResumeButton()->isEnabled());
    const auto waiting = pixelsOf(player->view());
    clock.advance(0.5);
    EXPECT_TRUE(pixelsOf(player->view()) != waiting) << "the wait's sign stands still";

    // Real time less the time a busy machine kept the main thread from a processor.
    const double tapped = support::runningSecondsOfThisThread();
    driver.tap(player->playStopButton());
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        clock.advance(0);
        return !player->playing() && !plat::ui::ProgressHUD::HUDForView(player->view());
    }));
    EXPECT_LT(support::runningSecondsOfThisThread() - tapped, 0.3);
    EXPECT_FALSE(player->playStopButton()->isSelected());
    EXPECT_TRUE(player->playStopButton()->isEnabled());
}

// The main screen's back button and the Escape key each leave what it shows for the options
// screen: the receiver (which sees its control channel close), the demo and offline mode; from
// there a new selection reaches the main screen again. An alert in front takes the Escape itself.
TEST_F(MainJobNetns, BackAndEscapeLeadFromTheMainScreenToTheOptions) {
    walkToTheGrid();
    ASSERT_FALSE(HasFatalFailure());
    auto registry = ZKDeviceController::sharedDeviceController();
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"the back button", [this] { driver.tap(mainScreen()->backButton()); }},
        {"Escape", [this] { EXPECT_TRUE(driver.pressEscape()); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        const auto leave = [&, &way = way] {
            way();
            clock.advance(1);
            EXPECT_EQ(registry->selectedDevice(), nullptr);
            EXPECT_TRUE(mainScreen()->bodyCellAppDataArray().empty());
            return std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
        };
        const auto reachesTheGrid = [&](const std::string& kind) {
            return settle([&] {
                const auto selected = registry->selectedDevice();
                return driver.topController() == mainScreen() && selected && selected->isKindOfClass(kind) &&
                       !mainScreenTiles().empty();
            });
        };

        EXPECT_EQ(dongle->dongle().openConnections(), 1);
        auto options = leave();
        ASSERT_TRUE(options);
        EXPECT_TRUE(settle([&] {
            dongle->dongle().catchUp();
            return dongle->dongle().openConnections() == 0;
        }));

        driver.tap(options->demoButton());
        clock.advance(1);
        ASSERT_EQ(driver.alerts().size(), 1u);
        EXPECT_TRUE(driver.pressEscape());  // the alert's one button
        clock.advance(1);                   // the options screen goes
        ASSERT_TRUE(reachesTheGrid(ZKDemoDevice::kClassName));
        options = leave();
        ASSERT_TRUE(options);

        driver.tap(options->offlineButton());
        clock.advance(1);
        ASSERT_TRUE(reachesTheGrid(ZKOfflineDevice::kClassName));
        options = leave();
        ASSERT_TRUE(options);

        selectTheDongle(options);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The window at the list, at the grid and in the photo viewer as drawn with the golden fonts. No
// multicast DNS daemon answers here, so the list holds the dongle alone.
class MainJobPicturesNetns : public MainJobNetns {
protected:
    MainJobPicturesNetns() {
        if (const char* bus = std::getenv(kBusVariable)) {
            previousBus = bus;
        }
        setenv(kBusVariable, ("unix:path=" + (home.path() / "no-bus").string()).c_str(), 1);
    }
    ~MainJobPicturesNetns() override {
        if (previousBus) {
            setenv(kBusVariable, previousBus->c_str(), 1);
        } else {
            unsetenv(kBusVariable);
        }
    }
    void expectWindowLooks(const std::string& golden) {
        clock.advance(1);
        support::expectGoldenImage(plat::ui::Application::shared().keyWindow()->snapshot(1), golden);
    }

    static constexpr const char* kBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";
    std::optional<std::string> previousBus;
    support::GoldenFonts fonts{home.path()};
};

TEST_F(MainJobPicturesNetns, TheListTheGridAndThePhotoViewerLookAsDrawn) {
    walkToTheGrid([this] { expectWindowLooks("main-job-device-list"); });
    if (HasFatalFailure()) {
        return;
    }
    expectWindowLooks("main-job-grid");
    photoStep([this] { expectWindowLooks("main-job-photo-viewer"); });
}

}  // namespace
