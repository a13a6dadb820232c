#pragma once
// The transmitter of screen boxes. A box is driven by JSON-RPC over HTTP at
// "http://<box>:<port>/jsonrpc" and pulls everything it shows from servers on this phone: the
// display's MJPEG stream, the local file being played (media file server, "/LocalVideo.html"),
// and it posts its player notifications to the phone-side JSON-RPC server. Each of them serves
// only the connected box, and the media server only the file being played.
//
// Operations are called on the main thread, and the box's answers arrive there. Player
// notifications are handled on the JSON-RPC server's queue; every callback runs on the main queue.
// A heartbeat goes out every 5 s after a connect;
// when it fails, the display and the connection fail and the JSON-RPC server stops until the
// next connect.
//
// One goodbye per session: "stop_display" only while a display runs, then "disconnect" once for
// each "connect", after the box has answered "stop_display" (or failed to). Disconnecting ends a
// running display first, and media in play with "stop"; a stop after the disconnect sends nothing.

#include "app/sending/ZKBufferControllerDelegate.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/Guarded.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZKBufferController;
class ZKJSONRPCClient;
class ZKJSONRPCDispatcher;
class ZKLocalMediaShare;
class ZKMJpegHttpServer;
class ZKScreenDevice;
class ZKScreenJSONRPCHttpServer;
class ZKJSONRPCNotification;

namespace plat {
class DispatchTimer;
namespace http {
class HttpServer;
}
}  // namespace plat

inline const std::string kZKScreenDataTransmitterErrorDomain = "kZKScreenDataTransmitterErrorDomain";

class ZKScreenDataTransmitter : public ZKDataTransmitter, public ZKBufferControllerDelegate {
public:
    static constexpr const char* kClassName = "ZKScreenDataTransmitter";
    static constexpr double kHeartbeatInterval = 5.0;
    static constexpr uint64_t kJRPCBodyLimit = 64 * 1024;
    enum : long {
        kNoWifiError = 1002,
        kNotScreenDeviceError = 1003,
        kMediaServerError = 1004,
        kDisplayError = 1005,
        kPlayerError = 1006,
    };
    using ZKJRPCResultBlock = std::function<void(const std::optional<plat::Value>& result)>;
    using ZKJRPCFailureBlock = std::function<void(const plat::Error& error)>;

    static std::shared_ptr<ZKScreenDataTransmitter> create();
    ~ZKScreenDataTransmitter() override;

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

    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value& userInfo) override;
    void stopWifiDisplay() override;
    bool isWIFIDisplayOn() const override;
    void sendImageWithData(const plat::Data& data) override;
    void playMediaWithURL(const plat::URL& mediaURL, bool isVideo, const std::optional<plat::URL>& subtitleURL,
                          ZKMediaURLBlock success, ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                          ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) override;
    void stopPlayingMedia() override;
    void pausePlayingMedia(ZKTransmitterBlock block) override;
    void resumePlayingMedia(ZKTransmitterBlock block) override;
    void setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) override;
    void seekToTime(double seconds) override;

    // Talking to the connected box. Without a connected box the failure gets error 1003.
    void sendJRPCMethod(const std::string& method, std::optional<plat::Value> parameters, ZKJRPCResultBlock success,
                        ZKJRPCFailureBlock failure);
    void sendJRPCNotification(const std::string& method, std::optional<plat::Value> parameters,
                              ZKTransmitterBlock success, ZKJRPCFailureBlock failure);

    void setupHeartbeat();
    void cancelHeartbeat();
    // Starts the JSON-RPC server when it is not running (a port the system chooses).
    void startJRPCHttpServer();
    void stopJRPCHttpServer();
    void startMediaHttpServer(std::function<void()> success, ZKJRPCFailureBlock failure);
    void stopMediaHttpServer();
    void startMJPEGServer(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect);
    // Also empties the frame buffer, so that no frame of this display shows on the next.
    void stopMJPEGServer();

    // The descriptions of the error codes of an HTML media element.
    static const std::map<std::string, std::string>& htmlMediaErrorDictionary();
    void clearPlayMediaBlock();
    void clearWifiConnectionFailureCompletionBlock();
    void executeWifiFailureBlock(const std::optional<plat::Error>& error);
    void clearRemoteConnectionCompletionBlock();
    void executeRemotefailureBlock(const std::optional<plat::Error>& error);

    bool readyToSendData() override;
    void sendData(const std::shared_ptr<const plat::Data>& data) override;

    std::shared_ptr<ZKBufferController> bufferController() const;
    void setBufferController(std::shared_ptr<ZKBufferController> bufferController);
    const std::shared_ptr<ZKJSONRPCDispatcher>& jrpcDispatcher() const { return m_jrpcDispatcher; }
    float currentVolumeLevel() const;
    // The listening ports; 0 for a server that is not running.
    uint16_t jrpcServerPort() const;
    uint16_t mediaServerPort() const;
    uint16_t mjpegServerPort() const;

private:
    ZKScreenDataTransmitter();
    void init();
    std::shared_ptr<ZKScreenDataTransmitter> self();
    std::shared_ptr<ZKScreenDevice> screenDevice() const;
    // A client of the connected box; none, after failing with 1003, without one.
    std::shared_ptr<ZKJSONRPCClient> client(const ZKJRPCFailureBlock& failure) const;
    void registerPlayerNotifications();
    void heartbeatDidFail(const plat::Error& error);
    void playWithMediaServer();
    // Ends the display (with "stop_display" while one runs) and runs `then` once the box has
    // answered it, or at once when nothing was sent.
    void endDisplay(std::function<void()> then);
    void failMedia(const std::optional<plat::Error>& error);
    // Hands the notification's `name` value, read as an integer, to the time callback in `slot`
    // on the main queue, if it is still stored then.
    void reportTime(const std::shared_ptr<ZKJSONRPCNotification>& notification, const char* name,
                    ZKMediaTimeBlock ZKScreenDataTransmitter::*slot);
    void onDurationChange(const std::shared_ptr<ZKJSONRPCNotification>& notification);
    void onLoadStart(const std::shared_ptr<ZKJSONRPCNotification>& notification);
    void onTimeUpdate(const std::shared_ptr<ZKJSONRPCNotification>& notification);
    void onError(const std::shared_ptr<ZKJSONRPCNotification>& notification);
    void onEnd(const std::shared_ptr<ZKJSONRPCNotification>& notification);

    std::shared_ptr<plat::http::HttpServer> m_mediaHttpServer;
    std::shared_ptr<ZKLocalMediaShare> m_mediaShare;
    std::shared_ptr<ZKScreenJSONRPCHttpServer> m_jrpcHttpServer;
    const std::shared_ptr<ZKJSONRPCDispatcher> m_jrpcDispatcher;
    plat::Guarded<std::shared_ptr<ZKMJpegHttpServer>> m_mjpegServer;
    float m_currentVolumeLevel = 0.0f;
    ZKConnectSuccessBlock m_remoteSuccessBlock;
    ZKConnectFailureBlock m_remoteFailureBlock;
    std::unique_ptr<plat::DispatchTimer> m_heartbeatTimer;
    bool m_sessionOpen = false;  // "connect" went out and no "disconnect" yet
    bool m_mediaInPlay = false;  // "play" went out; no stop, end or error since
    std::shared_ptr<ZKBufferController> m_bufferController;
};
