#pragma once
// A screen-box transmitter on loopback with its display open to a fake box, in a private home,
// for the screen-box benches. Set the box up (keeping frames, paced pull) before open().

#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <functional>
#include <memory>

namespace bench {

struct ScreenBoxDisplay {
    ScreenBoxDisplay() {
        plat::Value settings(Json::objectValue);
        settings["wifiInterface"] = "lo";
        home.writeConfig(settings);
    }
    ~ScreenBoxDisplay() { transmitter->stopWifiDisplay(); }

    // Connects and opens the display; false unless it opened and `pulling` holds.
    bool open(const std::function<bool()>& pulling) {
        ZKScreenDevice::Service service;
        service.name = "Bench box";
        service.addresses = {"127.0.0.1"};
        service.port = box.port();
        bool connected = false;
        bool opened = false;
        transmitter->connectToRemoteDevice(
            ZKScreenDevice::create(nullptr, service, {}), [&](const auto&) { connected = true; }, nullptr,
            plat::Value());
        plat::testing::waitUntil([&] { return connected; });
        transmitter->startWifi([&] { opened = true; }, nullptr, nullptr, plat::Value());
        return plat::testing::waitUntil([&] { return opened && pulling(); });
    }

    TestHome home;
    support::FakeScreenBox box;
    std::shared_ptr<ZKScreenDataTransmitter> transmitter = ZKScreenDataTransmitter::create();
};

}  // namespace bench
