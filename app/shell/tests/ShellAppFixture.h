#pragma once
// The app launched through the UI driver as lumora launches it: its own home and settings, a
// bundle of its own (version 1.2, build 34, the intro sound), a pad on system 9.3, the manual
// clock, the program hooks routed to the application, and the platform's services reset on the
// way in and out.

#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Value.h"
#include "platform/http/URLCache.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporting.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
        plat::DeviceInfo::shared().pinSystemVersion("9.3");
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    }
    bool launch() {
        return driver.launch([this] { return delegate; });
    }
    // A first run: launch, the guide's last page and its start button; the options screen then on
    // top, or null (with the failure said).
    std::shared_ptr<ZKLumoraOptionsViewController> launchPastTheGuide() {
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
