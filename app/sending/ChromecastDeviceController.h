/*
 * Gathers the listener and delegate roles for the Cast scanner, device manager and media channel
 * in one object, so reports about discovery, connection and playback arrive where the screen's
 * commands do. What they leave behind is read through plain accessors, which return the stored
 * fields as they stand and ask the receiver nothing. The cast button and toolbar are kept as data
 * only; drawing them is left to the screen. The class holds no lock, so a call from another thread
 * would race with the reports.
 */
#pragma once
// Keeps a Cast device scan running, connects to one chosen device, launches the media receiver
// application there and follows its media status, and keeps the state of a cast button and a
// small playback toolbar for a screen to show. Used on the main queue, where the Cast sender
// reports; the thumbnail fetch is its only background work.

#include "app/sending/ChromecastControllerDelegate.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/services/cast/DeviceManager.h"
#include "platform/services/cast/DeviceScanner.h"
#include "platform/services/cast/MediaControlChannel.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The shared_from_this base finds an owner only once a shared_ptr holds the object, so a weak
// reference to the controller cannot be had inside its constructor.
class ChromecastDeviceController : public plat::cast::DeviceScannerListener,
                                   public plat::cast::DeviceManagerDelegate,
                                   public plat::cast::MediaControlChannelDelegate,
                                   public std::enable_shared_from_this<ChromecastDeviceController> {
public:
    // Feature bit: the hardware volume buttons change the receiver's volume.
    static constexpr int kVolumeButtonsFeature = 1;
    static constexpr int kThumbnailWidth = 200;
    static constexpr int kThumbnailHeight = 100;
    static inline const std::string kCastImageNotConnected = "cast_outline_white.png";
    static inline const std::string kCastImageConnected = "cast_solid_custom.png";
    static inline const std::string kThumbnailPlaceholder = "video_thumb_mini.png";

    // A layout is an ordered list of these values and carries no handlers; the screen maps each
    // value to a real item.
    enum class ToolbarItem { Thumbnail, Title, FlexibleSpace, Play, Pause };
    // A fresh button is hidden, untinted and shows the not-connected image.
    struct CastButton {
        bool hidden = true;
        bool tintedYellow = false;
        std::string imageName = kCastImageNotConnected;
    };
    // The toolbar of the screen the controller updates.
    struct Toolbar {
        // The default assumes a visible screen, so one whose view is not shown has to clear this
        // before passing the toolbar in.
        bool viewInWindow = true;  // the screen's view is loaded and shown
        bool hidden = true;
        std::vector<ToolbarItem> items;
    };

    // The only way to get an instance, as the constructor is private. The argument is a bit mask:
    // 0 leaves every feature off, and kVolumeButtonsFeature sets the lowest bit.
    static std::shared_ptr<ChromecastDeviceController> create(int features = 0);
    ~ChromecastDeviceController() override;

    void performScan(bool start);
    void connectToDevice(const plat::cast::Device& device);
    void disconnectFromDevice();
    bool isConnected() const;
    bool isPlayingMedia() const;
    std::string getDeviceName() const;

    // Thumbnail URL, title and subtitle may each be absent, and nullopt is distinct from an empty
    // string; the media and its MIME type have to be given.
    bool loadMedia(const std::string& media, const std::optional<std::string>& thumbnailURL,
                   const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
                   const std::string& mimeType, double startTime, bool autoPlay);
    // The flag names the wanted state and is not a toggle: true asks for a pause, false for
    // playback, which is all that pauseMedia() and playMedia() add.
    void pauseCastMedia(bool shouldPause);
    void pauseMedia() { pauseCastMedia(true); }
    void playMedia() { pauseCastMedia(false); }
    void stopCastMedia();
    void setPlaybackPercent(float newPercent);
    // Callers give only a direction; the size of the step is not theirs to choose.
    void changeVolumeIncrease(bool goingUp);
    void didChangeVolumeUp() { changeVolumeIncrease(true); }
    void didChangeVolumeDown() { changeVolumeIncrease(false); }

    // The controller has no Toolbar member, so the screen owns the toolbar and passes it again for
    // each refresh.
    void updateToolbarStateIn(Toolbar& toolbar);
    void updateCastIconButtonStates();
    void chooseDevice();
    void showMedia();
    void showError(const plat::Error& error);
    // The toolbar layout for a player state: idle for 0 and 1, pause item for 2 and 4, play item
    // for 3.
    const std::vector<ToolbarItem>& toolbarButtonsForPlayerState(int playerState) const;

    int features() const { return m_features; }
    // The accessors that return references expose the members themselves, so what they show
    // changes with the controller. Copy the shared_ptr, not the reference, to hold on to an object
    // across a reconnect.
    const std::shared_ptr<plat::cast::DeviceScanner>& deviceScanner() const { return m_deviceScanner; }
    const std::shared_ptr<plat::cast::DeviceManager>& deviceManager() const { return m_deviceManager; }
    const std::optional<plat::cast::Device>& selectedDevice() const { return m_selectedDevice; }
    const std::shared_ptr<plat::cast::MediaControlChannel>& mediaControlChannel() const {
        return m_mediaControlChannel;
    }
    const std::optional<plat::cast::ApplicationMetadata>& applicationMetadata() const { return m_applicationMetadata; }
    double streamDuration() const { return m_streamDuration; }
    // This is the last stored position; it does not advance by itself between updates.
    double streamPosition() const { return m_streamPosition; }
    int playerState() const { return m_playerState; }
    const std::optional<plat::cast::MediaInformation>& mediaInformation() const { return m_mediaInformation; }
    float deviceVolume() const { return m_deviceVolume; }
    bool deviceMuted() const { return m_deviceMuted; }
    // Null when no delegate was set or it has since been destroyed, so test the result. The
    // returned shared_ptr keeps the delegate alive while the caller uses it.
    std::shared_ptr<ChromecastControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ChromecastControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const CastButton& chromecastBarButton() const { return m_chromecastBarButton; }
    const std::vector<ToolbarItem>& idleStateToolbarButtons() const { return m_idleStateToolbarButtons; }
    const std::vector<ToolbarItem>& playStateToolbarButtons() const { return m_playStateToolbarButtons; }
    const std::vector<ToolbarItem>& pauseStateToolbarButtons() const { return m_pauseStateToolbarButtons; }
    // The thumbnail shown: the placeholder's name until an image was fetched.
    const std::string& toolbarThumbnailImageName() const { return m_toolbarThumbnailImageName; }
    // Empty while there are no fetched bytes to show; toolbarThumbnailImageName() then supplies
    // the picture's name.
    const std::optional<plat::Data>& toolbarThumbnailImage() const { return m_toolbarThumbnailImage; }
    const std::optional<std::string>& toolbarThumbnailURL() const { return m_toolbarThumbnailURL; }
    const std::string& toolbarTitleLabel() const { return m_toolbarTitleLabel; }
    const std::string& toolbarSubTitleLabel() const { return m_toolbarSubTitleLabel; }
    // Where a fetched thumbnail is kept: the caches' "thumbnails" folder, named by the URL's hash.
    static std::filesystem::path thumbnailCacheFile(const std::string& url);

    void deviceDidComeOnline(const plat::cast::Device& device) override;
    void deviceDidGoOffline(const plat::cast::Device& device) override;

    // Each device manager callback names its sender, which is what lets isCurrent() tell the
    // present connection from an earlier one.
    void deviceManagerDidConnect(plat::cast::DeviceManager& manager) override;
    void deviceManagerDidFailToConnect(plat::cast::DeviceManager& manager, const plat::Error& error) override;
    void deviceManagerDidConnectToCastApplication(plat::cast::DeviceManager& manager,
                                                  const plat::cast::ApplicationMetadata& metadata,
                                                  const std::string& sessionID, bool launchedApplication) override;
    void deviceManagerDidFailToConnectToApplication(plat::cast::DeviceManager& manager,
                                                    const plat::Error& error) override;
    // The error is optional, so a disconnect can arrive without one and the value must be tested
    // before use.
    void deviceManagerDidDisconnect(plat::cast::DeviceManager& manager,
                                    const std::optional<plat::Error>& error) override;
    // Metadata may be absent here, unlike in the report of a successful application connection.
    void deviceManagerDidReceiveStatusForApplication(
        plat::cast::DeviceManager& manager, const std::optional<plat::cast::ApplicationMetadata>& metadata) override;
    void deviceManagerVolumeDidChange(plat::cast::DeviceManager& manager, float level, bool muted) override;

    void mediaControlChannelDidUpdateStatus(plat::cast::MediaControlChannel& channel) override;
    void mediaControlChannelDidUpdateMetadata(plat::cast::MediaControlChannel& channel) override;

private:
    explicit ChromecastDeviceController(int features);
    // Whether a report comes from the current connection: one replaced by a later connect is ignored.
    bool isCurrent(const plat::cast::DeviceManager& manager) const { return m_deviceManager.get() == &manager; }
    bool hasMediaStatus() const;
    void connectionFailed(const plat::Error& error);
    void deviceDisconnected();
    void updateStatsFromDevice();
    void mediaStateChanged(const std::string& line);
    void fetchThumbnail(const std::string& url);

    const int m_features;
    std::shared_ptr<plat::cast::DeviceScanner> m_deviceScanner;
    // isCurrent() compares this pointer with the reporting manager's address, so assigning it
    // decides whose reports count. While it is empty, get() is null and no report matches.
    std::shared_ptr<plat::cast::DeviceManager> m_deviceManager;
    std::optional<plat::cast::Device> m_selectedDevice;
    std::shared_ptr<plat::cast::MediaControlChannel> m_mediaControlChannel;
    std::optional<plat::cast::ApplicationMetadata> m_applicationMetadata;
    double m_streamDuration = 0.0;
    double m_streamPosition = 0.0;
    // The starting value 0 falls in the idle group, so the idle layout applies before any status
    // has come in.
    int m_playerState = 0;
    std::optional<plat::cast::MediaInformation> m_mediaInformation;
    // Full volume and not muted are assumed until a value is stored, so a reading of 1.0 does not
    // prove that the receiver reported it.
    float m_deviceVolume = 1.0f;
    bool m_deviceMuted = false;
    // Weak, so a delegate that owns this controller does not form a cycle that would keep both
    // alive.
    std::weak_ptr<ChromecastControllerDelegate> m_delegate;

    CastButton m_chromecastBarButton;
    // toolbarButtonsForPlayerState() returns a reference, so the layouts live here as members and
    // not as temporaries; a Toolbar takes its own copy in items.
    std::vector<ToolbarItem> m_idleStateToolbarButtons;
    std::vector<ToolbarItem> m_playStateToolbarButtons;
    std::vector<ToolbarItem> m_pauseStateToolbarButtons;
    std::string m_toolbarThumbnailImageName = kThumbnailPlaceholder;
    std::optional<plat::Data> m_toolbarThumbnailImage;
    std::optional<std::string> m_toolbarThumbnailURL;
    // Both labels start with filler text, which the accessors return until real text is stored.
    std::string m_toolbarTitleLabel = "This is the title";
    std::string m_toolbarSubTitleLabel = "This is the sub";
};
