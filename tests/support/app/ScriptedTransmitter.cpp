/*
 * Stands in for a transmitter by writing down what it is asked to do. Each operation turns its
 * main argument into text and goes through record(), which adds a Call and files the blocks under
 * the operation's name. No operation runs a block itself: the test does so later with fire(). One
 * mutex guards the calls, the blocks, the queue and the display flag.
 */
#include "tests/support/app/ScriptedTransmitter.h"

#include "platform/core/Clock.h"

namespace support {

std::shared_ptr<ScriptedTransmitter> ScriptedTransmitter::create() {
    return std::shared_ptr<ScriptedTransmitter>(new ScriptedTransmitter());
}

// Takes effect for later fire() calls; a block already queued stays on the queue it was given.
void ScriptedTransmitter::setQueue(plat::DispatchQueue queue) {
    std::lock_guard guard(m_recordLock);
    m_queue = std::move(queue);
}

// Only this changes the flag: startWifi() and stopWifiDisplay() are recorded but leave it alone.
void ScriptedTransmitter::setWIFIDisplayOn(bool on) {
    std::lock_guard guard(m_recordLock);
    m_wifiDisplayOn = on;
}

bool ScriptedTransmitter::isWIFIDisplayOn() const {
    std::lock_guard guard(m_recordLock);
    return m_wifiDisplayOn;
}

std::vector<ScriptedTransmitter::Call> ScriptedTransmitter::calls() const {
    std::lock_guard guard(m_recordLock);
    return m_calls;
}

std::vector<std::string> ScriptedTransmitter::callTexts() const {
    std::vector<std::string> texts;
    for (const auto& call : calls()) {
        texts.push_back(call.detail.empty() ? call.name : call.name + " " + call.detail);
    }
    return texts;
}

// Filters a copy taken by calls(), which locks for itself. Holding m_recordLock here as well would
// lock the mutex twice on one thread.
std::vector<ScriptedTransmitter::Call> ScriptedTransmitter::calls(const std::string& name) const {
    std::vector<Call> found;
    for (const auto& call : calls()) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

void ScriptedTransmitter::forgetBlocks() {
    std::map<std::string, std::any> dropped;  // destroyed outside the lock
    // Declared after `dropped`, so the lock is released first. A block's destruction may free a
    // screen that calls back into this transmitter, which would then wait for its own lock.
    std::lock_guard guard(m_recordLock);
    dropped.swap(m_blocks);
}

// True also for a slot filled with an empty block, for which fire() returns false.
bool ScriptedTransmitter::hasBlock(const std::string& slot) const {
    std::lock_guard guard(m_recordLock);
    return m_blocks.count(slot) != 0;
}

void ScriptedTransmitter::record(const std::string& name, const std::string& detail,
                                 std::map<std::string, std::any> blocks, plat::Data data) {
    // The time is read before the lock is taken, so calls made at once on two threads may be
    // listed in another order than their times.
    const double now = plat::Clock::now();
    std::lock_guard guard(m_recordLock);
    m_calls.push_back({name, detail, now, std::move(data)});
    for (auto& [block, value] : blocks) {
        // The value keeps the exact block type it was passed with, and fire() must name that same
        // type to get it back. A later call of the same operation replaces it, even with an empty
        // block.
        m_blocks[name + "." + block] = std::move(value);
    }
}

void ScriptedTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                                ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
                                                std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate,
                                                const plat::Value&) {
    // Device and delegate are set before the call is recorded, so a test that sees the call in the
    // list finds both in place.
    setConnectedDevice(device);
    setHostControlDelegate(std::move(hostControlDelegate));
    record("connectToRemoteDevice", "", {{"success", std::move(success)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::disconnectRemoteDevice() {
    record("disconnectRemoteDevice", "");
}

void ScriptedTransmitter::sendKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) {
    record("sendKey", std::to_string(key), {{"success", std::move(success)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::sendVendorKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) {
    record("sendVendorKey", std::to_string(key), {{"success", std::move(success)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::sendJSONRPCMessage(const std::string& message, ZKTransmitterBlock success,
                                             ZKTransmitterFailureBlock failure) {
    record("sendJSONRPCMessage", message, {{"success", std::move(success)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::dispatchMessage(const std::string& message, ZKTransmitterBlock success,
                                          ZKTransmitterFailureBlock failure) {
    record("dispatchMessage", message, {{"success", std::move(success)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure,
                                    ZKTransmitterBlock disconnect, const plat::Value& userInfo) {
    // Anything but an object with a text "role" gives an empty detail, and callTexts() then shows
    // plain "startWifi".
    const std::string role = userInfo.isObject() && userInfo["role"].isString() ? userInfo["role"].asString() : "";
    record("startWifi", role,
           {{"success", std::move(success)}, {"failure", std::move(failure)}, {"disconnect", std::move(disconnect)}});
}

void ScriptedTransmitter::cancelRequest() {
    record("cancelRequest", "");
}

// The blocks of startWifi() stay stored, so a test can still fire "startWifi.disconnect" after
// this.
void ScriptedTransmitter::stopWifiDisplay() {
    record("stopWifiDisplay", "");
}

// Keeps the bytes as well as their count: 3 bytes give the detail "3" and a Call whose data holds
// them.
void ScriptedTransmitter::sendImageWithData(const plat::Data& data) {
    record("sendImageWithData", std::to_string(data.size()), {}, data);
}

void ScriptedTransmitter::sendPCMData(const plat::Data& data) {
    record("sendPCMData", std::to_string(data.size()), {}, data);
}

void ScriptedTransmitter::setSplitControlWithScreenNumber(uint16_t screenNumber, uint16_t position,
                                                          ZKSplitControlSuccessBlock successBlock,
                                                          ZKTransmitterFailureBlock failure) {
    // Screen 2 at position 1 gives the detail "2 1".
    record("setSplitControlWithScreenNumber", std::to_string(screenNumber) + " " + std::to_string(position),
           {{"success", std::move(successBlock)}, {"failure", std::move(failure)}});
}

void ScriptedTransmitter::registerSplitScreenPauseBlock(ZKTransmitterBlock block) {
    record("registerSplitScreenPauseBlock", "", {{"block", std::move(block)}});
}

void ScriptedTransmitter::registerSplitScreenResumeBlock(ZKTransmitterBlock block) {
    record("registerSplitScreenResumeBlock", "", {{"block", std::move(block)}});
}

void ScriptedTransmitter::sendTextMessage(const std::string& message) {
    record("sendTextMessage", message);
}

void ScriptedTransmitter::registerReceivingMessageBlock(ZKReceivingMessageBlock block) {
    record("registerReceivingMessageBlock", "", {{"block", std::move(block)}});
}

void ScriptedTransmitter::playMediaWithURL(const plat::URL& mediaURL, bool isVideo,
                                           const std::optional<plat::URL>& subtitleURL, ZKMediaURLBlock success,
                                           ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                           ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) {
    // The detail is the media address, then "video" or "audio", then the subtitle address if there
    // is one, with single spaces between.
    std::string detail = mediaURL.absoluteString() + (isVideo ? " video" : " audio");
    if (subtitleURL) {
        detail += " " + subtitleURL->absoluteString();
    }
    record("playMediaWithURL", detail,
           {{"success", std::move(success)},
            {"failure", std::move(failure)},
            {"totalTime", std::move(totalTime)},
            {"elapseTime", std::move(elapseTime)},
            {"end", std::move(end)}});
}

void ScriptedTransmitter::stopPlayingMedia() {
    record("stopPlayingMedia", "");
}

// The block waits in "pausePlayingMedia.block", so the test decides when, or whether, the pause is
// confirmed.
void ScriptedTransmitter::pausePlayingMedia(ZKTransmitterBlock block) {
    record("pausePlayingMedia", "", {{"block", std::move(block)}});
}

void ScriptedTransmitter::resumePlayingMedia(ZKTransmitterBlock block) {
    record("resumePlayingMedia", "", {{"block", std::move(block)}});
}

void ScriptedTransmitter::setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) {
    // Up and down share the slot "setVolumeUp.notify", so only the latest change can be notified.
    record("setVolumeUp", up ? "up" : "down", {{"notify", std::move(notifyBlock)}});
}

void ScriptedTransmitter::seekToTime(double seconds) {
    // std::to_string writes six decimals: 12.5 is recorded as "12.500000", which an expected text
    // has to match.
    record("seekToTime", std::to_string(seconds));
}

// Prints a sendKey of 3 at time 1.5 as "sendKey 3 @1.5"; without a detail the space before it goes
// too. The data is not printed, so calls that differ only in their bytes look alike.
std::ostream& operator<<(std::ostream& out, const ScriptedTransmitter::Call& call) {
    return out << call.name << (call.detail.empty() ? "" : " " + call.detail) << " @" << call.time;
}

}  // namespace support
