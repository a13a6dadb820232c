#pragma once
// A loopback dongle selected as the receiver with its display stopped, so the game's own start
// of the display is what the projector sees; a scripted receiver selected instead; the receiver
// registry reset when a test ends; and the wait for the projector to have the table as the game
// has it.

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "game/CAppDice.h"
#include "game/CDiceController.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace gametest {

struct RegistryCleanup {
    ~RegistryCleanup() { ZKDeviceController::resetForTesting(); }
};

// A scripted receiver selected as the TV; the test fires its display's answers.
inline std::shared_ptr<support::ScriptedTransmitter> SelectScriptedTV() {
    auto transmitter = support::ScriptedTransmitter::create();
    support::selectScriptedReceiver(*ZKDeviceController::sharedDeviceController(), transmitter);
    return transmitter;
}

// Null when the dongle did not connect or its display did not stop.
inline std::shared_ptr<ZKGenericDeviceDataTransmitter> SelectIdleDongle(support::FakeDongleHost& dongle) {
    auto transmitter = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), dongle);
    if (!transmitter) {
        return nullptr;
    }
    transmitter->stopWifiDisplay();  // the game starts it
    return dongle.projector().waitForDisconnection() ? transmitter : nullptr;
}

// What the projector has of the table the game sends it: pictures received, beside the frames
// the game has sent (CDiceController::FramesSent) at the same moment.
struct TvCount {
    size_t received = 0;
    uint64_t sent = 0;
};

inline TvCount CountTv(const support::FakeProjector& projector, uint32_t pictureTag) {
    return {projector.framesWithTag(pictureTag).size(), CAppDice::GetController()->FramesSent()};
}

// Runs `frame` (a display-link frame, peers pumped) until the projector shows the table as the
// game has it now: a frame sent since `since`, none in flight or waiting, and every frame sent since
// received (none replaced while waiting). False after ten seconds of real time.
inline bool TvCaughtUp(const support::FakeProjector& projector, uint32_t pictureTag, const TvCount& since,
                       const std::function<void()>& frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const TvCount now = CountTv(projector, pictureTag);
        const CAppDice& app = *CAppDice::GetApp();
        if (now.sent > since.sent && CAppDice::GetController()->CanSendFrame() && !app.m_bTableWaiting &&
            now.received - since.received == now.sent - since.sent) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        frame();
    }
}

}  // namespace gametest
