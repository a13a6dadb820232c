#pragma once
// Plays a playlist of audio files from the app's document folder on the connected receiver: play,
// pause and resume, next and previous with wrap-around, repeat of the whole list. Quick presses
// are debounced: a start on another row waits kStartDelay seconds and only the last one asked for
// within that time runs. Missing and unsupported files are reported and skipped, up to the end of
// the list and never wrapping; an empty list is reported and nothing else happens.
//
// Pause and Play on a track whose file is still being checked, or that was paused then and has not
// reached the receiver, only say how it starts: paused, or playing.
//
// Runs on the main thread and expects the transmitter's callbacks there. The receiver and its
// transmitter are taken from the registry when the core is made. A pending delayed start keeps the
// core alive until it fires.

#include "app/sending/ZKMediaPlayerCoreDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKDataTransmitter;
class ZKPrototypeDevice;

namespace plat {
class Timer;
}
namespace plat::ui {
class AlertView;
}

inline const std::string kZKMediaPlayerCoreErrorDomain = "ZKMediaPlayerCoreErrorDomain";

class ZKMediaPlayerCore : public std::enable_shared_from_this<ZKMediaPlayerCore> {
public:
    enum : int64_t { kStopped = 0, kPlaying = 1, kPaused = 2 };
    enum : long { kFileNotFound = 10001, kFileNotSupported = 10002, kPlaylistEmpty = 10003 };
    static constexpr double kStartDelay = 0.33;

    static std::shared_ptr<ZKMediaPlayerCore> create();
    static std::shared_ptr<ZKMediaPlayerCore> create(std::weak_ptr<ZKMediaPlayerCoreDelegate> delegate);
    ~ZKMediaPlayerCore();

    std::shared_ptr<ZKMediaPlayerCoreDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKMediaPlayerCoreDelegate> delegate) { m_delegate = std::move(delegate); }
    // File names relative to the document folder.
    const std::vector<std::string>& playlistFileArray() const { return m_playlistFileArray; }
    void setPlaylistFileArray(std::vector<std::string> files) { m_playlistFileArray = std::move(files); }
    const std::optional<plat::ui::IndexPath>& selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(std::optional<plat::ui::IndexPath> indexPath) { m_selectedIndex = indexPath; }
    const std::optional<plat::ui::IndexPath>& currentPlayingIndex() const { return m_currentPlayingIndex; }
    void setCurrentPlayingIndex(std::optional<plat::ui::IndexPath> indexPath) { m_currentPlayingIndex = indexPath; }
    int64_t playingStatus() const { return m_playingStatus; }
    void setPlayingStatus(int64_t status) { m_playingStatus = status; }
    bool isRepeat() const { return m_isRepeat; }
    void setIsRepeat(bool repeat) { m_isRepeat = repeat; }
    bool isSliderBeingTouch() const { return m_isSliderBeingTouch; }
    void setIsSliderBeingTouch(bool touched) { m_isSliderBeingTouch = touched; }
    bool isBuffering() const { return m_isBuffering; }
    void setIsBuffering(bool buffering) { m_isBuffering = buffering; }
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
    const std::shared_ptr<plat::Timer>& playEventTimer() const { return m_playEventTimer; }
    const std::shared_ptr<plat::ui::AlertView>& alertView() const { return m_alertView; }
    const std::optional<plat::Error>& error() const { return m_error; }
    // Both fixed when the core is made.
    const std::shared_ptr<ZKPrototypeDevice>& device() const { return m_device; }
    const std::shared_ptr<ZKDataTransmitter>& transmitter() const { return m_transmitter; }

    // The play button and a tap on a row.
    void playResumePause(const plat::ui::IndexPath& indexPath);
    // Each gives currentPlayingIndex right after the call (still the old row while a start waits).
    std::optional<plat::ui::IndexPath> playNextTrack();
    std::optional<plat::ui::IndexPath> playPreviousTrack();
    std::optional<plat::ui::IndexPath> playCurrentTrack();
    // The selected row moved by `offset`, wrapping at both ends.
    plat::ui::IndexPath nextTrack(int64_t offset) const;
    void startPlayingMediaAtIndex(const plat::ui::IndexPath& indexPath, double WithTimerProtected);
    void timerFireStartPlayingMedia(plat::Timer& timer);
    void startPlayingMediaAtIndex(const plat::ui::IndexPath& indexPath);
    void startPlayingMedia(const plat::URL& fileURL);
    void notifyPlayDidEnd(const std::optional<plat::Error>& error);
    void stopPlayingMedia();
    void seekToTime(double seconds);
    void setVolumeUp();
    void setVolumeDown();
    // Flips isRepeat.
    void setRepeat();
    static bool shouldAcceptMediaFile(const plat::URL& fileURL, bool isAudio,
                                      const std::shared_ptr<ZKPrototypeDevice>& device);
    // Whether a file is a song the receiver may be given, asked off the main thread before each
    // track goes out; one that is not is said as unsupported and skipped. None: every file goes.
    using PlayableFileCheck = std::function<bool(const std::filesystem::path&)>;
    void setPlayableFileCheck(PlayableFileCheck check) { m_playableFileCheck = std::move(check); }
    void showError(const plat::Error& error);

private:
    ZKMediaPlayerCore();
    static plat::Error coreError(long code);
    void didFail(const std::optional<plat::Error>& error);
    // The track at `fileURL` did not pass the file check.
    void fileIsUnplayable(const plat::URL& fileURL);

    std::weak_ptr<ZKMediaPlayerCoreDelegate> m_delegate;
    std::vector<std::string> m_playlistFileArray;
    std::optional<plat::ui::IndexPath> m_selectedIndex;
    std::optional<plat::ui::IndexPath> m_currentPlayingIndex;
    int64_t m_playingStatus = kStopped;
    bool m_isRepeat = false;
    bool m_isSliderBeingTouch = false;
    bool m_isBuffering = false;
    bool m_autoPlay = false;
    std::shared_ptr<plat::Timer> m_playEventTimer;
    std::shared_ptr<plat::ui::AlertView> m_alertView;
    std::optional<plat::Error> m_error;
    const std::shared_ptr<ZKPrototypeDevice> m_device;
    const std::shared_ptr<ZKDataTransmitter> m_transmitter;
    PlayableFileCheck m_playableFileCheck;
    uint64_t m_fileChecks = 0;         // counts the checks asked; a stop or a newer start drops an answer
    bool m_fileCheckPending = false;   // the current track's check has not answered
    bool m_pauseWhenAccepted = false;  // paused during its check: paused once the receiver takes it
};
