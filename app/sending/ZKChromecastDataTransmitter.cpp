/*
 * Shows pictures or plays media on one Chromecast. A connect creates a device manager, whose
 * reports launch one of two receiver applications and then give the connected application a text
 * channel and a media channel. Pictures go through the latest-frame buffer to an MJPEG server,
 * whose address the picture receiver is told over the text channel; media goes to the media
 * receiver as a load request on the media channel. Changing receivers runs in two stored steps:
 * m_leaveOperation when the old application has been left, then m_launchOperation when the new one
 * is connected. Most connection state is read and changed inside onQueue() or later().
 */
#include "app/sending/ZKChromecastDataTransmitter.h"

#include "app/receivers/StartCompletionBlock.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKJSONRPCRequest.h"
#include "app/receivers/ZKiDeviceIpAddress.h"
#include "app/sending/ChromecastDeviceController.h"
#include "app/sending/ZKChromecastHttpConnection.h"
#include "app/sending/ZKMJpegHttpServer.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpServer.h"
#include "platform/services/cast/TextChannel.h"

#include <algorithm>
#include <utility>

using plat::cast::ApplicationMetadata;
using plat::cast::DeviceManager;
using plat::cast::MediaControlChannel;

namespace {

// Only kConnectError gets a text. With another code, such as kNoWifiAddressError, the description
// stays empty, so a caller has to go by the code.
plat::Error transmitterError(long code) {
    std::string description;
    if (code == ZKChromecastDataTransmitter::kConnectError) {
        description = plat::localized("Fail to connect to remote device.");
    }
    return plat::Error{kZKChromecastDataTransmitterErrorDomain, code, description, plat::Value()};
}

}  // namespace

// Creation takes two steps because init() calls self(), and shared_from_this() throws until a
// shared_ptr owns the object. The constructor therefore cannot do this work.
std::shared_ptr<ZKChromecastDataTransmitter> ZKChromecastDataTransmitter::create() {
    std::shared_ptr<ZKChromecastDataTransmitter> transmitter(new ZKChromecastDataTransmitter());
    transmitter->init();
    return transmitter;
}

ZKChromecastDataTransmitter::ZKChromecastDataTransmitter()
    : m_customizedReceiverAppID(plat::Settings::shared().castPictureAppId()),
      m_officalReceiverAppID(plat::Settings::shared().castMediaAppId()) {}

void ZKChromecastDataTransmitter::init() {
    const auto me = self();
    m_bufferController = ZKBufferController::create();
    // The delegate is set before the consumer thread starts, and weakly: the transmitter holds the
    // buffer, so a strong reference back would keep both alive.
    m_bufferController->setDelegate(std::weak_ptr<ZKBufferControllerDelegate>(me));
    m_bufferController->startConsumerThreads();

    // A media server that cannot start only makes local files unplayable.
    m_mediaServer = plat::http::HttpServer::create();
    // No fixed port is asked for. The one in use is read from the server by mediaServerPort() when
    // a media address is built.
    m_mediaServer->setPort(0);
    // The connections work from m_mediaShare, so the allowed host and served file set on it later
    // need no restart of the server.
    StartCompletionBlock::startWithConnectionClass(
        *m_mediaServer, ZKLocalMediaHttpConnection::connectionClass<ZKChromecastHttpConnection>(m_mediaShare), nullptr,
        nullptr);

    m_chromecastDeviceController = ChromecastDeviceController::create(0);
    m_chromecastDeviceController->performScan(true);
}

// self() must not be used from here on: no shared_ptr owns the object any more and
// shared_from_this() would throw. The members are therefore used directly.
ZKChromecastDataTransmitter::~ZKChromecastDataTransmitter() {
    if (m_mediaServer) {
        m_mediaServer->stop();
    }
    if (auto server = m_mjpegServer.get()) {
        server->stop();
    }
    if (m_updateStreamTimer) {
        m_updateStreamTimer->invalidate();
    }
    // Releasing the buffer stops its consumer thread and drops the waiting frames.
}

std::shared_ptr<ZKChromecastDataTransmitter> ZKChromecastDataTransmitter::self() {
    return std::static_pointer_cast<ZKChromecastDataTransmitter>(shared_from_this());
}

// Compares the address of the manager, not its content. After deviceDisconnected() has cleared
// m_deviceManager no manager matches, so a late report cannot repeat the cleanup or touch a newer
// connection.
bool ZKChromecastDataTransmitter::isCurrent(const DeviceManager& manager) const {
    return onQueue([&] { return m_deviceManager.get() == &manager; });
}

// Connection

void ZKChromecastDataTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                                        ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
                                                        std::weak_ptr<ZKDataTransmitterHostControlDelegate>,
                                                        const plat::Value&) {
    if (endPreviousConnection()) {
        // The old connection ends now; its late reports find another manager and are ignored.
        if (deviceManager()) {
            // Has to come before the new device and its blocks are stored, because
            // deviceDisconnected() ends by clearing the callbacks and the connected device.
            deviceDisconnected();
        }
    }
    setConnectedDevice(device);
    if (!device) {
        if (failure) {
            failure(transmitterError(kConnectError), nullptr);
        }
        return;
    }
    const auto chromecast = std::dynamic_pointer_cast<ZKChromecastDevice>(device);
    if (!chromecast) {
        return;
    }
    if (!chromecast->chromecastDevice()) {
        // A record read back from an archive has no device to connect to.
        setConnectedDevice(nullptr);
        // The failure block still gets the record it asked for, but by then the transmitter itself
        // has no connected device.
        if (failure) {
            failure(transmitterError(kConnectError), device);
        }
        return;
    }
    auto manager = DeviceManager::create(*chromecast->chromecastDevice(),
                                         plat::Bundle::main().infoString("CFBundleIdentifier").value_or(""));
    manager->setDelegate(std::weak_ptr<plat::cast::DeviceManagerDelegate>(self()));
    // Handed over before connect(), since reports are matched against m_deviceManager: one checked
    // before the manager is stored would be ignored. The two blocks wait here until the
    // application connects or a failure is reported.
    later([this, success = onMainQueue(std::move(success)), failure = onMainQueue(std::move(failure)), manager] {
        m_remoteSuccessBlock = success;
        m_remoteFailureBlock = failure;
        m_deviceManager = manager;
    });
    // Set for each connection, after any cleanup of the previous one, because deviceDisconnected()
    // clears the share.
    m_mediaShare->setAllowedHost(chromecast->chromecastDevice()->ipAddress);
    manager->connect();
}

// Only asks for the end of the session. The state is cleaned up when deviceManagerDidDisconnect()
// reports it, so the manager stays current until then. Without a connected manager nothing
// happens.
void ZKChromecastDataTransmitter::disconnectRemoteDevice() {
    std::shared_ptr<DeviceManager> manager;
    onQueue([&] { manager = m_deviceManager; });
    if (manager && manager->isConnected()) {
        // Media in play stops before the session ends, on the same connection.
        stopPlayingMedia();
        manager->disconnect();
    }
}

// Display

void ZKChromecastDataTransmitter::startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure,
                                            ZKTransmitterBlock disconnect, const plat::Value&) {
    const auto device = connectedDevice();
    if (!device) {
        if (failure) {
            failure(transmitterError(kConnectError));
        }
        return;
    }
    ZK_ASSERT(device->isKindOfClass(ZKChromecastDevice::kClassName), "Error using this class");
    // Both blocks are stored before the server starts, because startMJPEGServer() runs the failure
    // block and discards the other one when there is no Wi-Fi address.
    storeBlock(m_connectionFailureBlock, std::move(failure));
    storeBlock(m_afterDisconnectBlock, std::move(disconnect));
    // A display that is already on keeps its server and goes straight to success. When the start
    // fails, startMJPEGServer() has already reported it, so returning silently avoids a second
    // report.
    if (!isWIFIDisplayOn() && !startMJPEGServer()) {
        return;
    }
    if (success) {
        success();
    }
}

// Puts a fresh server in place of the current one and, when announce is true, tells the receiver
// its address. It returns false only when that address cannot be given, and the display is then
// off again. With announce false the server runs but the receiver hears nothing of it.
bool ZKChromecastDataTransmitter::startMJPEGServer(bool announce) {
    const auto device = connectedDevice();
    auto server = ZKMJpegHttpServer::create();
    server->setReceiverAddress(device ? device->ipAddress().value_or("") : "");
    // The raw pointer is only compared with the current server, never followed. Capturing the
    // shared pointer instead would let the server own itself through its own handler.
    server->setReadyHandler([weak = std::weak_ptr(self()), raw = server.get()] {
        if (auto transmitter = weak.lock()) {
            transmitter->mjpegServerBecameReady(raw);
        }
    });
    server->startOnPort(
        0, [] {}, [](const std::optional<plat::Error>&) {});
    // The new server is in place before the old one stops, so isWIFIDisplayOn() does not turn
    // false during a replacement.
    if (auto old = m_mjpegServer.exchange(server)) {
        old->stop();
    }

    if (!announce || tellDisplay(*server)) {
        return true;
    }
    // Nobody can be told where the stream is: the display stays off.
    stopMJPEGServer();
    // The failure block is the one that gets run; the success and disconnect blocks are taken out
    // and dropped, so that a later event cannot run them for a display that did not start.
    runOnce(m_connectionFailureBlock, transmitterError(kNoWifiAddressError));
    takeBlock(m_connectionSuccessBlock);
    takeBlock(m_afterDisconnectBlock);
    return false;
}

// Returns false only for a missing Wi-Fi address. A missing text channel does not count as
// failure: the result of sendOnTextChannel() is ignored, and
// deviceManagerDidConnectToCastApplication() tells the address again once a picture receiver is
// there.
bool ZKChromecastDataTransmitter::tellDisplay(const ZKMJpegHttpServer& server) {
    const auto wifi = ZKiDeviceIpAddress::getWIFIIPAddress();
    if (!wifi) {
        return false;
    }
    plat::Value parameters(Json::objectValue);
    // The port is asked of the server because it was started on port 0 and so has no number known
    // beforehand.
    parameters["url"] = "http://" + *wifi + ":" + std::to_string(server.port());
    sendOnTextChannel("display", parameters);
    return true;
}

// The exchange lets one caller take the server out; a second call finds null and returns without
// emptying the buffer.
void ZKChromecastDataTransmitter::stopMJPEGServer() {
    auto server = m_mjpegServer.exchange(nullptr);
    if (!server) {
        return;
    }
    server->stop();
    // Frames kept for this server go with it. The consumer may hold the buffer's lock while it
    // waits for ours, so the buffer is emptied from another thread.
    plat::DispatchQueue::global().async([weak = std::weak_ptr(m_bufferController)] {
        if (auto buffer = weak.lock()) {
            buffer->removeAllBuffer();
        }
    });
}

void ZKChromecastDataTransmitter::mjpegServerBecameReady(const ZKMJpegHttpServer* server) {
    bool wake = false;
    onQueue([&] {
        // A frame kept from before a switch to the media receiver must not end the playback.
        wake = server == m_mjpegServer.get().get() && !m_useOfficalReceiver;
    });
    // The buffer is woken outside onQueue(). Its consumer holds the buffer's lock while it calls
    // sendData(), which enters our queue through launchApplication(); taking the two in the
    // opposite order here could leave both sides waiting.
    if (wake) {
        m_bufferController->delegateDidBecomeReady();
    }
}

// True means that the message was handed to the main thread, not that the receiver got it. False
// means that there was no text channel or that the request gave no data.
bool ZKChromecastDataTransmitter::sendOnTextChannel(const std::string& method, std::optional<plat::Value> parameters) {
    std::shared_ptr<plat::cast::TextChannel> channel;
    onQueue([&] { channel = m_textChannel; });
    if (!channel) {
        return false;
    }
    const auto data = ZKJSONRPCRequest::create(method, std::move(parameters), plat::Value(0))->JSONRPCData();
    if (!data) {
        return false;
    }
    const std::string text(data->begin(), data->end());
    // The channel found above is captured, so the message goes to that one even if another
    // application connects before the main thread gets to it.
    runOnMain([channel, text] { channel->sendTextMessage(text); });
    return true;
}

// Ends the picture stream and then, depending on the receiver in use, either tells the picture
// receiver to stop or replaces the media receiver with the picture receiver.
void ZKChromecastDataTransmitter::stopWifiDisplay() {
    stopMJPEGServer();
    // The device manager when the media receiver was in use; none for the picture receiver.
    const auto media = onQueue([this]() -> std::optional<std::shared_ptr<DeviceManager>> {
        if (!m_useOfficalReceiver) {
            return std::nullopt;
        }
        // Both changes are needed before the launch at the end. The flag makes the picture
        // receiver the wanted one, and with the metadata gone launchApplication() launches it
        // directly instead of first asking to leave an application that is being stopped.
        m_useOfficalReceiver = false;
        m_applicationMetadata.reset();
        return m_deviceManager;
    });
    if (!media) {
        // The outer optional is empty only for the picture receiver. A media receiver whose
        // manager is already gone gives a null pointer inside a filled optional and takes the path
        // below.
        sendOnTextChannel("stopDisplay", std::nullopt);
        return;
    }
    if (*media) {
        (*media)->stopApplication();
    }
    launchCorrespondingChromecastApplication(nullptr);
}

bool ZKChromecastDataTransmitter::isWIFIDisplayOn() const {
    return m_mjpegServer.get() != nullptr;
}

void ZKChromecastDataTransmitter::sendImageWithData(const plat::Data& data) {
    // No check for a running display is made here: while there is no server readyToSendData()
    // answers false, and the buffer keeps just the newest frame.
    m_bufferController->sendData(data);
}

// Called on the consumer thread with the buffer's lock held, so it only looks at the server and
// does not wait for a write.
bool ZKChromecastDataTransmitter::readyToSendData() {
    auto server = m_mjpegServer.get();
    return server && server->isReadyToSend();
}

// Each frame also asks for the picture receiver. If it runs, the completion sends the frame at
// once, on this thread. If no application runs, the frame is kept as the launch step and goes out
// when the receiver connects. If a launch or switch is already pending, the frame is dropped. The
// server is looked up when the completion runs, because a switch replaces it.
void ZKChromecastDataTransmitter::sendData(const std::shared_ptr<const plat::Data>& data) {
    launchApplication(false, [weak = std::weak_ptr(self()), data] {
        if (auto transmitter = weak.lock()) {
            if (auto server = transmitter->mjpegServer()) {
                server->sendJpgData(*data);
            }
        }
    });
}

// Switching applications

void ZKChromecastDataTransmitter::launchCorrespondingChromecastApplication(std::function<void()> completion) {
    // Without a value the receiver chosen last stays the wanted one.
    launchApplication(std::nullopt, std::move(completion));
}

// Makes the wanted receiver run and then calls the completion. From picture to media, for example,
// both steps are stored and leaveApplication() is asked. The report of leaving runs
// m_leaveOperation, which stops the picture server and launches the media receiver. The report of
// connecting runs m_launchOperation, which starts a server without announcing it and calls the
// completion.
void ZKChromecastDataTransmitter::launchApplication(std::optional<bool> official, std::function<void()> completion) {
    const std::weak_ptr<ZKChromecastDataTransmitter> weak = self();
    std::shared_ptr<DeviceManager> manager;
    std::function<bool(DeviceManager&)> request;
    // Decided on the queue: whether the wanted application runs already (completion at once), or
    // the steps to launch it, kept pending, and the request that begins them.
    const bool running = onQueue([&] {
        // A request made while a launch or a switch is under way is dropped, its choice with it.
        if (m_launchOperation || m_leaveOperation) {
            // With running false and no request, both conditions at the end fail, so the
            // completion of a dropped call is not run.
            return false;
        }
        if (official) {
            m_useOfficalReceiver = *official;
        }
        const std::string wanted = m_useOfficalReceiver ? m_officalReceiverAppID : m_customizedReceiverAppID;
        // The same application is already connected, so nothing is launched. The completion has
        // not been moved from on this path, which is why it can still be called below.
        if (m_applicationMetadata && m_applicationMetadata->applicationID == wanted) {
            return true;
        }
        manager = m_deviceManager;
        if (m_applicationMetadata) {
            // Only the picture receiver is told where the picture stream is.
            const bool picture = wanted == m_customizedReceiverAppID;
            // Kept until the new application connects. A failed start of the server skips the
            // completion, since startMJPEGServer() has then reported the failure itself.
            m_launchOperation = [weak, picture, completion = std::move(completion)] {
                if (auto transmitter = weak.lock();
                    transmitter && transmitter->startMJPEGServer(picture) && completion) {
                    completion();
                }
            };
            // The wanted application is read again when this step runs, because stopWifiDisplay()
            // can change the choice while the leaving is under way.
            m_leaveOperation = [weak, manager] {
                auto transmitter = weak.lock();
                if (!transmitter) {
                    return;
                }
                transmitter->stopMJPEGServer();
                const std::string app = transmitter->useOfficalReceiver() ? transmitter->m_officalReceiverAppID
                                                                          : transmitter->m_customizedReceiverAppID;
                askCast(weak, manager, [app](DeviceManager& device) { return device.launchApplication(app, true); });
            };
            // Only leaving is asked for now. The launch has to wait for
            // deviceManagerDidDisconnectFromApplication(), which runs the step stored above.
            request = [](DeviceManager& device) { return device.leaveApplication(); };
            return false;
        }
        // Without a completion nothing waits for this launch, and nothing is held back by it.
        m_launchOperation = std::move(completion);
        request = [wanted](DeviceManager& device) { return device.launchApplication(wanted, true); };
        return false;
    });
    // Called outside the queue block because completions such as loadCurrentMedia() enter
    // onQueue() themselves.
    if (running && completion) {
        completion();
    }
    if (request) {
        askCast(weak, manager, std::move(request));
    }
}

// Runs the request on the main thread. If there is no manager or the request returns false, no
// report can be counted on to run the stored steps, so they are cleared; left in place, they would
// make launchApplication() drop every later request.
void ZKChromecastDataTransmitter::askCast(const std::weak_ptr<ZKChromecastDataTransmitter>& weak,
                                          const std::shared_ptr<DeviceManager>& manager,
                                          std::function<bool(DeviceManager&)> request) {
    runOnMain([weak, manager, request = std::move(request)] {
        if (!manager || !request(*manager)) {
            if (auto transmitter = weak.lock()) {
                transmitter->clearPendingOperations();
            }
        }
    });
}

// The two steps and the deferred load go together. A load left behind would start when some later
// application connects, long after the call that asked for it.
void ZKChromecastDataTransmitter::clearPendingOperations() {
    // The steps are let go outside the queue.
    const auto dropped = onQueue([this] {
        m_deferredMediaLoad.reset();
        return std::make_pair(std::exchange(m_launchOperation, nullptr), std::exchange(m_leaveOperation, nullptr));
    });
}

// Media

void ZKChromecastDataTransmitter::playMediaWithURL(const plat::URL& mediaURL, bool isVideo,
                                                   const std::optional<plat::URL>&, ZKMediaURLBlock success,
                                                   ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                                   ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) {
    enum class Now { Refused, Deferred, Launch };
    // The check and the storing of the blocks share one queue step, so a launch cannot complete
    // between them and miss the deferred load.
    const Now now = onQueue([&] {
        if (m_leaveOperation) {
            // Decided before the blocks are moved into the transmitter, so the caller's own
            // failure block is still there to be called below, and the blocks of an earlier play
            // stay untouched.
            return Now::Refused;
        }
        assignMediaBlocks(mediaURL, std::move(success), std::move(failure), std::move(totalTime), std::move(elapseTime),
                          std::move(end));
        // Only the video flag is deferred. The address is read from m_mediaURL when the load
        // happens, so of several plays asked for during one launch the last one is loaded.
        if (m_launchOperation) {
            // The other application is on its way: the play follows once it runs.
            m_deferredMediaLoad = isVideo;
            return Now::Deferred;
        }
        return Now::Launch;
    });
    if (now == Now::Refused) {
        if (failure) {
            failure(std::nullopt, mediaURL);
        }
        return;
    }
    if (now == Now::Deferred) {
        return;
    }
    launchMediaReceiver(isVideo);
}

void ZKChromecastDataTransmitter::launchMediaReceiver(bool isVideo) {
    launchApplication(true, [weak = std::weak_ptr(self()), isVideo] {
        if (auto transmitter = weak.lock()) {
            transmitter->loadCurrentMedia(isVideo);
        }
    });
}

// Loads whatever m_mediaURL holds at this moment. The channel is taken only now because each
// connected application gets a new one; without a channel or an address nothing is sent.
void ZKChromecastDataTransmitter::loadCurrentMedia(bool isVideo) {
    std::shared_ptr<MediaControlChannel> channel;
    std::shared_ptr<DeviceManager> manager;
    std::optional<plat::URL> url;
    onQueue([&] {
        channel = m_mediaControlChannel;
        manager = m_deviceManager;
        url = m_mediaURL;
    });
    if (!url || !channel) {
        return;
    }
    plat::cast::MediaInformation media;
    // The two tests are joined before the choice is made: a local file that is not a video goes as
    // audio/mpeg, everything else as video/mp4.
    media.contentType = url->isFileURL() && !isVideo ? "audio/mpeg" : "video/mp4";
    if (!url->isFileURL()) {
        // A remote address needs nothing from the local server, so a file shared for an earlier
        // play is withdrawn.
        m_mediaShare->setServedFile(std::nullopt);
        if (manager && manager->isConnected()) {
            media.contentID = url->absoluteString();
            channel->loadMedia(media, true, 0.0);
        }
        return;
    }
    const auto contentID = localMediaContentID(*url);
    if (!contentID) {
        runOnce(m_mediaStreamingFailureBlock, transmitterError(kNoWifiAddressError), *url);
        return;
    }
    // The file is shared before the load is sent, because the device may ask for it as soon as it
    // hears the address.
    m_mediaShare->setServedFile(std::filesystem::path(url->path()));
    media.contentID = *contentID;
    channel->loadMedia(media, true, 0.0);
}

// Gives nothing when there is no Wi-Fi address or when the media server is not listening, which
// shows as port 0. The caller reports either case as kNoWifiAddressError.
std::optional<std::string> ZKChromecastDataTransmitter::localMediaContentID(const plat::URL& file) const {
    const auto wifi = ZKiDeviceIpAddress::getWIFIIPAddress();
    const uint16_t port = mediaServerPort();
    if (!wifi || port == 0) {
        return std::nullopt;
    }
    return ZKLocalMediaHttpConnection::localVideoURL(*wifi, port, file.path());
}

// Returns the media channel only while it has a session that can take commands. The session
// stopped here counts as over before the device reports it idle: after stopping session 7, a
// status that still shows 7 playing gives null, and a new session 8 gives the channel again.
std::shared_ptr<MediaControlChannel> ZKChromecastDataTransmitter::loadedMediaChannel() const {
    const auto channel = mediaControlChannel();
    const auto& status = channel ? channel->mediaStatus() : std::nullopt;
    // A session that went idle has ended: what is sent to it is refused.
    if (status && status->mediaSessionID != 0 && status->mediaSessionID != m_stoppedMediaSessionID &&
        status->playerState != plat::cast::MediaPlayerState::Idle) {
        return channel;
    }
    return nullptr;
}

std::optional<ZKMediaPlayState> ZKChromecastDataTransmitter::mediaPlayState() const {
    if (!loadedMediaChannel()) {
        return ZKMediaPlayState::Idle;
    }
    // Only a paused session is told apart; any other state that is not idle counts as Playing.
    return mediaControlChannel()->mediaStatus()->playerState == plat::cast::MediaPlayerState::Paused
               ? ZKMediaPlayState::Paused
               : ZKMediaPlayState::Playing;
}

void ZKChromecastDataTransmitter::mediaControlChannelDidUpdateStatus(MediaControlChannel& channel) {
    if (mediaControlChannel().get() != &channel) {
        return;
    }
    const auto state = mediaPlayState();
    // The exchange stores the new state and compares it with the one before, so a status update
    // that changes something else posts nothing. Playing, Playing, Paused after an idle state
    // posts twice.
    if (state != std::exchange(m_reportedMediaPlayState, state)) {
        plat::NotificationCenter::defaultCenter().post(kZKDataTransmitterMediaPlayStateDidChangeNotification, this);
    }
}

// Without a loaded session nothing is sent. Noting the session number makes loadedMediaChannel()
// refuse it from now on, so a second stop does nothing, and ending the timer keeps a later tick
// from running the end block.
void ZKChromecastDataTransmitter::stopPlayingMedia() {
    if (auto channel = loadedMediaChannel()) {
        channel->stop();
        m_stoppedMediaSessionID = channel->mediaStatus()->mediaSessionID;
        stopPositionTimer();
        m_mediaShare->setServedFile(std::nullopt);
    }
}

// Sent only to a loaded session. The block passed in is not called, here or in
// resumePlayingMedia().
void ZKChromecastDataTransmitter::pausePlayingMedia(ZKTransmitterBlock) {
    if (auto channel = loadedMediaChannel()) {
        channel->pause();
    }
}

void ZKChromecastDataTransmitter::resumePlayingMedia(ZKTransmitterBlock) {
    if (auto channel = loadedMediaChannel()) {
        channel->play();
    }
}

// The position is passed on as given, without a check against the duration. A paused session is
// asked to stay paused and a playing one to keep playing.
void ZKChromecastDataTransmitter::seekToTime(double seconds) {
    if (auto channel = loadedMediaChannel()) {
        channel->seekToTimeInterval(seconds, plat::cast::MediaResumeState::Unchanged);
    }
}

// Changes the volume of the stream when media is loaded, otherwise that of the device. With
// neither a session nor a connected manager the level stays as it was and the block is not called.
void ZKChromecastDataTransmitter::setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) {
    const auto channel = loadedMediaChannel();
    const auto manager = deviceManager();
    if (!channel && !(manager && manager->isConnected())) {
        return;
    }
    float level = 0.0f;
    onQueue([&] {
        // One step is a tenth of the range, held between 0 and 1: 0.95 goes up to 1.0, not 1.05,
        // and 0.05 goes down to 0. The result is stored at once, so quick repeated steps add up
        // without waiting for the device to report.
        level = float(double(m_currentVolumeLevel) + (up ? 0.1 : -0.1));
        level = std::clamp(level, 0.0f, 1.0f);
        m_currentVolumeLevel = level;
    });
    if (channel) {
        channel->setStreamVolume(level);
    } else {
        // The manager cannot be null here: without a channel, the check at the top has already
        // required a connected one.
        manager->setVolume(level);
    }
    if (notifyBlock) {
        notifyBlock(level);
    }
}

// Reports the length, starts the position ticks and then reports success. The length is cut to
// whole seconds, so 12.9 is reported as 12, and a missing status gives 0.
void ZKChromecastDataTransmitter::mediaControlChannelDidCompleteLoad(MediaControlChannel& channel, int64_t) {
    if (mediaControlChannel().get() != &channel) {
        return;
    }
    const double duration = channel.mediaStatus() ? channel.mediaStatus()->mediaInformation.streamDuration : 0.0;
    if (auto totalTime = copyBlock(m_totalTimeBlock)) {
        totalTime(int64_t(duration));
    }
    // At most one position timer runs.
    stopPositionTimer();
    m_updateStreamTimer =
        plat::Timer::scheduledTimer(kPositionInterval, true, [weak = std::weak_ptr(self())](plat::Timer&) {
            if (auto transmitter = weak.lock()) {
                transmitter->positionTick();
            }
        });
    const auto url = copyBlock(m_mediaURL);
    if (url) {
        runOnce(m_mediaStreamingSuccessBlock, *url);
    }
}

// Reports the position and watches for the end of the media. With the channel gone there is
// nothing left to measure, so the timer ends without running the end block.
void ZKChromecastDataTransmitter::positionTick() {
    const auto channel = mediaControlChannel();
    if (!channel) {
        stopPositionTimer();
        return;
    }
    const double position = channel->approximateStreamPosition();
    const double duration = channel->mediaStatus() ? channel->mediaStatus()->mediaInformation.streamDuration : 0.0;
    if (auto elapse = copyBlock(m_elapseTimeBlock)) {
        elapse(int64_t(position));
    }
    // A small allowance for the rounding of the two readings.
    if (duration - position <= 1.0 + 1e-9) {
        stopPositionTimer();
        if (const auto url = copyBlock(m_mediaURL)) {
            runOnce(m_mediaStreamingEndBlock, *url);
        }
    }
}

// May be called without a timer and from the timer's own tick: the member is emptied first, and
// the local pointer keeps the timer alive until invalidate() has returned.
void ZKChromecastDataTransmitter::stopPositionTimer() {
    if (auto timer = std::exchange(m_updateStreamTimer, nullptr)) {
        timer->invalidate();
    }
}

void ZKChromecastDataTransmitter::mediaControlChannelDidFailToLoad(MediaControlChannel& channel, const plat::Error&) {
    if (mediaControlChannel().get() == &channel) {
        failMedia();
    }
}

// Reports a failed load with one fixed error, whatever the channel gave as its reason. Without a
// media address there is no play to report on.
void ZKChromecastDataTransmitter::failMedia() {
    const auto url = copyBlock(m_mediaURL);
    if (!url) {
        return;
    }
    plat::Error error{ZKMediaStreamingError::kDomain, ZKMediaStreamingError::kUnsupportedFile,
                      plat::localized("Chromecast failed to play this file."), plat::Value()};
    runOnce(m_mediaStreamingFailureBlock, error, *url);
}

// Cast reports

void ZKChromecastDataTransmitter::deviceManagerDidConnect(DeviceManager& manager) {
    // The caller is not told of success yet: its block waits until an application is connected.
    // The launch has no completion, so it leaves nothing pending that would hold back other
    // requests.
    if (isCurrent(manager)) {
        launchCorrespondingChromecastApplication(nullptr);
    }
}

void ZKChromecastDataTransmitter::deviceManagerDidFailToConnect(DeviceManager& manager, const plat::Error&) {
    if (!isCurrent(manager)) {
        return;
    }
    ZKConnectFailureBlock failure;
    onQueue([&] {
        failure = std::exchange(m_remoteFailureBlock, nullptr);
        m_remoteSuccessBlock = nullptr;
    });
    if (failure) {
        // The device is read before it is cleared, so that the block can be told which one failed
        // while the transmitter already shows none connected.
        const auto device = connectedDevice();
        setConnectedDevice(nullptr);
        failure(transmitterError(kConnectError), device);
    }
    clearPendingOperations();
    deviceDisconnected();
}

// Makes new channels for the connected application, replaces the old ones on the manager and then
// continues what was waiting for it: the launch step, the deferred media load and the connect
// success block, in that order.
void ZKChromecastDataTransmitter::deviceManagerDidConnectToCastApplication(DeviceManager& manager,
                                                                           const ApplicationMetadata& metadata,
                                                                           const std::string&, bool) {
    if (!isCurrent(manager)) {
        return;
    }
    const auto mediaChannel =
        std::make_shared<MediaControlChannel>(std::weak_ptr<plat::cast::MediaControlChannelDelegate>(self()));
    const auto textChannel = std::make_shared<plat::cast::TextChannel>(kNamespace);
    std::shared_ptr<MediaControlChannel> oldMediaChannel;
    std::shared_ptr<plat::cast::TextChannel> oldTextChannel;
    std::function<void()> launch;
    std::optional<bool> deferredLoad;
    ZKConnectSuccessBlock success;
    onQueue([&] {
        oldMediaChannel = std::exchange(m_mediaControlChannel, mediaChannel);
        oldTextChannel = std::exchange(m_textChannel, textChannel);
        m_applicationMetadata = metadata;
        // Taken out before it is run. If it were still stored, the requests made by the launch
        // step or the deferred load would be dropped as coming during a launch.
        launch = std::exchange(m_launchOperation, nullptr);
        deferredLoad = std::exchange(m_deferredMediaLoad, std::nullopt);
        success = std::exchange(m_remoteSuccessBlock, nullptr);
        m_remoteFailureBlock = nullptr;
    });
    if (oldMediaChannel) {
        manager.removeChannel(oldMediaChannel);
    }
    manager.addChannel(mediaChannel);
    mediaChannel->requestStatus();
    if (oldTextChannel) {
        manager.removeChannel(oldTextChannel);
    }
    manager.addChannel(textChannel);
    // A picture receiver started anew while the display is on (its session before ended) is told
    // where the stream is, as the first one was.
    if (const auto server = mjpegServer(); server && metadata.applicationID == m_customizedReceiverAppID) {
        // During a switch the leave step has stopped the old server, so this is normally skipped
        // and the launch step announces the new one. It matters for a server that was started
        // before the receiver connected.
        tellDisplay(*server);
    }
    if (launch) {
        launch();
    }
    if (deferredLoad) {
        // Comes after the launch step. If the picture receiver was the one being launched, this
        // begins a switch to the media receiver; if the media receiver is already running, the
        // load is sent at once.
        launchMediaReceiver(*deferredLoad);
    }
    if (success) {
        success(connectedDevice());
    }
}

// Ends the whole connection, since without an application the device is of no use. Device and
// blocks are taken out first, because the cleanup clears them. The connect and display failure
// blocks are both run if present; the media failure block is used only when neither is.
void ZKChromecastDataTransmitter::deviceManagerDidFailToConnectToApplication(DeviceManager& manager,
                                                                             const plat::Error&) {
    if (!isCurrent(manager)) {
        return;
    }
    ZKConnectFailureBlock remoteFailure;
    onQueue([&] {
        remoteFailure = std::exchange(m_remoteFailureBlock, nullptr);
        m_remoteSuccessBlock = nullptr;
    });
    clearPendingOperations();
    const auto device = connectedDevice();
    const auto failure = takeBlock(m_connectionFailureBlock);
    takeBlock(m_connectionSuccessBlock);
    // Whoever hears of the failure finds the device gone, and the display with it.
    setConnectedDevice(nullptr);
    stopMJPEGServer();
    if (remoteFailure) {
        remoteFailure(transmitterError(kConnectError), device);
    }
    if (failure) {
        failure(transmitterError(kConnectError));
    } else if (!remoteFailure) {
        // Nobody else says it: the media call waiting for the launch does.
        if (const auto url = copyBlock(m_mediaURL)) {
            runOnce(m_mediaStreamingFailureBlock, transmitterError(kConnectError), *url);
        }
    }
    // The session ends here, goodbye included; the device hears nothing more of it.
    deviceDisconnected();
    // By now the manager is no longer current, so its own report of this disconnect is ignored and
    // the cleanup is not run twice.
    manager.disconnect();
}

void ZKChromecastDataTransmitter::deviceManagerDidDisconnectFromApplication(DeviceManager& manager,
                                                                            const std::optional<plat::Error>&) {
    if (!isCurrent(manager)) {
        return;
    }
    // The metadata is cleared whether the leaving was asked for or the application ended by
    // itself, so the next request launches it anew. A leave step exists only during a switch; it
    // runs outside the queue block because it enters the queue itself.
    const auto leave = onQueue([this] {
        m_applicationMetadata.reset();
        return std::exchange(m_leaveOperation, nullptr);
    });
    if (leave) {
        leave();
    }
}

void ZKChromecastDataTransmitter::deviceManagerDidDisconnect(DeviceManager& manager,
                                                             const std::optional<plat::Error>&) {
    plat::logDebug("Received notification that device disconnected");
    if (!isCurrent(manager)) {
        return;
    }
    // Steps waiting for an application on this manager can no longer run, and would block launches
    // on the next connection.
    clearPendingOperations();
    deviceDisconnected();
}

void ZKChromecastDataTransmitter::deviceManagerDidReceiveStatusForApplication(
    DeviceManager& manager, const std::optional<ApplicationMetadata>&) {
    if (!isCurrent(manager)) {
        return;
    }
    // What runs matters only when it is the application this sender is connected to: one that
    // runs from before, or that another sender started, is launched anew when wanted.
    later([this, connected = manager.applicationMetadata()] { m_applicationMetadata = connected; });
}

void ZKChromecastDataTransmitter::deviceManagerVolumeDidChange(DeviceManager& manager, float level, bool) {
    plat::logDebugf("New volume level of %f reported!", double(level));
    if (!isCurrent(manager)) {
        return;
    }
    // The level the device reports replaces the one worked out in setVolumeUp(), so the next step
    // starts from what is really set.
    later([this, level] { m_currentVolumeLevel = level; });
}

// The common end of a connection, whoever caused it. The manager is dropped first, so its further
// reports are ignored. The disconnect block has to run before clearCallbacks(), and the connected
// device is cleared last. The picture server is not stopped here.
void ZKChromecastDataTransmitter::deviceDisconnected() {
    stopPositionTimer();
    {
        // The manager and the channel are let go outside the queue.
        const auto gone = onQueue([this] {
            m_applicationMetadata.reset();
            return std::make_pair(std::exchange(m_mediaControlChannel, nullptr),
                                  std::exchange(m_deviceManager, nullptr));
        });
    }
    m_mediaShare->clear();
    runOnce(m_afterDisconnectBlock);
    clearCallbacks();
    setConnectedDevice(nullptr);
}

// Operations that send nothing

void ZKChromecastDataTransmitter::sendKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKChromecastDataTransmitter::sendVendorKey(int64_t key, ZKTransmitterBlock success,
                                                ZKTransmitterFailureBlock failure) {
    sendKey(key, std::move(success), std::move(failure));
}

void ZKChromecastDataTransmitter::sendJSONRPCMessage(const std::string&, ZKTransmitterBlock success,
                                                     ZKTransmitterFailureBlock failure) {
    sendKey(0, std::move(success), std::move(failure));
}

void ZKChromecastDataTransmitter::sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>&, ZKTransmitterBlock success,
                                                    ZKTransmitterFailureBlock failure) {
    sendKey(0, std::move(success), std::move(failure));
}

void ZKChromecastDataTransmitter::addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener>,
                                                     ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) {
    sendKey(0, std::move(success), std::move(failure));
}

void ZKChromecastDataTransmitter::removeMessageListener(const ZKRemoteHostMessageListener*, ZKTransmitterBlock success,
                                                        ZKTransmitterFailureBlock failure) {
    sendKey(0, std::move(success), std::move(failure));
}

void ZKChromecastDataTransmitter::dispatchMessage(const std::string&, ZKTransmitterBlock success,
                                                  ZKTransmitterFailureBlock failure) {
    sendKey(0, std::move(success), std::move(failure));
}

// The session controller's media path

double ZKChromecastDataTransmitter::streamDuration() const {
    // From here to volumeDown() the calls go to the separate session controller. They do not look
    // at the media channel, the stopped session or the volume level kept by this class.
    return m_chromecastDeviceController->streamDuration();
}

double ZKChromecastDataTransmitter::streamPosition() const {
    return m_chromecastDeviceController->streamPosition();
}

void ZKChromecastDataTransmitter::stopPlayingCurrentMedia() {
    m_chromecastDeviceController->stopCastMedia();
}

void ZKChromecastDataTransmitter::pauseCurrentMedia() {
    m_chromecastDeviceController->pauseMedia();
}

void ZKChromecastDataTransmitter::resumeMedia() {
    m_chromecastDeviceController->playMedia();
}

void ZKChromecastDataTransmitter::volumeUp() {
    m_chromecastDeviceController->changeVolumeIncrease(true);
}

void ZKChromecastDataTransmitter::volumeDown() {
    m_chromecastDeviceController->changeVolumeIncrease(false);
}

// State

bool ZKChromecastDataTransmitter::useOfficalReceiver() const {
    // The getters that use onQueue() return a copy taken there. A returned pointer keeps its
    // object alive even if the member is replaced, but two calls in a row may see two different
    // connections.
    return onQueue([this] { return m_useOfficalReceiver; });
}

float ZKChromecastDataTransmitter::currentVolumeLevel() const {
    return onQueue([this] { return m_currentVolumeLevel; });
}

std::optional<ApplicationMetadata> ZKChromecastDataTransmitter::applicationMetadata() const {
    return onQueue([this] { return m_applicationMetadata; });
}

std::shared_ptr<MediaControlChannel> ZKChromecastDataTransmitter::mediaControlChannel() const {
    return onQueue([this] { return m_mediaControlChannel; });
}

std::shared_ptr<DeviceManager> ZKChromecastDataTransmitter::deviceManager() const {
    return onQueue([this] { return m_deviceManager; });
}

std::shared_ptr<ZKMJpegHttpServer> ZKChromecastDataTransmitter::mjpegServer() const {
    return m_mjpegServer.get();
}

std::shared_ptr<ZKBufferController> ZKChromecastDataTransmitter::bufferController() const {
    return m_bufferController;
}

std::shared_ptr<ChromecastDeviceController> ZKChromecastDataTransmitter::chromecastDeviceController() const {
    return m_chromecastDeviceController;
}

uint16_t ZKChromecastDataTransmitter::mediaServerPort() const {
    // 0 stands for no server, and localMediaContentID() takes it to mean that local files cannot
    // be offered.
    return m_mediaServer ? m_mediaServer->listeningPort() : 0;
}

bool ZKChromecastDataTransmitter::isSwitching() const {
    // True only until the old application has been left. The launch that follows is not counted,
    // although launchApplication() drops requests during a pending launch step as well.
    return onQueue([this] { return m_leaveOperation != nullptr; });
}
