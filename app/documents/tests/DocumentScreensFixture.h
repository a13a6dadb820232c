#pragma once
// The document screens in a window on a pad, on the manual clock, with the app's own bundle, the
// scripted web and the scripted transmitter standing for the selected receiver. The window's root is a navigation
// controller, as the main screen opens a feature.

#include "app/documents/ZKDocumentViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <memory>

class DocumentScreensFixture : public ::testing::Test {
protected:
    DocumentScreensFixture() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        ZKAppDelegate::create()->registerUserDefault();
        ZKDocumentViewController::resetDragFlagForTesting();
        support::selectScriptedReceiver(*ZKDeviceController::sharedDeviceController(), transmitter);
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

    // Pushes the screen of the storyboard as the main screen's feature.
    template <typename Screen>
    std::shared_ptr<Screen> push(const std::string& storyboard) {
        auto screen = std::dynamic_pointer_cast<Screen>(
            plat::ui::Storyboard::storyboardWithName(storyboard)->instantiateInitialViewController());
        EXPECT_TRUE(screen);
        navigation->pushViewController(screen, true);
        clock.advance(1);
        return screen;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    plat::web::FakeWeb web;
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
};
