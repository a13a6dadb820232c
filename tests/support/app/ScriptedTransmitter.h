#pragma once
// A transmitter for screen tests. It records every call with the clock time, keeps the blocks each
// call hands it (the last of each slot, e.g. "sendKey.success", "playMediaWithURL.elapseTime"),
// and fires a stored block when the test says so, on the queue the test chose (main by default).
// Calls may come from any thread.
//
//   auto transmitter = support::ScriptedTransmitter::create();
//   ... the screen plays a file ...
//   transmitter->fire<ZKMediaURLBlock>("playMediaWithURL.success", url);
//   transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.elapseTime", int64_t(5));

#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchQueue.h"

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace support {

class ScriptedTransmitter : public ZKDataTransmitter {
public:
    struct Call {
        std::string name;    // the operation: "sendKey", "startWifi", "playMediaWithURL", ...
        std::string detail;  // its main argument as text: the key, the URL, the byte count; else ""
        double time = 0;     // plat::Clock::now() at the call
        plat::Data data;     // the bytes of sendImageWithData and sendPCMData
        bool operator==(const Call&) const = default;
    };

    static std::shared_ptr<ScriptedTransmitter> create();

    // Where fire() runs the blocks.
    void setQueue(plat::DispatchQueue queue);
    void setWIFIDisplayOn(bool on);
    // The host-control role the receiver assigned.
    using ZKDataTransmitter::setRole;

    std::vector<Call> calls() const;
    // "name detail" (or "name") of every call, oldest first.
    std::vector<std::string> callTexts() const;
    // The calls of one operation.
    std::vector<Call> calls(const std::string& name) const;
    bool hasBlock(const std::string& slot) const;
    // Drops every stored block, as a real transmitter does once playback is over; blocks that hold
    // their screen would otherwise keep it (and, through it, this transmitter) alive.
    void forgetBlocks();

    // Runs the block stored in the slot with the arguments, on the chosen queue; false when the
    // slot is empty or holds another kind of block. The block stays stored.
    template <typename Block, typename... Args>
    bool fire(const std::string& slot, Args... args) {
        Block block;
        plat::DispatchQueue queue = plat::DispatchQueue::main();
        {
            std::lock_guard guard(m_recordLock);
            auto found = m_blocks.find(slot);
            const Block* stored = found == m_blocks.end() ? nullptr : std::any_cast<Block>(&found->second);
            if (stored == nullptr || !*stored) {
                return false;
            }
            block = *stored;
            queue = m_queue;
        }
        queue.async([block, args...] { block(args...); });
        return true;
    }

    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure,
                               std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate,
                               const plat::Value& userInfo) override;
    void disconnectRemoteDevice() override;
    void sendKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendVendorKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendJSONRPCMessage(const std::string& message, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock failure) override;
    void dispatchMessage(const std::string& message, ZKTransmitterBlock success,
                         ZKTransmitterFailureBlock failure) override;

    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value& userInfo) override;
    void cancelRequest() override;
    void stopWifiDisplay() override;
    void sendImageWithData(const plat::Data& data) override;
    void sendPCMData(const plat::Data& data) override;
    void setSplitControlWithScreenNumber(uint16_t screenNumber, uint16_t position,
                                         ZKSplitControlSuccessBlock successBlock,
                                         ZKTransmitterFailureBlock failure) override;
    void registerSplitScreenPauseBlock(ZKTransmitterBlock block) override;
    void registerSplitScreenResumeBlock(ZKTransmitterBlock block) override;
    void sendTextMessage(const std::string& message) override;
    void registerReceivingMessageBlock(ZKReceivingMessageBlock block) override;
    void playMediaWithURL(const plat::URL& mediaURL, bool isVideo, const std::optional<plat::URL>& subtitleURL,
                          ZKMediaURLBlock success, ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                          ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) override;
    void stopPlayingMedia() override;
    void pausePlayingMedia(ZKTransmitterBlock block) override;
    void resumePlayingMedia(ZKTransmitterBlock block) override;
    void setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) override;
    void seekToTime(double seconds) override;
    bool isWIFIDisplayOn() const override;

private:
    ScriptedTransmitter() = default;
    // Records the call and stores its blocks by slot ("<name>.<block>").
    void record(const std::string& name, const std::string& detail, std::map<std::string, std::any> blocks = {},
                plat::Data data = {});

    mutable std::mutex m_recordLock;  // guards the members below
    std::vector<Call> m_calls;
    std::map<std::string, std::any> m_blocks;
    plat::DispatchQueue m_queue = plat::DispatchQueue::main();
    bool m_wifiDisplayOn = false;
};

std::ostream& operator<<(std::ostream& out, const ScriptedTransmitter::Call& call);

}  // namespace support
