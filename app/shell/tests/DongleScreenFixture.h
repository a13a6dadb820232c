#pragma once
// A screen of the app's own on a window of its own, in front of a whole fake dongle on loopback
// behind the real dongle transmitter, which the registry hands out for the selected record. The
// application runs with a delegate that only hands sign-in addresses to the social session; the
// bundle holds the screens' pictures; the social network is the fake one.

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/app/FacebookRoutingDelegate.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/FakeFacebook.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DongleScreenFixture : public ShellAppFixture {
protected:
    DongleScreenFixture() {
        auto settings = facebook.settings();
        settings["vendorString"] = "lumora";
        home.writeConfig(settings);
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            const auto name = entry.path().filename().string();
            if (name.rfind("control_", 0) == 0 || name.rfind("split_", 0) == 0) {
                bundle.addFile(name, *plat::files::readFile(entry.path()));
            }
        }
        plat::ui::clearImageCacheForTesting();
        plat::DeviceInfo::shared().pinModel("iPad");
        plat::DeviceInfo::shared().pinCountry("TW");
        driver.launch([] { return std::make_shared<support::FacebookRoutingDelegate>(); });

        auto remote = ZKRemoteHost::create();
        remote->setIpAddress("127.0.0.1");
        remote->setRemotePort(dongle.dongle().remotePort());
        record->setRemoteHost(remote);
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {ZKGenericDeviceDataTransmitter::kClassName, [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        registry->setSelectedDevice(record);
        auto connected = std::make_shared<bool>(false);
        transmitter->connectToRemoteDevice(
            record, [connected](const auto&) { *connected = true; }, nullptr, plat::Value());
        EXPECT_TRUE(settle([&] { return *connected; }));
    }
    ~DongleScreenFixture() override {
        if (window) {
            window->setRootViewController(nullptr);
        }
        clock.advance(5);
        transmitter->stopWifiDisplay();
        transmitter->disconnectRemoteDevice();
        plat::ui::clearImageCacheForTesting();
    }

    // A window of the screen's size with a plain root screen.
    void showWindow() {
        const auto size = plat::ui::Screen::mainScreen().bounds().size;
        window = plat::ui::Window::create({0, 0, size.width, size.height});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    // Runs the main queue on the manual clock until the condition holds.
    bool settle(const std::function<bool()>& condition) {
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            return condition();
        });
    }
    // The control channel's frames that begin with the prefix ("1:" keys, "10:" vendor keys).
    std::vector<std::string> frames(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& frame : dongle.dongle().frames()) {
            std::string text(frame.begin() + 4, frame.end());
            if (text.rfind(prefix, 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }

    support::FakeFacebook facebook;
    support::FakeDongleHost dongle{support::FakeDongleHost::onLoopback()};
    std::shared_ptr<ZKGenericDeviceDataTransmitter> transmitter =
        ZKGenericDeviceDataTransmitter::create(dongle.projector().port(), dongle.webPort());
    std::shared_ptr<ZKGenericDevice> record = ZKGenericDevice::create();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
};
