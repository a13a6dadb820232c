/*
 * Drives a Cast session: scans for devices, connects, launches the media application, then loads
 * and controls media while keeping toolbar and icon state for the screen. A connection goes in
 * steps, each started by the callback of the one before: connectToDevice, then
 * deviceManagerDidConnect, then deviceManagerDidConnectToCastApplication, which creates the media
 * channel. Media commands do nothing until that channel exists. Player state, position and volume
 * are copies of what the device last reported, and every way of losing the connection ends in
 * deviceDisconnected.
 */
#include "app/sending/ChromecastDeviceController.h"

#include "app/receivers/Zorkon.h"
#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

using ToolbarItem = ChromecastDeviceController::ToolbarItem;

bool isWebURL(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return url.find("://") == scheme.size() && (scheme == "http" || scheme == "https");
}

// Gives nullopt when the file cannot be opened, which fetchThumbnail takes as not cached yet. An
// empty file gives empty data instead.
std::optional<plat::Data> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return plat::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The object must be owned by a shared_ptr, because it hands out weak_from_this and
// shared_from_this when it registers for callbacks.
std::shared_ptr<ChromecastDeviceController> ChromecastDeviceController::create(int features) {
    return std::shared_ptr<ChromecastDeviceController>(new ChromecastDeviceController(features));
}

ChromecastDeviceController::ChromecastDeviceController(int features)
    : m_features(features), m_deviceScanner(plat::cast::DeviceScanner::create()) {
    // The three toolbars share these items. Playing adds Pause and paused adds Play, so the button
    // shows what a tap would do.
    const std::vector<ToolbarItem> common{ToolbarItem::Thumbnail, ToolbarItem::Title, ToolbarItem::FlexibleSpace};
    m_idleStateToolbarButtons = common;
    m_playStateToolbarButtons = common;
    m_playStateToolbarButtons.push_back(ToolbarItem::Pause);
    m_pauseStateToolbarButtons = common;
    m_pauseStateToolbarButtons.push_back(ToolbarItem::Play);
}

ChromecastDeviceController::~ChromecastDeviceController() {
    // Only the scan is stopped here. The listener cannot be removed as in performScan, since
    // shared_from_this throws once the last owner is gone.
    m_deviceScanner->stopScan();
}

void ChromecastDeviceController::performScan(bool start) {
    if (start) {
        // Listening starts before the scan so that a device found at once is not missed; stopping
        // goes the other way round.
        m_deviceScanner->addListener(weak_from_this());
        m_deviceScanner->startScan();
    } else {
        m_deviceScanner->stopScan();
        m_deviceScanner->removeListener(shared_from_this());
    }
}

void ChromecastDeviceController::connectToDevice(const plat::cast::Device& device) {
    m_selectedDevice = device;
    m_deviceManager =
        plat::cast::DeviceManager::create(device, plat::Bundle::main().infoString("CFBundleIdentifier").value_or(""));
    // The delegate is set before connecting, so the outcome cannot arrive without a receiver. The
    // next step is taken in deviceManagerDidConnect.
    m_deviceManager->setDelegate(weak_from_this());
    m_deviceManager->connect();
}

void ChromecastDeviceController::disconnectFromDevice() {
    if (!m_deviceManager) {
        return;
    }
    plat::logDebugf("Disconnecting device:%s", getDeviceName().c_str());
    // The application is left while the connection still exists. The members are not cleared here
    // but in deviceDisconnected, once the manager reports the end.
    m_deviceManager->leaveApplication();
    m_deviceManager->disconnect();
}

bool ChromecastDeviceController::isConnected() const {
    return m_deviceManager && m_deviceManager->isConnected();
}

// Guards every use of the channel's status: after a true result both the channel and its status
// may be dereferenced.
bool ChromecastDeviceController::hasMediaStatus() const {
    return isConnected() && m_mediaControlChannel && m_mediaControlChannel->mediaStatus();
}

bool ChromecastDeviceController::isPlayingMedia() const {
    // States 2 to 4 count as playing, which includes 3, the paused state. The number is the copy
    // made by updateStatsFromDevice.
    return hasMediaStatus() && m_playerState >= 2 && m_playerState <= 4;
}

std::string ChromecastDeviceController::getDeviceName() const {
    return m_selectedDevice ? m_selectedDevice->friendlyName : std::string();
}

// Missing title, subtitle or thumbnail are left out of the metadata. True means the request was
// handed to the channel, not that the media has loaded.
bool ChromecastDeviceController::loadMedia(const std::string& media, const std::optional<std::string>& thumbnailURL,
                                           const std::optional<std::string>& title,
                                           const std::optional<std::string>& subtitle, const std::string& mimeType,
                                           double startTime, bool autoPlay) {
    if (!isConnected() || !m_mediaControlChannel) {
        return false;
    }
    plat::cast::MediaMetadata metadata;
    if (title) {
        metadata.setString(plat::cast::kMetadataKeyTitle, *title);
    }
    if (subtitle) {
        metadata.setString(plat::cast::kMetadataKeySubtitle, *subtitle);
    }
    if (thumbnailURL) {
        metadata.addImage({*thumbnailURL, kThumbnailWidth, kThumbnailHeight});
    }
    plat::cast::MediaInformation information;
    information.contentID = media;
    information.streamType = plat::cast::MediaStreamType::None;
    information.contentType = mimeType;
    information.metadata = std::move(metadata);
    m_mediaControlChannel->loadMedia(information, autoPlay, startTime);
    return true;
}

void ChromecastDeviceController::pauseCastMedia(bool shouldPause) {
    if (!hasMediaStatus()) {
        return;
    }
    shouldPause ? m_mediaControlChannel->pause() : m_mediaControlChannel->play();
}

void ChromecastDeviceController::stopCastMedia() {
    if (!hasMediaStatus()) {
        return;
    }
    plat::logDebug("Telling cast media control channel to stop");
    m_mediaControlChannel->stop();
}

// Despite its name the argument is a fraction from 0 to 1: with a 200 s stream, 0.25 seeks to 50
// s. An unknown or zero duration makes the call do nothing.
void ChromecastDeviceController::setPlaybackPercent(float newPercent) {
    newPercent = std::clamp(newPercent, 0.0f, 1.0f);
    if (m_streamDuration > 0 && isConnected() && m_mediaControlChannel) {
        m_mediaControlChannel->seekToTimeInterval(m_streamDuration * newPercent);
    }
}

void ChromecastDeviceController::changeVolumeIncrease(bool goingUp) {
    // Steps from the level the device last reported and stays within 0 and 1: 0.95 going up gives
    // 1.0. The stored level is not changed here but when deviceManagerVolumeDidChange arrives.
    const float volume = std::clamp(m_deviceVolume + (goingUp ? 0.1f : -0.1f), 0.0f, 1.0f);
    if (m_deviceManager) {
        m_deviceManager->setVolume(volume);
    }
}

// 0 and 1 get the idle buttons, 3 the ones with Play, and any other value the ones with Pause. The
// result refers to a member, so it must not outlive the controller.
const std::vector<ToolbarItem>& ChromecastDeviceController::toolbarButtonsForPlayerState(int playerState) const {
    if (playerState == 0 || playerState == 1) {
        return m_idleStateToolbarButtons;
    }
    return playerState == 3 ? m_pauseStateToolbarButtons : m_playStateToolbarButtons;
}

void ChromecastDeviceController::updateToolbarStateIn(Toolbar& toolbar) {
    // A toolbar that is not on screen is left untouched, its hidden flag included.
    if (!toolbar.viewInWindow) {
        return;
    }
    if (!isPlayingMedia()) {
        toolbar.hidden = true;
        return;
    }
    toolbar.hidden = false;
    toolbar.items = toolbarButtonsForPlayerState(m_playerState);
    // With a fallback built on the spot, this expression yields a temporary in both cases; binding
    // it to a const reference keeps it alive to the end of the method.
    const auto& metadata = m_mediaInformation ? m_mediaInformation->metadata : plat::cast::MediaMetadata();
    m_toolbarTitleLabel = metadata.stringForKey(plat::cast::kMetadataKeyTitle);
    m_toolbarSubTitleLabel = metadata.stringForKey(plat::cast::kMetadataKeySubtitle);
    // This runs on each toolbar update, so an image that is already shown is not fetched again.
    if (!metadata.images().empty() && metadata.images()[0].url != m_toolbarThumbnailURL) {
        fetchThumbnail(metadata.images()[0].url);
    }
}

std::filesystem::path ChromecastDeviceController::thumbnailCacheFile(const std::string& url) {
    // The hash turns any URL into a name of fixed length without slashes, and the same URL leads
    // to the same file.
    return plat::paths::caches() / "thumbnails" / plat::md5Hex(url);
}

// Only web addresses are fetched; the image is kept under a hash of its URL and read from there
// the next time.
void ChromecastDeviceController::fetchThumbnail(const std::string& url) {
    if (!isWebURL(url)) {
        return;
    }
    // A weak pointer, so that a slow download does not keep a discarded controller alive.
    std::weak_ptr<ChromecastDeviceController> weak = weak_from_this();
    // Reading the file and the synchronous request both block, so they run away from the main
    // queue.
    plat::DispatchQueue::global().async([weak, url] {
        const auto file = thumbnailCacheFile(url);
        auto image = readFile(file);
        if (!image) {
            auto result = plat::http::HttpClient::sendSynchronously(plat::http::HttpClientRequest::get(url));
            // A failed request leaves before anything is written, so an error page does not end up
            // in the cache.
            if (!result.ok()) {
                return;
            }
            image = result.response.body;
            // Errors in writing the cache are ignored: the image is still shown, and is downloaded
            // again next time.
            std::error_code ignored;
            std::filesystem::create_directories(file.parent_path(), ignored);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(image->data()), std::streamsize(image->size()));
        }
        // Thumbnail members are set on the main queue, URL and image together, so the URL never
        // names an image that has not arrived.
        plat::DispatchQueue::main().async([weak, url, image = std::move(*image)] {
            if (auto self = weak.lock()) {
                plat::logDebug("Loaded thumbnail image");
                self->m_toolbarThumbnailURL = url;
                self->m_toolbarThumbnailImage = image;
            }
        });
    });
}

void ChromecastDeviceController::updateCastIconButtonStates() {
    // Without devices there is nothing to choose, so the button is hidden and its other fields
    // keep their old values.
    if (m_deviceScanner->devices().empty()) {
        m_chromecastBarButton.hidden = true;
        return;
    }
    m_chromecastBarButton.hidden = false;
    const bool connected = isConnected();
    m_chromecastBarButton.tintedYellow = connected;
    m_chromecastBarButton.imageName = connected ? kCastImageConnected : kCastImageNotConnected;
}

void ChromecastDeviceController::chooseDevice() {
    if (auto listener = delegate()) {
        listener->shouldDisplayModalDeviceController();
    }
}

void ChromecastDeviceController::showMedia() {
    if (auto listener = delegate()) {
        listener->shouldPresentPlaybackController();
    }
}

void ChromecastDeviceController::showError(const plat::Error& error) {
    Zorkon::showError(error);
}

void ChromecastDeviceController::deviceDidComeOnline(const plat::cast::Device& device) {
    plat::logDebugf("device found!! %s", device.friendlyName.c_str());
    updateCastIconButtonStates();
    if (auto listener = delegate()) {
        listener->didDiscoverDeviceOnNetwork();
    }
}

void ChromecastDeviceController::deviceDidGoOffline(const plat::cast::Device& /*device*/) {
    updateCastIconButtonStates();
}

void ChromecastDeviceController::deviceManagerDidConnect(plat::cast::DeviceManager& manager) {
    // Callbacks name their manager. One that does not pass isCurrent is dropped, so that a late
    // event from an earlier connection cannot disturb the present one.
    if (!isCurrent(manager)) {
        return;
    }
    plat::logDebug("connected!!");
    // Being connected is not enough for media: the application must run before a channel can be
    // opened to it.
    manager.launchApplication(plat::Settings::shared().castMediaAppId(), false);
}

void ChromecastDeviceController::deviceManagerDidConnectToCastApplication(
    plat::cast::DeviceManager& manager, const plat::cast::ApplicationMetadata& metadata, const std::string&, bool) {
    if (!isCurrent(manager)) {
        return;
    }
    plat::logDebug("application has launched");
    // The application can be reported as launched more than once, so the earlier channel is taken
    // off first and the manager does not keep two.
    if (m_mediaControlChannel) {
        manager.removeChannel(m_mediaControlChannel);
    }
    m_mediaControlChannel = std::make_shared<plat::cast::MediaControlChannel>(weak_from_this());
    // The channel joins the manager before it asks for the status, since it talks to the device
    // through the manager.
    manager.addChannel(m_mediaControlChannel);
    m_mediaControlChannel->requestStatus();
    m_applicationMetadata = metadata;
    updateCastIconButtonStates();
    // Told last, when channel and icon are ready, so the listener can call loadMedia from within
    // this callback.
    if (auto listener = delegate(); listener && m_selectedDevice) {
        listener->didConnectToDevice(*m_selectedDevice);
    }
}

void ChromecastDeviceController::deviceManagerDidReceiveStatusForApplication(
    plat::cast::DeviceManager& manager, const std::optional<plat::cast::ApplicationMetadata>& metadata) {
    if (isCurrent(manager)) {
        // May be empty, which clears what was stored about the application.
        m_applicationMetadata = metadata;
    }
}

void ChromecastDeviceController::deviceManagerVolumeDidChange(plat::cast::DeviceManager& manager, float level,
                                                              bool muted) {
    if (!isCurrent(manager)) {
        return;
    }
    plat::logDebugf("New volume level of %f reported!", level);
    m_deviceVolume = level;
    m_deviceMuted = muted;
}

void ChromecastDeviceController::deviceManagerDidFailToConnect(plat::cast::DeviceManager& manager,
                                                               const plat::Error& error) {
    if (isCurrent(manager)) {
        connectionFailed(error);
    }
}

void ChromecastDeviceController::deviceManagerDidFailToConnectToApplication(plat::cast::DeviceManager& manager,
                                                                            const plat::Error& error) {
    if (isCurrent(manager)) {
        connectionFailed(error);
    }
}

// Shared end of both kinds of failed attempt. The listener gets didDisconnect here too, even
// though no session was ever reported to it.
void ChromecastDeviceController::connectionFailed(const plat::Error& error) {
    showError(error);
    deviceDisconnected();
    updateCastIconButtonStates();
}

void ChromecastDeviceController::deviceManagerDidDisconnect(plat::cast::DeviceManager& manager,
                                                            const std::optional<plat::Error>& error) {
    if (!isCurrent(manager)) {
        return;
    }
    plat::logDebug("Received notification that device disconnected");
    // An ordinary disconnection brings no error and shows no alert.
    if (error) {
        showError(*error);
    }
    deviceDisconnected();
    // Comes after the reset, so that isConnected is already false and the icon changes to the
    // unconnected image.
    updateCastIconButtonStates();
}

// Releases channel, manager and device before telling the listener, who then finds the controller
// free for a new connection. The manager may be destroyed here, so a callback must not use its
// manager argument afterwards. The copied player state stays, but isPlayingMedia is false without
// a manager.
void ChromecastDeviceController::deviceDisconnected() {
    m_mediaControlChannel.reset();
    m_deviceManager.reset();
    m_selectedDevice.reset();
    if (auto listener = delegate()) {
        listener->didDisconnect();
    }
}

// Copies the channel's status into the members that the toolbar and seeking use. Without a status
// the previous values remain.
void ChromecastDeviceController::updateStatsFromDevice() {
    if (!hasMediaStatus()) {
        return;
    }
    const auto& status = *m_mediaControlChannel->mediaStatus();
    m_streamPosition = m_mediaControlChannel->approximateStreamPosition();
    m_streamDuration = status.mediaInformation.streamDuration;
    m_playerState = static_cast<int>(status.playerState);
    m_mediaInformation = status.mediaInformation;
}

void ChromecastDeviceController::mediaStateChanged(const std::string& line) {
    // The copies are refreshed first, so a listener that updates its toolbar sees the new state.
    // It is told even when there was no status to copy.
    updateStatsFromDevice();
    plat::logDebug(line);
    if (auto listener = delegate()) {
        listener->didReceiveMediaStateChange();
    }
}

void ChromecastDeviceController::mediaControlChannelDidUpdateStatus(plat::cast::MediaControlChannel& channel) {
    // Compared by address, so updates from a replaced channel are ignored; after a disconnection
    // the pointer is null and nothing matches.
    if (&channel == m_mediaControlChannel.get()) {
        mediaStateChanged("Media control channel status changed");
    }
}

void ChromecastDeviceController::mediaControlChannelDidUpdateMetadata(plat::cast::MediaControlChannel& channel) {
    if (&channel == m_mediaControlChannel.get()) {
        mediaStateChanged("Media control channel metadata changed");
    }
}
