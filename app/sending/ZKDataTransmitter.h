#pragma once
// The one interface through which screens reach the selected receiver. This base does nothing:
// every operation returns at once and runs no callback, isWIFIDisplayOn() is false, role() is
// none and the split-screen number and position are 0. One subclass per receiver kind overrides
// what its receiver supports.
//
// Stored callbacks: a new call of an operation replaces what the previous call stored, and a
// callback that runs once is taken out of its slot before it runs (takeBlock), so it never runs
// twice. Slots are written on the main thread and emptied from socket queues.
//
// The transmitter's fields, its subclasses' included, belong to its serial queue (plat::SerialOwner):
// they are read and written only in blocks run there, and such a block calls out to nothing that
// might come back. A change that needs no answer is posted (later); a block that gives an answer
// waits (onQueue) and sees every change posted before it. Callbacks always run outside the queue.
//
// Every callback a screen hands over is kept wrapped by onMainQueue (storeBlock, the media blocks):
// it runs on the main queue whichever thread reports, at once when the report comes there.

#include "app/sending/ZKDataTransmitterHostControlDelegate.h"
#include "app/sending/ZKDataTransmitterProtocol.h"
#include "app/sending/ZKRemoteDataTransmitterProtocol.h"
#include "platform/core/SerialOwner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// The state of the media a receiver plays, as the receiver reports it.
enum class ZKMediaPlayState { Idle, Playing, Paused };
// Posted on the main queue, with the transmitter as object, when its receiver reports another state
// of its media.
inline const std::string kZKDataTransmitterMediaPlayStateDidChangeNotification =
    "ZKDataTransmitterMediaPlayStateDidChangeNotification";

class ZKDataTransmitter : public ZKDataTransmitterProtocol,
                          public ZKRemoteDataTransmitterProtocol,
                          public std::enable_shared_from_this<ZKDataTransmitter> {
public:
    static constexpr const char* kClassName = "ZKDataTransmitter";

    static std::shared_ptr<ZKDataTransmitter> create();
    ~ZKDataTransmitter() override = default;

    std::shared_ptr<ZKPrototypeDevice> connectedDevice() const;
    void setConnectedDevice(std::shared_ptr<ZKPrototypeDevice> device);
    std::shared_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate() const;
    void setHostControlDelegate(std::weak_ptr<ZKDataTransmitterHostControlDelegate> delegate);
    std::optional<std::string> role() const;
    uint64_t screenNumber() const;
    uint64_t screenPosition() const;

    void startWifi(ZKTransmitterBlock, ZKTransmitterFailureBlock, ZKTransmitterBlock, const plat::Value&) override {}
    void cancelRequest() override {}
    void stopWifiDisplay() override {}
    void sendImageWithData(const plat::Data&) override {}
    void sendPCMData(const plat::Data&) override {}
    void setSplitControlWithScreenNumber(uint16_t, uint16_t, ZKSplitControlSuccessBlock,
                                         ZKTransmitterFailureBlock) override {}
    void registerSplitScreenPauseBlock(ZKTransmitterBlock) override {}
    void registerSplitScreenResumeBlock(ZKTransmitterBlock) override {}
    void sendTextMessage(const std::string&) override {}
    void registerReceivingMessageBlock(ZKReceivingMessageBlock) override {}
    void playMediaWithURL(const plat::URL&, bool, const std::optional<plat::URL>&, ZKMediaURLBlock, ZKMediaFailureBlock,
                          ZKMediaTimeBlock, ZKMediaTimeBlock, ZKMediaURLBlock) override {}
    void stopPlayingMedia() override {}
    void pausePlayingMedia(ZKTransmitterBlock) override {}
    void resumePlayingMedia(ZKTransmitterBlock) override {}
    void setVolumeUp(bool, ZKVolumeChangedBlock) override {}
    void seekToTime(double) override {}
    bool isWIFIDisplayOn() const override { return false; }
    // Runs `ready` once, on any thread, when a picture handed over now would not replace one that
    // still waits: the pictures handed over so far have gone out (or been dropped). At once here,
    // where nothing waits.
    virtual void whenReadyForImage(ZKTransmitterBlock ready) { ready(); }
    // What the receiver last reported of the media it plays; none where it reports nothing.
    virtual std::optional<ZKMediaPlayState> mediaPlayState() const { return std::nullopt; }

    using ZKRemoteDataTransmitterProtocol::connectToRemoteDevice;
    // The same as the form with a host-control delegate, without one.
    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure, const plat::Value& userInfo);

protected:
    ZKDataTransmitter() = default;

    void setRole(std::optional<std::string> role);
    void setScreenNumber(uint64_t number);
    void setScreenPosition(uint64_t position);

    // Stops the display and disconnects the device connected before; false when there was none.
    bool endPreviousConnection();

    // Runs `access` on the transmitter's queue and gives what it returns.
    template <typename Access>
    auto onQueue(Access&& access) const {
        return m_owner.run(std::forward<Access>(access));
    }

    // Runs `change` on the transmitter's queue later, while holding the transmitter (so `change` may
    // use `this`); nothing once the transmitter is gone. The transmitter is let go off its queue
    // after it, as its destructor waits for that queue.
    void later(std::function<void()> change);

    // `block` made to run on the main queue: at once when called there, else posted there with a
    // copy of its arguments. Empty stays empty.
    template <typename... Args>
    static std::function<void(Args...)> onMainQueue(std::function<void(Args...)> block) {
        if (!block) {
            return block;
        }
        return [block = std::move(block)](Args... args) {
            runOnMain(
                [block, captured = std::make_tuple(std::decay_t<Args>(args)...)] { std::apply(block, captured); });
        };
    }
    // Runs `call` on the main queue: at once when already there, else posted.
    static void runOnMain(std::function<void()> call);

    // Stores a callback in its slot, replacing what was there; it will run on the main queue.
    template <typename Block>
    void storeBlock(Block& slot, Block block) {
        later([&slot, block = onMainQueue(std::move(block))] { slot = block; });
    }
    // Empties the slot and gives what it held, for a callback that runs once.
    template <typename Block>
    Block takeBlock(Block& slot) {
        return onQueue([&] { return std::exchange(slot, Block()); });
    }
    // Gives a copy of the slot, for a callback that runs many times.
    template <typename Block>
    Block copyBlock(const Block& slot) const {
        return onQueue([&] { return slot; });
    }
    // Keeps the media URL and the playback callbacks of a new playMediaWithURL call, each to run on
    // the main queue; on the queue.
    void assignMediaBlocks(const plat::URL& mediaURL, ZKMediaURLBlock success, ZKMediaFailureBlock failure,
                           ZKMediaTimeBlock totalTime, ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end);
    // The same, from outside the queue.
    void storeMediaBlocks(const plat::URL& mediaURL, ZKMediaURLBlock success, ZKMediaFailureBlock failure,
                          ZKMediaTimeBlock totalTime, ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end);
    // Empties every callback slot but the display's after-disconnect block, and forgets the media URL;
    // on the queue.
    void dropCallbacks();
    // The same, from outside the queue.
    void clearCallbacks();
    // Takes the callback out of its slot and runs it, outside the lock, when there was one.
    template <typename Block, typename... Args>
    void runOnce(Block& slot, Args&&... args) {
        if (auto block = takeBlock(slot)) {
            block(std::forward<Args>(args)...);
        }
    }

    ZKTransmitterBlock m_connectionSuccessBlock;
    ZKTransmitterFailureBlock m_connectionFailureBlock;
    ZKTransmitterBlock m_afterDisconnectBlock;
    ZKTransmitterBlock m_splitScreenPauseBlock;
    ZKTransmitterBlock m_splitScreenResumeBlock;
    ZKReceivingMessageBlock m_receivingMessageBlock;
    std::optional<plat::URL> m_mediaURL;
    ZKMediaURLBlock m_mediaStreamingSuccessBlock;
    ZKMediaFailureBlock m_mediaStreamingFailureBlock;
    ZKMediaTimeBlock m_totalTimeBlock;
    ZKMediaTimeBlock m_elapseTimeBlock;
    ZKMediaURLBlock m_mediaStreamingEndBlock;
    ZKTransmitterBlock m_pauseBlock;
    ZKTransmitterBlock m_resumeBlock;
    ZKVolumeChangedBlock m_volumeChangedBlock;
    ZKSplitControlSuccessBlock m_setSplitControlSuccessBlock;
    ZKTransmitterFailureBlock m_setSplitControlfailureBlock;

private:
    const plat::SerialOwner m_owner{"lumora.transmitter"};  // owns every field
    uint64_t m_screenNumber = 0;
    uint64_t m_screenPosition = 0;
    std::optional<std::string> m_role;
    std::shared_ptr<ZKPrototypeDevice> m_connectedDevice;
    std::weak_ptr<ZKDataTransmitterHostControlDelegate> m_hostControlDelegate;
};
