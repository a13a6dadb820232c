#pragma once
// The transmitter of Chromecasts. A Chromecast runs one receiver application at a time and this
// transmitter uses two: the picture receiver, which pulls the phone's picture from our MJPEG
// server once told where it is ("display" on kNamespace), and the media receiver, which plays a
// URL through the media channel (local files come from our own media HTTP server). Every frame
// asks for the picture receiver, every play for the media receiver; switching leaves the running
// application and launches the other.
//
// Interface calls and Cast reports come on the main queue. The buffer's consumer thread asks for
// launches too: the choice of application and the pending launch and leave steps are decided in one
// block on the transmitter's queue, the steps themselves run after it, and a Cast call asked from
// that thread is posted to the main queue. A connect completes only once the receiver application
// is connected. An application counts as running only while this sender is connected to it: after
// its session ended (or one from before, or another sender's), the next frame or play launches it
// anew, and a new picture receiver is told where the stream is while the display is on. Only the
// picture receiver is sent "display". A launch or join that fails (refused, or unanswered within
// the device manager's bound) ends the session: the connect's or the display's failure block gets
// error 1000 (with neither, a media call waiting for the launch does), the device is let go with
// its goodbye and the disconnection steps run. A play asked while a switch leaves the running
// application is refused (failure without error); one asked while the next application launches
// follows once it runs. A disconnect stops the media in play first.

#include "app/sending/ZKBufferController.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKLocalMediaShare.h"
#include "platform/core/Guarded.h"
#include "platform/services/cast/ApplicationMetadata.h"
#include "platform/services/cast/DeviceManager.h"
#include "platform/services/cast/MediaControlChannel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ChromecastDeviceController;
class ZKMJpegHttpServer;

namespace plat {
class Timer;
namespace http {
class HttpServer;
}
namespace cast {
class TextChannel;
}
}  // namespace plat

inline const std::string kZKChromecastDataTransmitterErrorDomain = "kZKChromecastDataTransmitterErrorDomain";

class ZKChromecastDataTransmitter : public ZKDataTransmitter,
                                    public ZKBufferControllerDelegate,
                                    public plat::cast::DeviceManagerDelegate,
                                    public plat::cast::MediaControlChannelDelegate {
public:
    static constexpr const char* kClassName = "ZKChromecastDataTransmitter";
    static inline const std::string kNamespace = "urn:x-cast:com.zorkon.lumora";
    static constexpr double kPositionInterval = 1.0;
    enum : long { kConnectError = 1000, kNoWifiAddressError = 1001 };

    static std::shared_ptr<ZKChromecastDataTransmitter> create();
    ~ZKChromecastDataTransmitter() override;

    using ZKDataTransmitter::connectToRemoteDevice;
    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure, std::weak_ptr<ZKDataTransmitterHostControlDelegate>,
                               const plat::Value&) override;
    void disconnectRemoteDevice() override;

    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value&) override;
    void stopWifiDisplay() override;
    bool isWIFIDisplayOn() const override;
    void sendImageWithData(const plat::Data& data) override;

    void playMediaWithURL(const plat::URL& mediaURL, bool isVideo, const std::optional<plat::URL>&,
                          ZKMediaURLBlock success, ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                          ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) override;
    void stopPlayingMedia() override;
    void pausePlayingMedia(ZKTransmitterBlock) override;
    void resumePlayingMedia(ZKTransmitterBlock) override;
    void seekToTime(double seconds) override;
    // The stream's volume while media runs, else the device's; the notify block gets the level sent.
    void setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) override;
    // From the media channel's last status: idle with no media, or media stopped or ended.
    std::optional<ZKMediaPlayState> mediaPlayState() const override;

    // Nothing is sent; the success block runs at once.
    void sendKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) override;
    void sendVendorKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) override;
    void sendJSONRPCMessage(const std::string&, ZKTransmitterBlock success, ZKTransmitterFailureBlock) override;
    void sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>&, ZKTransmitterBlock success,
                           ZKTransmitterFailureBlock) override;
    void addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener>, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock) override;
    void removeMessageListener(const ZKRemoteHostMessageListener*, ZKTransmitterBlock success,
                               ZKTransmitterFailureBlock) override;
    void dispatchMessage(const std::string&, ZKTransmitterBlock success, ZKTransmitterFailureBlock) override;

    // The media path of the session controller, which acts only on a device connected through it.
    double streamDuration() const;
    double streamPosition() const;
    void stopPlayingCurrentMedia();
    void pauseCurrentMedia();
    void resumeMedia();
    void volumeUp();
    void volumeDown();
    void loadMedia(const std::string&) {}

    // Launches the application the last request wants (the media receiver when
    // useOfficalReceiver(), else the picture receiver) and runs `completion` once it is connected.
    // Dropped, completion and all, while a launch or a leave is pending.
    void launchCorrespondingChromecastApplication(std::function<void()> completion);

    bool useOfficalReceiver() const;
    float currentVolumeLevel() const;
    std::optional<plat::cast::ApplicationMetadata> applicationMetadata() const;
    std::shared_ptr<plat::cast::MediaControlChannel> mediaControlChannel() const;
    std::shared_ptr<plat::cast::DeviceManager> deviceManager() const;
    std::shared_ptr<ZKMJpegHttpServer> mjpegServer() const;
    std::shared_ptr<ZKBufferController> bufferController() const;
    std::shared_ptr<ChromecastDeviceController> chromecastDeviceController() const;
    // The port of the media HTTP server; 0 when it could not start.
    uint16_t mediaServerPort() const;
    bool isSwitching() const;

    bool readyToSendData() override;
    void sendData(const std::shared_ptr<const plat::Data>& data) override;

    void deviceManagerDidConnect(plat::cast::DeviceManager& manager) override;
    void deviceManagerDidFailToConnect(plat::cast::DeviceManager& manager, const plat::Error& error) override;
    void deviceManagerDidConnectToCastApplication(plat::cast::DeviceManager& manager,
                                                  const plat::cast::ApplicationMetadata& metadata,
                                                  const std::string& sessionID, bool launchedApplication) override;
    void deviceManagerDidFailToConnectToApplication(plat::cast::DeviceManager& manager,
                                                    const plat::Error& error) override;
    void deviceManagerDidDisconnectFromApplication(plat::cast::DeviceManager& manager,
                                                   const std::optional<plat::Error>& error) override;
    void deviceManagerDidDisconnect(plat::cast::DeviceManager& manager,
                                    const std::optional<plat::Error>& error) override;
    void deviceManagerDidReceiveStatusForApplication(
        plat::cast::DeviceManager& manager, const std::optional<plat::cast::ApplicationMetadata>& metadata) override;
    void deviceManagerVolumeDidChange(plat::cast::DeviceManager& manager, float level, bool muted) override;

    void mediaControlChannelDidCompleteLoad(plat::cast::MediaControlChannel& channel, int64_t mediaSessionID) override;
    void mediaControlChannelDidFailToLoad(plat::cast::MediaControlChannel& channel, const plat::Error& error) override;
    void mediaControlChannelDidUpdateStatus(plat::cast::MediaControlChannel& channel) override;

private:
    ZKChromecastDataTransmitter();
    void init();
    std::shared_ptr<ZKChromecastDataTransmitter> self();
    // Whether a report comes from the current device manager; one a reconnect replaced is ignored.
    bool isCurrent(const plat::cast::DeviceManager& manager) const;
    // Asks the device manager on the main queue. A request that cannot be sent gets no answer:
    // nothing may stay pending for it.
    static void askCast(const std::weak_ptr<ZKChromecastDataTransmitter>& weak,
                        const std::shared_ptr<plat::cast::DeviceManager>& manager,
                        std::function<bool(plat::cast::DeviceManager&)> request);
    // The media channel, when a media item runs on it: loaded, neither idle nor stopped by us.
    std::shared_ptr<plat::cast::MediaControlChannel> loadedMediaChannel() const;

    // Starts a new picture server and, when `announce`, tells the receiver where it is.
    bool startMJPEGServer(bool announce = true);
    // Sends "display" with the stream's address; false when the phone has no Wi-Fi address.
    bool tellDisplay(const ZKMJpegHttpServer& server);
    void stopMJPEGServer();
    void mjpegServerBecameReady(const ZKMJpegHttpServer* server);
    bool sendOnTextChannel(const std::string& method, std::optional<plat::Value> parameters);
    void loadCurrentMedia(bool isVideo);
    // Switches to the media receiver (when it does not run) and loads the media URL there.
    void launchMediaReceiver(bool isVideo);
    // The media receiver did not play the media URL: its failure block runs once.
    void failMedia();
    std::optional<std::string> localMediaContentID(const plat::URL& file) const;
    void positionTick();
    void stopPositionTimer();
    void clearPendingOperations();
    void deviceDisconnected();
    // launchCorrespondingChromecastApplication, first choosing the media receiver (or not) when
    // `official` says, in the same block on the queue.
    void launchApplication(std::optional<bool> official, std::function<void()> completion);

    float m_currentVolumeLevel = 1.0f;
    bool m_useOfficalReceiver = false;
    std::string m_customizedReceiverAppID;
    std::string m_officalReceiverAppID;
    std::shared_ptr<ZKBufferController> m_bufferController;
    // What the media server serves: the file being played, to the connected Chromecast.
    const std::shared_ptr<ZKLocalMediaShare> m_mediaShare = std::make_shared<ZKLocalMediaShare>();
    std::shared_ptr<plat::http::HttpServer> m_mediaServer;
    std::shared_ptr<ChromecastDeviceController> m_chromecastDeviceController;

    // On the transmitter's queue.
    std::shared_ptr<plat::cast::DeviceManager> m_deviceManager;
    std::shared_ptr<plat::cast::MediaControlChannel> m_mediaControlChannel;
    std::shared_ptr<plat::cast::TextChannel> m_textChannel;
    std::optional<plat::cast::ApplicationMetadata> m_applicationMetadata;
    plat::Guarded<std::shared_ptr<ZKMJpegHttpServer>> m_mjpegServer;
    std::function<void()> m_launchOperation;
    std::function<void()> m_leaveOperation;
    std::optional<bool> m_deferredMediaLoad;  // a play asked during a launch: whether it is a video
    ZKConnectSuccessBlock m_remoteSuccessBlock;
    ZKConnectFailureBlock m_remoteFailureBlock;

    // Main thread only.
    std::shared_ptr<plat::Timer> m_updateStreamTimer;
    int64_t m_stoppedMediaSessionID = 0;  // the media session our last stop ended
    std::optional<ZKMediaPlayState> m_reportedMediaPlayState;
};
