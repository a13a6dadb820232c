/*
 * Connects first and shows afterwards: the constructor sets up the registry, starts the connection
 * and waits for its answer, and puts the window up once that wait is over. present() then builds a
 * player on a file and lays it over the root, and can be used as soon as construction ends. A
 * refused connection does not throw; it leaves `connected` false, so a test has to check that flag
 * itself. The caller's clock is held by reference and must outlive this object, whose destructor
 * still advances it.
 */
#pragma once
// The player screen on a real transmitter connected to a test receiver: the registry hands out
// the transmitter for the device's class with the device selected, and a window shows the player
// over a plain root. The end dismisses the player and lets the receiver go.

#include "app/media/ZKMediaPlayerViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

class PlayerOnReceiver {
public:
    PlayerOnReceiver(plat::testing::ManualClock& clock, std::shared_ptr<ZKDataTransmitter> transmitter,
                     std::shared_ptr<ZKPrototypeDevice> device, const std::string& transmitterName)
        : m_clock(clock), m_transmitter(std::move(transmitter)) {
        ZKDeviceController::resetForTesting();
        ZKMediaPlayerViewController::resetPreviousStepperValueForTesting();
        auto registry = ZKDeviceController::sharedDeviceController();
        // The factory holds its own reference to the transmitter and returns that same instance at
        // every call, so the player and the test work with one connection.
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {transmitterName, [transmitter = m_transmitter] { return transmitter; }},
                                  device->className());
        registry->setSelectedDevice(device);
        bool answered = false;
        // Success and failure both set `answered`, so a refusal ends the wait below too; success
        // alone sets `connected`. The callbacks refer to a local variable, which is why the
        // constructor waits here.
        m_transmitter->connectToRemoteDevice(
            device, [&](const auto&) { answered = connected = true; },
            [&](const auto&, const auto&) { answered = true; }, plat::Value());
        plat::testing::waitUntil([&] { return answered; });
        m_window->setRootViewController(m_root);
        m_window->makeKeyAndVisible();
    }
    ~PlayerOnReceiver() {
        // The player goes first, while its transmitter is still connected. The five seconds on the
        // clock come after the disconnect and before the registry is reset, so timed work from
        // either step runs against the old registry.
        m_root->dismissViewControllerAnimated(false);
        m_transmitter->disconnectRemoteDevice();
        m_clock.advance(5);
        ZKDeviceController::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }
    PlayerOnReceiver(const PlayerOnReceiver&) = delete;
    PlayerOnReceiver& operator=(const PlayerOnReceiver&) = delete;

    // A player on `file`, shown.
    std::shared_ptr<ZKMediaPlayerViewController> present(const std::filesystem::path& file, bool autoPlay) {
        auto player = plat::ui::create<ZKMediaPlayerViewController>();
        player->setMediaURL(plat::URL::fileURLWithPath(file.string()));
        player->setAutoPlay(autoPlay);
        m_root->presentViewController(plat::ui::NavigationController::create(player), false);
        m_clock.advance(0);
        return player;
    }

    bool connected = false;

private:
    plat::testing::ManualClock& m_clock;
    plat::ui::testing::Driver m_driver;
    std::shared_ptr<ZKDataTransmitter> m_transmitter;
    std::shared_ptr<plat::ui::Window> m_window = plat::ui::Window::create({0, 0, 768, 1024});
    std::shared_ptr<plat::ui::ViewController> m_root = plat::ui::ViewController::create();
};
