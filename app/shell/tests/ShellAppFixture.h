#pragma once
// The app launched through the UI driver as lumora launches it: its own home and settings, a
// bundle of its own (version 1.2, build 34, the intro sound), a pad on system 9.3, the manual
// clock, the program hooks routed to the application, and the platform's services reset on the
// way in and out.

#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/http/URLCache.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporting.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::string infoPlist(const std::string& extra = "") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleDisplayName</key><string>Lumora</string>
	<key>CFBundleShortVersionString</key><string>1.2</string>
	<key>CFBundleVersion</key><string>34</string>
)" + extra +
           R"(</dict>
</plist>
)";
}

// Info.plist's URL types holding one scheme.
inline std::string urlTypes(const std::string& scheme) {
    return "\t<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array><string>" + scheme +
           "</string></array></dict></array>\n";
}

class ShellAppFixture : public ::testing::Test {
protected:
    ShellAppFixture() {
        resetServices();
        writeBundle();
        pinDevice(plat::UserInterfaceIdiom::pad);
        plat::ui::installProgramHooks();
    }
    ~ShellAppFixture() override {
        plat::installProgramHooks({});
        resetServices();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    static void resetServices() {
        plat::services::SecretStore::resetForTesting(false);
        plat::services::DropboxSession::resetForTesting();
        plat::services::FacebookSession::resetForTesting();
        plat::services::CrashReporting::resetForTesting();
        plat::services::Analytics::resetForTesting();
        plat::http::URLCache::resetForTesting();
        ZKDeviceController::resetForTesting();
        ZKAppDelegate::resetForTesting();
    }
    void writeBundle(const std::string& extraInfo = "") {
        bundle.addFile("Info.plist", infoPlist(extraInfo));
        const auto sound = resources / "Lumora_Intro.m4a";
        auto bytes = plat::files::readFile(sound);
        ASSERT_TRUE(bytes) << sound;
        bundle.addFile("Lumora_Intro.m4a", *bytes);
        plat::Bundle::resetForTesting();
    }
    static void pinDevice(plat::UserInterfaceIdiom idiom) {
        plat::DeviceInfo::shared().pinIdiom(idiom);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    }
    bool launch() {
        return driver.launch([this] { return delegate; });
    }
    // A first run: launch, the guide's last page and its start button; the options screen then on
    // top, or null (with the failure said). `atTheLastPage` runs on the guide's last page.
    std::shared_ptr<ZKLumoraOptionsViewController> launchPastTheGuide(
        const std::function<void(ZKLumoraIntroGuideViewController&)>& atTheLastPage = {}) {
        if (!launch()) {
            ADD_FAILURE() << "the launch failed";
            return nullptr;
        }
        clock.advance(1);
        auto guide = std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(driver.topController());
        if (!guide) {
            ADD_FAILURE() << "no guide";
            return nullptr;
        }
        guide->collectionView()->scrollToItemAtIndexPath({0, 3}, false);
        auto page = guide->collectionView()->cellForItemAtIndexPath({0, 3});
        if (!page) {
            ADD_FAILURE() << "no last page";
            return nullptr;
        }
        if (atTheLastPage) {
            atTheLastPage(*guide);
        }
        driver.tap(page->viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag));
        clock.advance(1);
        auto options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
        EXPECT_TRUE(options) << "no options screen";
        return options;
    }
    // Taps the discovery button; within its second's spin, holds on until a receiver has
    // answered (real time: the answers come over the network).
    void discoverAnswering(const std::shared_ptr<ZKLumoraOptionsViewController>& options) {
        auto registry = ZKDeviceController::sharedDeviceController();
        plat::DispatchQueue::main().after(0.9, [registry] {
            EXPECT_TRUE(plat::testing::waitUntil([registry] { return !registry->disvoceredDevices().empty(); }));
        });
        driver.tap(options->lumoraButton());
        clock.advance(1);
    }

    // As above, holding on until `answered` holds.
    void discoverAnswering(const std::shared_ptr<ZKLumoraOptionsViewController>& options,
                           std::function<bool()> answered) {
        plat::DispatchQueue::main().after(
            0.9, [answered = std::move(answered)] { EXPECT_TRUE(plat::testing::waitUntil(answered)); });
        driver.tap(options->lumoraButton());
        clock.advance(1);
    }
    // After a walk's discovery: the scan stopped and its timers run out; the registry, the seeker
    // and the dongle scanner's defaults reset.
    void endDiscovery() {
        if (auto registry = ZKDeviceController::sharedDeviceController()) {
            registry->stopScan();
        }
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        ZKGenericDeviceScanner::resetForTesting();
    }
    // The receiver list on top after a discovery, or null.
    std::shared_ptr<ZKDeviceListViewController> receiverList() {
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        return navigation ? std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController())
                          : nullptr;
    }
    // The list's row naming `name` at `address` as the table shows it; none when it is not there.
    static std::optional<plat::ui::IndexPath> receiverRow(ZKDeviceListViewController& list, const std::string& name,
                                                          const std::string& address) {
        const long rows = list.tableView()->numberOfRowsInSection(0);
        for (long i = 0; i < rows; ++i) {
            auto row = list.tableView()->cellForRowAtIndexPath({0, i});
            if (row && row->textLabel()->text() == name && row->detailTextLabel()->text() == address) {
                return plat::ui::IndexPath{0, i};
            }
        }
        return std::nullopt;
    }

    // Whether the registry has found `name` at `address`.
    static bool discovered(const std::string& name, const std::string& address) {
        for (const auto& device : ZKDeviceController::sharedDeviceController()->disvoceredDevices()) {
            if (device->displayName() == name && device->ipAddress() == address) {
                return true;
            }
        }
        return false;
    }

    // The app's own pictures (the tiles', the bars') in the test bundle.
    void addBundlePictures() {
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            if (entry.path().extension() == ".png") {
                bundle.addFile(entry.path().filename().string(), *plat::files::readFile(entry.path()));
            }
        }
        plat::Bundle::resetForTesting();
    }
    // One photo in the home's library, 400x300 (4:3 like the screen): `left` on the left half,
    // `right` on the right (opaque RGB).
    void writeSplitPhoto(uint32_t left, uint32_t right) {
        plat::Image photo(400, 300);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const uint32_t c = x < 200 ? left : right;
                photo.mutablePixels()[size_t(y) * 400 + size_t(x)] =
                    plat::premultipliedPixel(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255);
            }
        }
        std::filesystem::create_directories(home.path() / "Pictures");
        ASSERT_TRUE(
            plat::files::writeFileAtomically(home.path() / "Pictures" / "split.jpg", *plat::encodeJPEG(photo, 0.95)));
    }

    // Runs the main queue until the condition holds, on the manual clock.
    bool settle(const std::function<bool()>& condition) {
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            return condition();
        });
    }
    std::shared_ptr<ZKLumoraGridEntryViewController> mainScreen() const {
        return std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(
            plat::ui::Application::shared().keyWindow()->rootViewController());
    }
    std::vector<std::string> mainScreenTiles() const {
        std::vector<std::string> names;
        for (const auto& tile : mainScreen()->bodyCellAppDataArray()) {
            names.push_back(tile->name());
        }
        return names;
    }
    // Taps a tile of the main screen by its name.
    void tapMainScreenTile(const std::string& name) {
        const auto& tiles = mainScreen()->bodyCellAppDataArray();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->name() == name) {
                driver.tapItem(mainScreen()->bodyCollectionView(), plat::ui::IndexPath::forItem(long(i), 0));
                clock.advance(0);
                return;
            }
        }
        ADD_FAILURE() << "no tile " << name;
    }
    // The feature screen of type T on top of the main screen, waited for; null when it did not come.
    template <typename T>
    std::shared_ptr<T> featureOnTop() {
        std::shared_ptr<T> screen;
        settle([&] {
            auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
            screen = navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
            return screen != nullptr;
        });
        return screen;
    }
    // In the photo viewer: the camera item, "All Photos", the first photo. `atTheAlbums` runs while
    // the picker shows its album list.
    void pickTheFirstPhoto(ZKPhotoViewerController& viewer,
                           const std::function<void(plat::ui::NavigationController&)>& atTheAlbums = {}) {
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        ASSERT_TRUE(navigation);
        driver.tapNavigationItem(navigation, viewer.cameraRollBarButtonItem());
        clock.advance(1);
        auto picker = std::dynamic_pointer_cast<plat::ui::NavigationController>(viewer.rxPicker());
        ASSERT_TRUE(picker);
        auto albums = std::dynamic_pointer_cast<AAPLRootListViewController>(picker->topViewController());
        ASSERT_TRUE(albums);
        if (atTheAlbums) {
            atTheAlbums(*picker);
        }
        // On the row's title: the list's cells keep the width of the screen inside the narrower
        // popover, so their centre lies outside it.
        auto allPhotos = albums->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(allPhotos);
        ASSERT_EQ(allPhotos->textLabel()->text(), "All Photos");
        driver.tap(allPhotos, plat::Point{40, allPhotos->bounds().midY()});
        clock.advance(1);
        auto photos = std::dynamic_pointer_cast<AAPLAssetGridViewController>(picker->topViewController());
        ASSERT_TRUE(photos);
        driver.tapItem(photos->collectionView(), {0, 0});
    }

    static std::filesystem::path sourceResources() {
        const char* bundle = std::getenv("LUMORA_BUNDLE");
        return bundle ? bundle : "resources";
    }

    TestHome home;
    const std::filesystem::path resources = sourceResources();  // the app's own bundle
    TestBundle bundle{home.path() / "bundle"};
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKAppDelegate> delegate = ZKAppDelegate::create();
};
