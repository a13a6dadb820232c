#pragma once
// The transmitter of dongles and projectors (ZKGenericDevice), control side: connecting through
// the receiver's remote host, keys and JSON-RPC texts over its channel, the receiver's messages
// handed to listeners, and host control. A receiver whose service mask has kHostControlBit makes
// the connect wait until it has assigned a role and answered "common.get_service"; meanwhile a
// heartbeat goes out every 5 s. One phone, the host, then approves the other phones' requests to
// cast; the events reach the host-control delegate on the channel's background queue.
//
// Parameters from the receiver are read with their types checked: a member of another type counts
// as absent. Going away stops the display and disconnects.
//
// Display side: a display start opens one projector sender to the record's projector half, waiting
// for that half in pauses of 2 s on the main queue (at most five), and succeeds when the receiver
// accepts the first split request. A stop or a new start ends a wait in progress. The sender's
// reports arrive on the main queue; reports of a sender that is no longer this transmitter's are
// ignored. Media the receiver plays itself are pulled from the sender through mediaLocation();
// a video's subtitle file is first uploaded to the receiver's web server.

#include "app/receivers/ZKRemoteHostMessageListener.h"
#include "app/receivers/ZKWeakSet.h"
#include "app/sending/ZKDPFImageSenderApplicationDelegate.h"
#include "app/sending/ZKDPFImageSenderMediaStreamingDelegate.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchTimer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class ZKDPFImageSender;
class ZKJSONRPCDispatcher;
class ZKJSONRPCProxyClient;
class ZKJSONRPCRequest;
class ZKJSONRPCResponse;
class ZKRemoteHost;

inline const std::string kZKGenericDeviceDataTransmitterErrorDomain = "kZKGenericDeviceDataTransmitterErrorDomain";

class ZKGenericDeviceDataTransmitter : public ZKDataTransmitter,
                                       public ZKRemoteHostMessageListener,
                                       public ZKDPFImageSenderApplicationDelegate,
                                       public ZKDPFImageSenderMediaStreamingDelegate {
public:
    static constexpr const char* kClassName = "ZKGenericDeviceDataTransmitter";
    static constexpr uint32_t kHostControlBit = 0x800000;
    static constexpr double kHeartbeatInterval = 5.0;
    static constexpr uint16_t kDefaultProjectorPort = 2425;
    static constexpr uint16_t kDefaultWebPort = 80;
    static constexpr double kProjectorWaitPause = 2.0;
    static constexpr int kProjectorWaitPauses = 5;
    enum : long { kConnectError = 1000, kConnectTimeoutError = 1001 };

    // The receiver's picture channel and web server listen on these ports.
    static std::shared_ptr<ZKGenericDeviceDataTransmitter> create(uint16_t projectorPort = kDefaultProjectorPort,
                                                                  uint16_t webPort = kDefaultWebPort);
    ~ZKGenericDeviceDataTransmitter() override;

    using ZKDataTransmitter::connectToRemoteDevice;
    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure,
                               std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate,
                               const plat::Value& userInfo) override;
    void disconnectRemoteDevice() override;
    void sendKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendVendorKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendJSONRPCMessage(const std::string& message, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock failure) override;
    void sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>& object, ZKTransmitterBlock success,
                           ZKTransmitterFailureBlock failure) override;
    void addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener> listener, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock failure) override;
    void removeMessageListener(const ZKRemoteHostMessageListener* listener, ZKTransmitterBlock success,
                               ZKTransmitterFailureBlock failure) override;
    void dispatchMessage(const std::string& message, ZKTransmitterBlock success,
                         ZKTransmitterFailureBlock failure) override;
    void sendTextMessage(const std::string&) override {}
    void registerReceivingMessageBlock(ZKReceivingMessageBlock block) override;

    // On an open display success runs at once. With a "role" in userInfo the host is asked first
    // ("common.request_stream"); without one the display opens at once.
    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value& userInfo) override;
    // Ends the display: drops the stored display callbacks unrun, then runs the disconnect callback once.
    void stopWifiDisplay() override;
    // Withdraws a guest's request to cast; the start callbacks are dropped unrun.
    void cancelRequest() override;
    bool isWIFIDisplayOn() const override;
    void sendImageWithData(const plat::Data& data) override;
    // Once the sender's consumer has taken every picture handed over; at once without a sender.
    void whenReadyForImage(ZKTransmitterBlock ready) override;
    // Into the sender of the display open now; nowhere without one.
    std::function<void(const plat::Data& jpeg)> picturesAheadSink() override;
    void sendPCMData(const plat::Data& data) override;
    void setSplitControlWithScreenNumber(uint16_t screenNumber, uint16_t position,
                                         ZKSplitControlSuccessBlock successBlock,
                                         ZKTransmitterFailureBlock failure) override;
    void registerSplitScreenPauseBlock(ZKTransmitterBlock block) override;
    void registerSplitScreenResumeBlock(ZKTransmitterBlock block) override;
    void playMediaWithURL(const plat::URL& mediaURL, bool isVideo, const std::optional<plat::URL>& subtitleURL,
                          ZKMediaURLBlock success, ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                          ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) override;
    void stopPlayingMedia() override;
    // The callbacks are kept; the receiver's acknowledgement is not reported.
    void pausePlayingMedia(ZKTransmitterBlock block) override;
    void resumePlayingMedia(ZKTransmitterBlock block) override;
    // The receiver does not report its level: notify runs at once with 0.5.
    void setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) override;
    // Whole seconds towards zero, within 0 to 4294967295.
    void seekToTime(double seconds) override;
    std::shared_ptr<ZKDPFImageSender> sender() const;

    const std::shared_ptr<ZKJSONRPCDispatcher>& jrpcDispatcher() const { return m_jrpcDispatcher; }
    const std::shared_ptr<ZKJSONRPCProxyClient>& jrpcProxyClient() const { return m_jrpcProxyClient; }
    void registerBlockToJRPCDispatcher();
    void setupHeartbeat();

    void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>& remoteHost) override;
    void didReceiveJsonrpcMessage(const std::string& message, const std::shared_ptr<ZKJSONRPCObject>& jsonrpcObject,
                                  const std::shared_ptr<ZKRemoteHost>& remoteHost) override;

    // ZKDPFImageSenderApplicationDelegate
    void projectConnectStatus(bool status, const std::shared_ptr<ZKDPFImageSender>& object) override;
    bool respondsToProjectConnectStatus() const override { return true; }
    void projectorRequest(const ZKPicoRequest& request, bool status,
                          const std::shared_ptr<ZKDPFImageSender>& fromObject) override;
    bool respondsToProjectorRequest() const override { return true; }
    void projectorDidNotifyToStart(const std::shared_ptr<ZKDPFImageSender>& sender) override;
    bool respondsToProjectorDidNotifyToStart() const override { return true; }
    void projectorDidNotifyToStop(const std::shared_ptr<ZKDPFImageSender>& sender) override;
    bool respondsToProjectorDidNotifyToStop() const override { return true; }
    void projectorDidNotifyToDisconnect(const std::shared_ptr<ZKDPFImageSender>& sender) override;
    bool respondsToProjectorDidNotifyToDisconnect() const override { return true; }
    void projectorDidDisconnect(const std::shared_ptr<ZKDPFImageSender>& sender,
                                const std::optional<plat::Error>& error) override;
    bool respondsToProjectorDidDisconnect() const override { return true; }

    // ZKDPFImageSenderMediaStreamingDelegate. Asking for the location with no media item is a
    // programming error.
    std::optional<std::string> mediaLocation() override;
    void projectorDidAcceptMediaStreaming() override;
    void projectorDidRejectMediaStreaming() override;
    void projectorDidEndMediaStreamingWithError(const std::optional<plat::Error>& error) override;
    void mediaStreamingTotalTime(uint32_t time) override;
    void mediaStreamingElapseTime(uint32_t time) override;

protected:
    ZKGenericDeviceDataTransmitter(uint16_t projectorPort, uint16_t webPort);
    // Opens the picture path to the record's projector half; on the main queue.
    void adaptToDPFSender();

private:
    std::shared_ptr<ZKGenericDeviceDataTransmitter> self();
    std::shared_ptr<ZKRemoteHost> remoteHost() const;
    plat::Value deviceDescription() const;
    void sendRequest(const std::string& method, std::optional<plat::Value> params,
                     std::function<void(const std::shared_ptr<ZKJSONRPCResponse>&)> answer);
    void respond(const std::shared_ptr<ZKJSONRPCRequest>& request, plat::Value result);
    void sendThroughHost(const std::function<void(ZKRemoteHost&)>& send, const ZKTransmitterBlock& success,
                         const ZKTransmitterFailureBlock& failure);
    void failConnect(const std::shared_ptr<ZKPrototypeDevice>& device);
    void dropStartBlocks();
    void tellDenied();

    void assignRole(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void didGetService(const std::shared_ptr<ZKJSONRPCResponse>& response);
    void askRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void cancelRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void answerRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void askHost(const std::string& role);

    // Display side.
    void checkForProjector(uint64_t start, int pauses);
    void failDisplayStart();
    bool isCurrentSender(const std::shared_ptr<ZKDPFImageSender>& sender) const;
    void endDisplay();
    void requestMediaStreaming(uint64_t item, bool isVideo);
    void uploadSubtitle(uint64_t item, const plat::URL& subtitleURL);
    // Takes a callback out of its slot; when there was one, its partner slot is emptied too.
    template <typename Block, typename Partner>
    Block takeBlockAndDrop(Block& slot, Partner& partner) {
        return onQueue([&] {
            Block block = std::exchange(slot, Block());
            if (block) {
                partner = Partner();
            }
            return block;
        });
    }
    // Takes a media callback out of its slot, with the item's URL.
    template <typename Block>
    std::pair<Block, std::optional<plat::URL>> takeMediaBlock(Block& slot) {
        return onQueue(
            [&] { return std::pair<Block, std::optional<plat::URL>>(std::exchange(slot, Block()), m_mediaURL); });
    }

    ZKConnectSuccessBlock m_remoteConnectSuccessBlock;
    ZKConnectFailureBlock m_remoteConnectFailureBlock;
    std::unique_ptr<plat::DispatchTimer> m_heartbeatTimer;
    std::optional<std::string> m_hostname;
    std::optional<std::string> m_os;
    std::optional<std::string> m_country;
    ZKWeakSet<ZKRemoteHostMessageListener> m_listeners;
    const std::shared_ptr<ZKJSONRPCDispatcher> m_jrpcDispatcher;
    const std::shared_ptr<ZKJSONRPCProxyClient> m_jrpcProxyClient;

    const uint16_t m_projectorPort;
    const uint16_t m_webPort;
    std::shared_ptr<ZKDPFImageSender> m_sender;
    bool m_projectorConnected = false;  // the sender reported its connection up
    uint64_t m_displayStart = 0;        // moves on at each start and stop; a wait of an earlier one ends
    uint64_t m_mediaItem = 0;           // moves on at each play; a late upload of an earlier item is dropped
};
