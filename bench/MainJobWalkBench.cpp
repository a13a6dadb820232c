// The main job on the real clock, as a person walks it through the UI driver: the app on one host
// of a bridged pair, a whole fake dongle on the other with the dongle's own ports, the maker's
// cloud beside the app serving the web entry page. Reported in milliseconds: launch to the first
// camera frame at the projector (the guide, discovery, the dongle's row and the Camera tile on the
// way), and each tile's tap to its first picture at the projector (the start image) and to the
// feature's own first picture (camera frame, photo, PDF page, web page).
// Needs root (network namespaces); run as
//   build/bench/bench/bench_MainJobWalkBench --benchmark_counters_tabular=true

#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/media/ZKLiveCamViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/MainJobNetnsWorld.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kWalkPatience = 60;  // real seconds for any one step

// The app's bundle, device and hooks as lumora sets them at start.
class MainJobProgram {
public:
    MainJobProgram() {
        setenv("LUMORA_BUNDLE", LUMORA_SOURCE_DIR "/resources", 1);
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinSystemVersion("9.3");
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        plat::ui::installProgramHooks();
    }
    ~MainJobProgram() {
        if (auto registry = ZKDeviceController::sharedDeviceController()) {
            registry->stopScan();
        }
        plat::installProgramHooks({});
    }
};

bool isStartImage(const support::ProjectorFrame& frame) {
    return frame.words[1] == 1280 && frame.words[2] == 720;
}

bool isContent(const support::ProjectorFrame& frame) {
    return !isStartImage(frame);
}

// Taps through the app as a person would; every step throws when it does not come about.
class MainJobWalker {
public:
    explicit MainJobWalker(MainJobNetnsWorld& world) : m_world(world) {}

    static void await(const std::function<bool()>& condition, const std::string& what) {
        if (!plat::testing::waitUntil(condition, kWalkPatience)) {
            throw std::runtime_error("no " + what);
        }
    }
    template <class Screen>
    std::shared_ptr<Screen> top() {
        m_navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(m_driver.topController());
        return m_navigation ? std::dynamic_pointer_cast<Screen>(m_navigation->topViewController()) : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> awaitTop(const std::string& what) {
        std::shared_ptr<Screen> screen;
        await([&] { return (screen = top<Screen>()) != nullptr && screen->isAppeared(); }, what);
        return screen;
    }
    std::shared_ptr<ZKLumoraGridEntryViewController> grid() const {
        return std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(
            plat::ui::Application::shared().keyWindow()->rootViewController());
    }

    // Launch, the guide, discovery and the dongle's row: the main screen with its tiles.
    void toTheGrid() {
        if (!m_driver.launch([] { return ZKAppDelegate::create(); })) {
            throw std::runtime_error("the launch failed");
        }
        std::shared_ptr<ZKLumoraIntroGuideViewController> guide;
        await(
            [&] {
                guide = std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(m_driver.topController());
                return guide && guide->isAppeared();
            },
            "guide");
        guide->collectionView()->scrollToItemAtIndexPath({0, 3}, false);
        std::shared_ptr<plat::ui::CollectionViewCell> page;
        await(
            [&] {
                return (page = guide->collectionView()->cellForItemAtIndexPath({0, 3})) != nullptr;
            },
            "last guide page");
        m_driver.tap(page->viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag));
        std::shared_ptr<ZKLumoraOptionsViewController> options;
        await(
            [&] {
                options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(m_driver.topController());
                return options && options->isAppeared();
            },
            "options screen");
        m_driver.tap(options->lumoraButton());
        auto list = awaitTop<ZKDeviceListViewController>("receiver list");
        while (m_driver.tapAlertButton("OK")) {
        }
        std::optional<plat::ui::IndexPath> row;
        await(
            [&] {
                const long rows = list->tableViewNumberOfRowsInSection(*list->tableView(), 0);
                for (long i = 0; i < rows; ++i) {
                    auto cell = list->tableView()->cellForRowAtIndexPath({0, i});
                    if (cell && cell->detailTextLabel()->text() == m_world.dongleAddress()) {
                        row = plat::ui::IndexPath{0, i};
                    }
                }
                return row.has_value();
            },
            "dongle row");
        m_driver.tapRow(list->tableView(), *row);
        await(
            [&] {
                return m_driver.topController() == grid() && grid()->isAppeared() &&
                       !grid()->bodyCellAppDataArray().empty();
            },
            "main screen");
    }

    // Taps a tile; answers the time of the tap.
    double tapTile(const std::string& name) {
        const auto& tiles = grid()->bodyCellAppDataArray();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->name() == name) {
                const double at = plat::Clock::now();
                m_driver.tapItem(grid()->bodyCollectionView(), plat::ui::IndexPath::forItem(long(i), 0));
                return at;
            }
        }
        throw std::runtime_error("no tile " + name);
    }
    // The arrival of the first picture after the first `seen` that `matches`.
    double awaitPicture(size_t seen, const std::function<bool(const support::ProjectorFrame&)>& matches,
                        const std::string& what) {
        double arrival = 0;
        await(
            [&] {
                const auto shown = m_world.pictures();
                for (size_t i = seen; i < shown.size(); ++i) {
                    if (matches(shown[i])) {
                        arrival = shown[i].arrival;
                        return true;
                    }
                }
                return false;
            },
            what);
        return arrival;
    }
    // Taps a tile and waits for its screen and for the display's first picture.
    template <class Screen>
    std::shared_ptr<Screen> openTile(const std::string& name) {
        m_seen = m_world.pictures().size();
        m_tap = tapTile(name);
        auto screen = awaitTop<Screen>(name + " screen");
        m_firstPicture = awaitPicture(
            m_seen, [](const auto&) { return true; }, name + " start image");
        return screen;
    }
    // Seconds from the last tile's tap to the display's first picture, and to the feature's own
    // first picture (the first that is no start image).
    double tapToFirstPicture() const { return m_firstPicture - m_tap; }
    double tapToContent(const std::string& what) {
        m_content = awaitPicture(m_seen, isContent, what);
        return m_content - m_tap;
    }
    double contentArrival() const { return m_content; }
    // Seconds from an action to the feature's next own picture.
    double actionToContent(const std::function<void()>& action, const std::string& what) {
        const size_t seen = m_world.pictures().size();
        const double start = plat::Clock::now();
        action();
        return awaitPicture(seen, isContent, what) - start;
    }
    // The feature's back item: the display stops and the main screen is on top.
    void leave(const std::shared_ptr<plat::ui::ViewController>& screen) {
        const auto& back = screen->navigationItem().leftBarButtonItems();
        if (back.empty()) {
            throw std::runtime_error("no back item");
        }
        m_driver.tapNavigationItem(m_navigation, back.front());
        await(
            [&] {
                return m_driver.topController() == grid() && grid()->isAppeared() &&
                       !m_world.dongle->projector().isConnected();
            },
            "main screen after leaving");
    }

    plat::ui::testing::Driver& driver() { return m_driver; }
    const std::shared_ptr<plat::ui::NavigationController>& navigation() const { return m_navigation; }

private:
    MainJobNetnsWorld& m_world;
    plat::ui::testing::Driver m_driver;
    size_t m_seen = 0;
    double m_tap = 0;
    double m_firstPicture = 0;
    double m_content = 0;
    std::shared_ptr<plat::ui::NavigationController> m_navigation;
};

void MainJobWalk(benchmark::State& state) {
    for (auto _ : state) {
        try {
            TestHome home;
            MainJobProgram program;
            MainJobNetnsWorld world(home, "10.93.0");
            MainJobWalker walker(world);
            const double launch = plat::Clock::now();
            walker.toTheGrid();
            state.counters["launch_to_grid_ms"] = (plat::Clock::now() - launch) * 1000;

            // Camera first: launch to the first camera frame.
            auto camera = walker.openTile<ZKLiveCamViewController>("Camera");
            state.counters["camera_tap_to_first_picture_ms"] = walker.tapToFirstPicture() * 1000;
            state.counters["camera_tap_to_first_frame_ms"] = walker.tapToContent("camera frame") * 1000;
            state.counters["launch_to_first_camera_frame_ms"] = (walker.contentArrival() - launch) * 1000;
            walker.leave(camera);

            auto viewer = walker.openTile<ZKPhotoViewerController>("Photo");
            state.counters["photo_tap_to_first_picture_ms"] = walker.tapToFirstPicture() * 1000;
            walker.driver().tapNavigationItem(walker.navigation(), viewer->cameraRollBarButtonItem());
            auto picker = std::dynamic_pointer_cast<plat::ui::NavigationController>(viewer->rxPicker());
            std::shared_ptr<AAPLRootListViewController> albums;
            MainJobWalker::await(
                [&] {
                    return picker && (albums = std::dynamic_pointer_cast<AAPLRootListViewController>(
                                          picker->topViewController())) != nullptr;
                },
                "album list");
            auto allPhotos = albums->tableView()->cellForRowAtIndexPath({0, 0});
            walker.driver().tap(allPhotos, plat::Point{40, allPhotos->bounds().midY()});
            std::shared_ptr<AAPLAssetGridViewController> photos;
            MainJobWalker::await(
                [&] {
                    return (photos = std::dynamic_pointer_cast<AAPLAssetGridViewController>(
                                picker->topViewController())) != nullptr;
                },
                "photo grid");
            state.counters["photo_pick_to_picture_ms"] =
                walker.actionToContent(
                    [&] {
                        walker.driver().tapItem(photos->collectionView(), {0, 0});
                    },
                    "photo") *
                1000;
            walker.leave(viewer);

            auto list = walker.openTile<ZKLocalDocListViewController>("Document");
            state.counters["document_tap_to_first_picture_ms"] = walker.tapToFirstPicture() * 1000;
            state.counters["document_row_to_page_ms"] = walker.actionToContent(
                                                            [&] {
                                                                walker.driver().tapRow(list->tableView(), {0, 0});
                                                            },
                                                            "page 1") *
                                                        1000;
            walker.awaitTop<ZKDocumentViewController>("document viewer");
            walker.driver().tapNavigationItem(walker.navigation());
            walker.awaitTop<ZKLocalDocListViewController>("document list again");
            walker.leave(list);

            auto browser = walker.openTile<ZKStreamViewControllerBase>("Web");
            state.counters["web_tap_to_first_picture_ms"] = walker.tapToFirstPicture() * 1000;
            state.counters["web_tap_to_page_ms"] = walker.tapToContent("web page") * 1000;
            walker.leave(browser);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
}

}  // namespace

BENCHMARK(MainJobWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
