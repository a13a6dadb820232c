/*
 * Keeps a transmitter's connected device, host-control delegate, role, split-screen position and
 * callback slots behind one serial queue. Setters post their change through later(), while getters
 * wait on the queue, so neither needs a lock. Waiting getters must therefore not be called from a
 * block already on that queue. Media callbacks are wrapped for the main queue before they enter
 * their slots, and subclasses take or copy them out when the receiver reports.
 */
#include "app/sending/ZKDataTransmitter.h"

#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/HeldPost.h"
#include "platform/core/RunLoop.h"

// The constructor is protected, so std::make_shared cannot reach it. The shared_ptr made here also
// fills weak_from_this(), which later() needs before any setter can take effect.
std::shared_ptr<ZKDataTransmitter> ZKDataTransmitter::create() {
    return std::shared_ptr<ZKDataTransmitter>(new ZKDataTransmitter());
}

std::shared_ptr<ZKPrototypeDevice> ZKDataTransmitter::connectedDevice() const {
    return onQueue([&] { return m_connectedDevice; });
}

void ZKDataTransmitter::setConnectedDevice(std::shared_ptr<ZKPrototypeDevice> device) {
    // Dropping the last reference to the old device runs its destructor, so the exchange hands it
    // to a global queue instead of releasing it here.
    later([this, device = std::move(device)] {
        // The device before is let go off the queue.
        plat::DispatchQueue::global().async([previous = std::exchange(m_connectedDevice, device)] {});
    });
}

std::shared_ptr<ZKDataTransmitterHostControlDelegate> ZKDataTransmitter::hostControlDelegate() const {
    // Gives null when no delegate was set or it is already gone; otherwise the result keeps the
    // delegate alive while the caller uses it.
    return onQueue([&] { return m_hostControlDelegate.lock(); });
}

void ZKDataTransmitter::setHostControlDelegate(std::weak_ptr<ZKDataTransmitterHostControlDelegate> delegate) {
    later([this, delegate = std::move(delegate)] { m_hostControlDelegate = delegate; });
}

std::optional<std::string> ZKDataTransmitter::role() const {
    return onQueue([&] { return m_role; });
}

void ZKDataTransmitter::setRole(std::optional<std::string> role) {
    later([this, role = std::move(role)] { m_role = role; });
}

uint64_t ZKDataTransmitter::screenNumber() const {
    return onQueue([&] { return m_screenNumber; });
}

void ZKDataTransmitter::setScreenNumber(uint64_t number) {
    later([this, number] { m_screenNumber = number; });
}

uint64_t ZKDataTransmitter::screenPosition() const {
    return onQueue([&] { return m_screenPosition; });
}

void ZKDataTransmitter::setScreenPosition(uint64_t position) {
    later([this, position] { m_screenPosition = position; });
}

void ZKDataTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                              ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
                                              const plat::Value& userInfo) {
    // The empty braces are an empty weak delegate. The call is virtual, so a subclass only has to
    // override the five-argument form.
    connectToRemoteDevice(device, std::move(success), std::move(failure), {}, userInfo);
}

bool ZKDataTransmitter::endPreviousConnection() {
    if (!connectedDevice()) {
        return false;
    }
    // The display stops first, while the device is still connected.
    stopWifiDisplay();
    disconnectRemoteDevice();
    return true;
}

void ZKDataTransmitter::storeMediaBlocks(const plat::URL& mediaURL, ZKMediaURLBlock success,
                                         ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                         ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) {
    // One posted block changes the URL and all five callbacks together, so no reader on the queue
    // sees half of one call and half of another.
    later([=, this] { assignMediaBlocks(mediaURL, success, failure, totalTime, elapseTime, end); });
}

void ZKDataTransmitter::assignMediaBlocks(const plat::URL& mediaURL, ZKMediaURLBlock success,
                                          ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                          ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) {
    m_mediaURL = mediaURL;
    // An empty callback also overwrites its slot, so nothing from an earlier playback can run for
    // this one.
    m_mediaStreamingSuccessBlock = onMainQueue(std::move(success));
    m_mediaStreamingFailureBlock = onMainQueue(std::move(failure));
    m_totalTimeBlock = onMainQueue(std::move(totalTime));
    m_elapseTimeBlock = onMainQueue(std::move(elapseTime));
    m_mediaStreamingEndBlock = onMainQueue(std::move(end));
}

void ZKDataTransmitter::runOnMain(std::function<void()> call) {
    // A call made on the main thread runs before calls already posted there, so reports from
    // different threads may change order.
    if (plat::RunLoop::isMainThread()) {
        call();
    } else {
        plat::DispatchQueue::main().async(std::move(call));
    }
}

void ZKDataTransmitter::clearCallbacks() {
    later([this] { dropCallbacks(); });
}

void ZKDataTransmitter::later(std::function<void()> change) {
    // The queued change has only a weak reference until it runs, so pending changes do not keep an
    // abandoned transmitter alive.
    plat::postHeld<ZKDataTransmitter>(m_owner, weak_from_this(),
                                      [change = std::move(change)](ZKDataTransmitter&) { change(); });
}

// Emptying a slot runs nothing: a pending operation ends with neither success nor failure, and a
// later runOnce() on the slot does nothing. A callback already taken out still runs.
void ZKDataTransmitter::dropCallbacks() {
    m_connectionSuccessBlock = nullptr;
    m_connectionFailureBlock = nullptr;
    m_splitScreenResumeBlock = nullptr;
    m_splitScreenPauseBlock = nullptr;
    m_receivingMessageBlock = nullptr;
    m_mediaURL.reset();
    m_mediaStreamingSuccessBlock = nullptr;
    m_mediaStreamingFailureBlock = nullptr;
    m_totalTimeBlock = nullptr;
    m_elapseTimeBlock = nullptr;
    m_mediaStreamingEndBlock = nullptr;
    m_pauseBlock = nullptr;
    m_resumeBlock = nullptr;
    m_volumeChangedBlock = nullptr;
    m_setSplitControlSuccessBlock = nullptr;
    m_setSplitControlfailureBlock = nullptr;
}
