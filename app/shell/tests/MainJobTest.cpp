// The main job as a person walks it: the app launched through the driver on one host of a bridged
// pair, a whole fake dongle on the other with the dongle's own ports; every screen is reached by a
// tap, and what reaches the dongle is checked at each step.

#include "app/media/ZKLiveCamViewController.h"
#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMainJobPictureTag = 2;

struct MainJobColour {
    int red, green, blue;
};
constexpr MainJobColour kPhotoLeft{220, 40, 40};
constexpr MainJobColour kPhotoRight{40, 60, 210};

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

class MainJobNetns : public ShellAppFixture {
protected:
    MainJobNetns() {
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            if (entry.path().extension() == ".png") {
                bundle.addFile(entry.path().filename().string(), *plat::files::readFile(entry.path()));
            }
        }
        plat::Bundle::resetForTesting();
        writePhoto();
        plat::media::PhotoLibrary::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        // The probe timer runs on a pooled thread that may sit in another namespace, where the
        // interfaces it would list are not this host's.
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{hosts.broadcastAddress()});
        {
            support::NetNamespace::Enter inside(hosts.host(1));
            support::FakeDongleHost::Options options;  // the dongle's own ports
            options.dongle.remoteReply =
                "LUMOREMOTE:vendor=lumora:family=lumora:type=car:lumora.service.ios=2003df:hostname=Living";
            dongle.emplace(options);
        }
        phone.emplace(hosts.host(0));
        probe.emplace([](const support::RecordedRequest&) {
            return support::LoopbackHttpService::text("<html></html>", 200, "text/html");
        });
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["discoverySecret"] = "0123456789abcdef";
        settings["reachabilityProbeURL"] = probe->baseURL() + "/";
        settings["reachabilityProbeURLCN"] = probe->baseURL() + "/";
        home.writeConfig(settings);
    }
    ~MainJobNetns() override {
        if (auto registry = ZKDeviceController::sharedDeviceController()) {
            registry->stopScan();
        }
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        ZKGenericDeviceScanner::resetForTesting();
        plat::media::PhotoLibrary::resetForTesting();
        plat::media::CaptureDevice::resetForTesting();
        probe.reset();
        phone.reset();
        dongle.reset();
    }

    // One photo in the library, 4:3 like the screen: red on the left half, blue on the right.
    void writePhoto() {
        plat::Image photo(400, 300);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const auto c = x < 200 ? kPhotoLeft : kPhotoRight;
                photo.mutablePixels()[size_t(y) * 400 + size_t(x)] =
                    plat::premultipliedPixel(uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 255);
            }
        }
        std::filesystem::create_directories(home.path() / "Pictures");
        ASSERT_TRUE(
            plat::files::writeFileAtomically(home.path() / "Pictures" / "colours.jpg", *plat::encodeJPEG(photo, 0.95)));
    }
    // The projector's pictures so far.
    std::vector<support::ProjectorFrame> pictures() { return dongle->projector().framesWithTag(kMainJobPictureTag); }
    // The last picture decoded to PPM.
    std::string lastPicture() {
        const auto shown = pictures();
        if (shown.empty()) {
            return {};
        }
        const auto decoded = support::runProcess({"djpeg", "-pnm"}, support::textOf(shown.back().payload));
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        return decoded.out;
    }
    // Taps a tile of the main screen by its name.
    void tapTile(const std::string& name) {
        const auto& tiles = grid()->bodyCellAppDataArray();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->name() == name) {
                driver.tapItem(grid()->bodyCollectionView(), plat::ui::IndexPath::forItem(long(i), 0));
                clock.advance(0);
                return;
            }
        }
        ADD_FAILURE() << "no tile " << name;
    }

    // Runs the main queue until the condition holds, on the manual clock.
    bool settle(const std::function<bool()>& condition) {
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            return condition();
        });
    }
    std::shared_ptr<ZKLumoraGridEntryViewController> grid() const {
        return std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(
            plat::ui::Application::shared().keyWindow()->rootViewController());
    }
    std::vector<std::string> tileNames() const {
        std::vector<std::string> names;
        for (const auto& tile : grid()->bodyCellAppDataArray()) {
            names.push_back(tile->name());
        }
        return names;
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

    // Launch, the guide's start button, discovery from the options screen, the dongle's row:
    // the main screen connected, with its tiles.
    void walkToTheGrid() {
        auto options = launchPastTheGuide();
        ASSERT_TRUE(options);
        discoverAnswering(options);
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        ASSERT_TRUE(navigation);
        auto list = std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController());
        ASSERT_TRUE(list);
        // Without a multicast DNS daemon on this host the other scanners say so; the user goes on.
        while (driver.tapAlertButton("OK")) {
            clock.advance(1);
        }
        // The test services' shared multicast DNS daemon may announce other tests' receivers too:
        // the dongle's row is found by its address.
        const long rows = list->tableViewNumberOfRowsInSection(*list->tableView(), 0);
        std::optional<plat::ui::IndexPath> dongleRow;
        for (long i = 0; i < rows && !dongleRow; ++i) {
            auto row = list->tableView()->cellForRowAtIndexPath({0, i});
            if (row && row->detailTextLabel()->text() == hosts.address(1)) {
                EXPECT_EQ(row->textLabel()->text(), "Living");
                dongleRow = plat::ui::IndexPath{0, i};
            }
        }
        ASSERT_TRUE(dongleRow) << rows << " rows, none at " << hosts.address(1);

        driver.tapRow(list->tableView(), *dongleRow);
        clock.advance(1);
        ASSERT_TRUE(settle([this] { return driver.topController() == grid() && !tileNames().empty(); }));
        const auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->ipAddress(), hosts.address(1));
    }

    support::BridgedHosts hosts{2, "10.92.0"};
    std::optional<support::FakeDongleHost> dongle;
    std::optional<support::NetNamespace::Enter> phone;  // the app's host from here on
    std::optional<support::LoopbackHttpService> probe;
};

TEST_F(MainJobNetns, FromLaunchThroughDiscoveryToAPhotoOnTheReceiver) {
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    const auto names = tileNames();
    for (const auto* feature : {"Photo", "Camera", "Document", "Web"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), feature), names.end()) << feature;
    }
    EXPECT_EQ(dongle->dongle().connections(), 1);
    const auto sent = keys();
    EXPECT_EQ(sent, (std::vector<std::string>{"1:100", "1:112"}));

    // Photo: the feature starts on the receiver (key 101, then the display), and the photo picked from the camera
    // item's album list is cast.
    tapTile("Photo");
    std::shared_ptr<plat::ui::NavigationController> navigation;
    std::shared_ptr<ZKPhotoViewerController> viewer;
    ASSERT_TRUE(settle([&] {
        navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        viewer =
            navigation ? std::dynamic_pointer_cast<ZKPhotoViewerController>(navigation->topViewController()) : nullptr;
        return viewer != nullptr;
    }));
    EXPECT_EQ(keys(), (std::vector<std::string>{"1:100", "1:112", "1:101"}));
    const size_t startImages = pictures().size();
    driver.tapNavigationItem(navigation, viewer->cameraRollBarButtonItem());
    clock.advance(1);
    auto picker = std::dynamic_pointer_cast<plat::ui::NavigationController>(viewer->rxPicker());
    ASSERT_TRUE(picker);
    auto albums = std::dynamic_pointer_cast<AAPLRootListViewController>(picker->topViewController());
    ASSERT_TRUE(albums);
    // On the row's title: the list's cells keep the width of the screen inside the narrower
    // popover, so their centre lies outside it.
    auto allPhotos = albums->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(allPhotos);
    EXPECT_EQ(allPhotos->textLabel()->text(), "All Photos");
    driver.tap(allPhotos, plat::Point{40, allPhotos->bounds().midY()});
    clock.advance(1);
    auto photos = std::dynamic_pointer_cast<AAPLAssetGridViewController>(picker->topViewController());
    ASSERT_TRUE(photos);
    driver.tapItem(photos->collectionView(), {0, 0});
    // The photo keeps its own size at the middle of the picture, on black; a picture cast
    // before it had loaded may come first.
    const auto showsThePhoto = [](const std::string& cast) {
        int width = 0;
        int height = 0;
        return std::sscanf(cast.c_str(), "P6 %d %d", &width, &height) == 2 &&
               nearColour(ppmPixel(cast, width / 2 - 100, height / 2), kPhotoLeft, 24) &&
               nearColour(ppmPixel(cast, width / 2 + 100, height / 2), kPhotoRight, 24) &&
               nearColour(ppmPixel(cast, 10, height / 2), {0, 0, 0}, 8);
    };
    size_t seen = startImages;
    EXPECT_TRUE(settle([&] {
        if (pictures().size() == seen) {
            return false;
        }
        seen = pictures().size();
        return showsThePhoto(lastPicture());
    }));
    EXPECT_EQ(pictures().back().words[1], 1024U);

    // Back through the feature's own item: the display stops and the main screen is on top.
    const auto& back = viewer->navigationItem().leftBarButtonItems();
    ASSERT_FALSE(back.empty());
    driver.tapNavigationItem(navigation, back.front());
    clock.advance(1);
    EXPECT_TRUE(dongle->projector().waitForDisconnection());
    EXPECT_TRUE(settle([this] { return driver.topController() == grid(); }));
}

// Camera: the synthetic back camera's frames reach the receiver as the clock runs, each a
// picture of the camera's horizontal ramp.
TEST_F(MainJobNetns, TheLiveCameraFromTheMainScreen) {
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    tapTile("Camera");
    std::shared_ptr<ZKLiveCamViewController> camera;
    ASSERT_TRUE(settle([&] {
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        camera =
            navigation ? std::dynamic_pointer_cast<ZKLiveCamViewController>(navigation->topViewController()) : nullptr;
        return camera != nullptr;
    }));
    EXPECT_EQ(keys(), (std::vector<std::string>{"1:100", "1:112", "1:101"}));
    clock.advance(0.5);  // the camera starts half a second after the screen appeared
    const size_t before = pictures().size();
    // A second of clock in frame-sized steps, each given the (real) time to reach the receiver.
    for (int step = 0; step < 25; ++step) {
        const size_t sent = pictures().size();
        clock.advance(0.04);
        plat::testing::waitUntil([&] { return pictures().size() > sent; }, 1.0);
    }
    EXPECT_GE(pictures().size() - before, 10U);
    const auto frame = lastPicture();
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(frame.c_str(), "P6 %d %d", &width, &height), 2);
    const auto left = ppmPixel(frame, width / 10, height / 2);
    const auto right = ppmPixel(frame, width * 9 / 10, height / 2);
    ASSERT_TRUE(left && right);
    EXPECT_GT(std::abs(left->blue - right->blue), 150);
}

}  // namespace
