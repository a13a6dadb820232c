// What a person sees on the main walk can be read: at each screen the window's last picture (what
// the window shows, not a fresh drawing) is looked at for every label and bar item, each of which
// must be drawn and stand out from what lies behind it. The live views show what is being sent.

#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/media/ZKLiveCamViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/MainJobNetnsWorld.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/PngCodec.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/support/app/ContrastCheck.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// A pixel of a picture as 0xRRGGBB (as shown on black), at a point.
uint32_t colourAt(const plat::Image& picture, plat::Point point) {
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    const int x = std::clamp(int(point.x * scale), 0, picture.width() - 1);
    const int y = std::clamp(int(point.y * scale), 0, picture.height() - 1);
    return picture.pixel(x, y) & 0xFFFFFF;
}

bool near(uint32_t seen, MainJobColour expected, int tolerance) {
    return std::abs(int((seen >> 16) & 0xFF) - expected.red) <= tolerance &&
           std::abs(int((seen >> 8) & 0xFF) - expected.green) <= tolerance &&
           std::abs(int(seen & 0xFF) - expected.blue) <= tolerance;
}

class MainJobReadableNetns : public ShellAppFixture {
protected:
    MainJobReadableNetns() {
        addBundlePictures();
        plat::media::PhotoLibrary::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        world.emplace(home, "10.93.0");
    }
    ~MainJobReadableNetns() override {
        endDiscovery();
        plat::media::PhotoLibrary::resetForTesting();
        plat::media::CaptureDevice::resetForTesting();
        world.reset();
    }

    static std::shared_ptr<plat::ui::Window> window() { return plat::ui::Application::shared().keyWindow(); }

    // What the window shows once the clock has let it draw.
    const plat::Image& shown() {
        clock.advance(1);
        return window()->lastRender();
    }

    // Every label and bar item under `root` is drawn and stands out by 3:1. The picture is kept in
    // LUMORA_TEST_SHOTS, when set, to be looked at.
    void expectReadable(const std::string& step, const plat::ui::View& root) {
        const plat::Image& picture = shown();
        if (const char* shots = std::getenv("LUMORA_TEST_SHOTS")) {
            plat::files::writeFileAtomically(std::filesystem::path(shots) / (step + ".png"), *plat::encodePNG(picture));
        }
        const auto findings = support::measureContrast(root, picture);
        EXPECT_FALSE(findings.empty()) << step << ": nothing to read";
        EXPECT_EQ(support::unreadable(findings), "") << step;
    }

    std::shared_ptr<plat::ui::NavigationController> presented() const {
        return std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
    }

    // Taps a tile and waits for its screen on top.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& tile) {
        tapMainScreenTile(tile);
        auto screen = featureOnTop<Screen>();
        EXPECT_TRUE(screen) << tile;
        clock.advance(1);  // the presentation ends
        return screen;
    }

    // The screen's leave item: the main screen is on top again.
    void leave(const std::shared_ptr<plat::ui::ViewController>& screen) {
        const auto& items = screen->navigationItem().leftBarButtonItems();
        ASSERT_FALSE(items.empty());
        driver.tapNavigationItem(presented(), items.front());
        clock.advance(1);
        EXPECT_TRUE(settle([this] { return driver.topController() == mainScreen(); }));
    }

    // Runs the clock (and real time) until the window's picture satisfies `shows`.
    bool awaitShown(const std::function<bool(const plat::Image&)>& shows) {
        return plat::testing::waitUntil(
            [&] {
                clock.advance(0.1);
                return shows(window()->lastRender());
            },
            30);
    }

    std::optional<MainJobNetnsWorld> world;
};

TEST_F(MainJobReadableNetns, EveryScreenOfTheWalkCanBeRead) {
    auto options =
        launchPastTheGuide([this](ZKLumoraIntroGuideViewController& guide) { expectReadable("guide", *guide.view()); });
    ASSERT_TRUE(options);
    expectReadable("options", *options->view());

    discoverAnswering(options, [this] { return discovered("Living", world->dongleAddress()); });
    auto list = featureOnTop<ZKDeviceListViewController>();
    ASSERT_TRUE(list);
    while (driver.tapAlertButton("OK")) {
        clock.advance(1);
    }
    expectReadable("receiver-list", *presented()->view());
    const auto row = receiverRow(*list, "Living", world->dongleAddress());
    ASSERT_TRUE(row);
    driver.tapRow(list->tableView(), *row);
    clock.advance(1);
    ASSERT_TRUE(settle([this] { return driver.topController() == mainScreen() && !mainScreenTiles().empty(); }));
    expectReadable("grid", *mainScreen()->view());

    auto viewer = open<ZKPhotoViewerController>("Photo");
    ASSERT_TRUE(viewer);
    expectReadable("photo-viewer", *presented()->view());
    pickTheFirstPhoto(*viewer, [&](plat::ui::NavigationController& picker) {
        expectReadable("photo-viewer-bar", *presented()->navigationBar());
        expectReadable("photo-picker-albums", *picker.view());
    });
    leave(viewer);

    auto documents = open<ZKLocalDocListViewController>("Document");
    ASSERT_TRUE(documents);
    expectReadable("document-list", *presented()->view());
    driver.tapRow(documents->tableView(), {0, 0});
    clock.advance(1);
    auto document = featureOnTop<ZKDocumentViewController>();
    ASSERT_TRUE(document);
    ASSERT_TRUE(settle([&] { return document->title() == "pages.pdf(1/2)"; }));
    expectReadable("document-viewer", *presented()->view());
    driver.tapNavigationItem(presented());
    clock.advance(1);
    leave(documents);

    // The web screen: its own view shows the page with no scroll, its address field on the bar.
    auto browser = open<ZKStreamViewControllerBase>("Web");
    ASSERT_TRUE(browser && browser->webview());
    const auto page = browser->webview()->convertRectToView(browser->webview()->bounds(), nullptr);
    EXPECT_TRUE(awaitShown([&](const plat::Image& picture) {
        const double w = page.width();
        const double h = page.height();
        return near(colourAt(picture, {page.x() + w / 4, page.y() + h / 4}), MainJobNetnsWorld::kQuadrants[0], 8) &&
               near(colourAt(picture, {page.x() + 3 * w / 4, page.y() + 3 * h / 4}), MainJobNetnsWorld::kQuadrants[2],
                    8);
    })) << "the web screen does not show its page";
    const auto field = browser->addressField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->superview(), presented()->navigationBar());
    EXPECT_GT(field->frame().width(), 0);
    expectReadable("web", *presented()->view());
    leave(browser);

    // Live Cam: the synthetic camera's ramp (dark on one side, light on the other) on screen.
    auto camera = open<ZKLiveCamViewController>("Camera");
    ASSERT_TRUE(camera);
    const auto area = camera->view()->convertRectToView(camera->view()->bounds(), nullptr);
    EXPECT_TRUE(awaitShown([&](const plat::Image& picture) {
        const uint32_t left = colourAt(picture, {area.x() + area.width() / 10, area.midY()});
        const uint32_t right = colourAt(picture, {area.x() + area.width() * 9 / 10, area.midY()});
        return left != 0xFFFFFF && right != 0xFFFFFF && std::abs(int(left & 0xFF) - int(right & 0xFF)) > 100;
    })) << "the live view does not show the camera";
    expectReadable("live-cam", *presented()->view());
    leave(camera);

    // The remote pad, from the footer's setting tile.
    const auto& footer = mainScreen()->footerCellAppDataArray();
    const auto setting =
        std::find_if(footer.begin(), footer.end(), [](const auto& tile) { return tile->name() == "Setting"; });
    ASSERT_NE(setting, footer.end());
    driver.tapItem(mainScreen()->footerCollectionView(),
                   plat::ui::IndexPath::forItem(long(setting - footer.begin()), 0));
    ASSERT_TRUE(settle([this] { return driver.topController() != mainScreen(); }));
    clock.advance(2);  // the leave item is enabled after two seconds
    expectReadable("remote-pad", *driver.topController()->view());
}

}  // namespace
