#include "app/sending/ZKDataTransmitter.h"

#include "app/receivers/ZKPrototypeDevice.h"

std::shared_ptr<ZKDataTransmitter> ZKDataTransmitter::create() {
    return std::shared_ptr<ZKDataTransmitter>(new ZKDataTransmitter());
}

std::shared_ptr<ZKPrototypeDevice> ZKDataTransmitter::connectedDevice() const {
    std::lock_guard guard(m_lock);
    return m_connectedDevice;
}

void ZKDataTransmitter::setConnectedDevice(std::shared_ptr<ZKPrototypeDevice> device) {
    std::shared_ptr<ZKPrototypeDevice> previous;  // let go outside the lock
    std::lock_guard guard(m_lock);
    previous = std::exchange(m_connectedDevice, std::move(device));
}

std::shared_ptr<ZKDataTransmitterHostControlDelegate> ZKDataTransmitter::hostControlDelegate() const {
    std::lock_guard guard(m_lock);
    return m_hostControlDelegate.lock();
}

void ZKDataTransmitter::setHostControlDelegate(std::weak_ptr<ZKDataTransmitterHostControlDelegate> delegate) {
    std::lock_guard guard(m_lock);
    m_hostControlDelegate = std::move(delegate);
}

std::optional<std::string> ZKDataTransmitter::role() const {
    std::lock_guard guard(m_lock);
    return m_role;
}

void ZKDataTransmitter::setRole(std::optional<std::string> role) {
    std::lock_guard guard(m_lock);
    m_role = std::move(role);
}

uint64_t ZKDataTransmitter::screenNumber() const {
    std::lock_guard guard(m_lock);
    return m_screenNumber;
}

void ZKDataTransmitter::setScreenNumber(uint64_t number) {
    std::lock_guard guard(m_lock);
    m_screenNumber = number;
}

uint64_t ZKDataTransmitter::screenPosition() const {
    std::lock_guard guard(m_lock);
    return m_screenPosition;
}

void ZKDataTransmitter::setScreenPosition(uint64_t position) {
    std::lock_guard guard(m_lock);
    m_screenPosition = position;
}

void ZKDataTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                              ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
                                              const plat::Value& userInfo) {
    connectToRemoteDevice(device, std::move(success), std::move(failure), {}, userInfo);
}

bool ZKDataTransmitter::endPreviousConnection() {
    if (!connectedDevice()) {
        return false;
    }
    stopWifiDisplay();
    disconnectRemoteDevice();
    return true;
}

void ZKDataTransmitter::storeMediaBlocks(const plat::URL& mediaURL, ZKMediaURLBlock success,
                                         ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                         ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) {
    std::lock_guard guard(m_lock);
    m_mediaURL = mediaURL;
    m_mediaStreamingSuccessBlock = std::move(success);
    m_mediaStreamingFailureBlock = std::move(failure);
    m_totalTimeBlock = std::move(totalTime);
    m_elapseTimeBlock = std::move(elapseTime);
    m_mediaStreamingEndBlock = std::move(end);
}

void ZKDataTransmitter::clearCallbacks() {
    std::lock_guard guard(m_lock);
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
