#pragma once
// The document screens in a window on a pad of 1024 x 768 points, on the manual clock, with the
// scripted web unless a test resets `web`, and the scripted transmitter standing for the selected
// receiver (it keeps every JPEG cast). The window's root is a navigation controller, as the main
// screen opens a feature. The bundle is the app's own unless a fixture asks for one of its own.

#include "app/documents/ZKDocumentViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DocumentScreensFixture : public ::testing::Test {
protected:
    // With `bundleName`, the bundle is one of the test's own that holds only that display name.
    explicit DocumentScreensFixture(std::optional<std::string> bundleName = {})
        : bundle(bundleName ? std::make_unique<TestBundle>(home.path() / "bundle") : nullptr) {
        if (bundle) {
            bundle->addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleDisplayName</key><string>)" +
                                              *bundleName + R"(</string></dict></plist>
)");
            plat::Bundle::resetForTesting();
        }
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        ZKAppDelegate::create()->registerUserDefault();
        ZKDocumentViewController::resetDragFlagForTesting();
        support::selectScriptedReceiver(*registry, transmitter);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~DocumentScreensFixture() override {
        window->setRootViewController(nullptr);
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
        ZKDocumentViewController::resetDragFlagForTesting();
    }

    // Pushes the screen of the storyboard as the main screen's feature, once `prepare` has set it.
    template <typename Screen>
    std::shared_ptr<Screen> push(const std::string& storyboard, const std::function<void(Screen&)>& prepare = {}) {
        auto screen = std::dynamic_pointer_cast<Screen>(
            plat::ui::Storyboard::storyboardWithName(storyboard)->instantiateInitialViewController());
        EXPECT_TRUE(screen);
        if (screen && prepare) {
            prepare(*screen);
        }
        navigation->pushViewController(screen, true);
        clock.advance(1);
        return screen;
    }

    TestHome home;
    std::unique_ptr<TestBundle> bundle;  // before the rest: it resets the pinned device and the defaults
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::optional<plat::web::FakeWeb> web{std::in_place};  // reset for the real web view
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
};
