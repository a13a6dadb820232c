/*
 * Drives one playlist on one transmitter. The next, previous and current track calls and the
 * automatic advance go through playResumePause(), which toggles the current row or starts another
 * after a delay. A start checks the list and the file, may ask m_playableFileCheck on a background
 * queue, then hands the URL to the transmitter, whose callbacks update m_playingStatus and the
 * screen. A track that ends, or fails in a way that may be skipped, reaches notifyPlayDidEnd(),
 * which decides whether the next row starts. m_selectedIndex is the row asked for,
 * m_currentPlayingIndex the row last started.
 */
#include "app/sending/ZKMediaPlayerCore.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

namespace {

// The same values as kUnsupportedFile and kAbortedByDevice in ZKMediaStreamingError, which
// stopError() uses as error codes. didFail() compares against these, so both sets must change
// together.
enum : long { kMediaNotPlayable = 5, kMediaStreamingAborted = 6 };

std::string lowercased(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

ZKMediaPlayerCore::ZKMediaPlayerCore()
    : m_device(ZKDeviceController::sharedDeviceController()->selectedDevice()),
      m_transmitter(ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice()) {}

ZKMediaPlayerCore::~ZKMediaPlayerCore() = default;

std::shared_ptr<ZKMediaPlayerCore> ZKMediaPlayerCore::create() {
    // The constructor is private, which rules out make_shared. The core must be owned by a
    // shared_ptr, because delayed starts call shared_from_this().
    return std::shared_ptr<ZKMediaPlayerCore>(new ZKMediaPlayerCore());
}

std::shared_ptr<ZKMediaPlayerCore> ZKMediaPlayerCore::create(std::weak_ptr<ZKMediaPlayerCoreDelegate> delegate) {
    auto core = create();
    core->setDelegate(std::move(delegate));
    return core;
}

void ZKMediaPlayerCore::playResumePause(const plat::ui::IndexPath& indexPath) {
    // The selection moves at once, before the track starts, and nextTrack() counts from it. With
    // row 1 playing, two quick calls to playNextTrack() select row 2 and then row 3, and the
    // second replaces the timer of the first, so only row 3 starts.
    m_selectedIndex = indexPath;
    const bool onCurrentTrack = m_currentPlayingIndex && m_currentPlayingIndex->row == indexPath.row;
    // Only the status is flipped here, with no call to the transmitter. startPlayingMedia() reads
    // it when the check has passed and turns kPaused into m_pauseWhenAccepted.
    if (onCurrentTrack && m_fileCheckPending && m_playingStatus != kStopped) {
        // The receiver has not got the song yet: the last tap says how it starts.
        m_playingStatus = m_playingStatus == kPlaying ? kPaused : kPlaying;
    } else if (onCurrentTrack && m_pauseWhenAccepted && m_playingStatus == kPaused) {
        // Handed over to start paused and not yet taken: it starts playing instead.
        m_pauseWhenAccepted = false;
        m_playingStatus = kPlaying;
    } else if (onCurrentTrack) {
        if (m_playingStatus == kPlaying) {
            m_playingStatus = kPaused;
            if (m_transmitter) {
                m_transmitter->pausePlayingMedia(nullptr);
            }
        } else if (m_playingStatus == kPaused) {
            m_playingStatus = kPlaying;
            if (m_transmitter) {
                m_transmitter->resumePlayingMedia(nullptr);
            }
        } else {
            startPlayingMediaAtIndex(indexPath);
        }
    } else {
        if (m_playingStatus != kStopped) {
            stopPlayingMedia();
        }
        startPlayingMediaAtIndex(indexPath, kStartDelay);
    }
    if (auto screen = delegate()) {
        screen->setPlayButton(m_playingStatus == kPlaying);
    }
}

std::optional<plat::ui::IndexPath> ZKMediaPlayerCore::playNextTrack() {
    playResumePause(nextTrack(1));
    return m_currentPlayingIndex;
}

std::optional<plat::ui::IndexPath> ZKMediaPlayerCore::playPreviousTrack() {
    playResumePause(nextTrack(-1));
    return m_currentPlayingIndex;
}

std::optional<plat::ui::IndexPath> ZKMediaPlayerCore::playCurrentTrack() {
    // Offset 0 gives the selected row itself, so this pauses a track that is playing and resumes
    // one that is paused.
    playResumePause(nextTrack(0));
    return m_currentPlayingIndex;
}

// The remainder in C++ keeps the sign of the dividend, so the count is added before the second
// remainder. With 3 files, row 0 and offset -1 give -1, then 2, the last row. For an empty list
// the row is returned unwrapped and startPlayingMediaAtIndex() reports the empty list.
plat::ui::IndexPath ZKMediaPlayerCore::nextTrack(int64_t offset) const {
    const auto count = static_cast<int64_t>(m_playlistFileArray.size());
    const int64_t row = (m_selectedIndex ? m_selectedIndex->row : 0) + offset;
    // A row outside a list that has shrunk since it was chosen wraps like any other.
    const int64_t wrapped = count > 0 ? ((row % count) + count) % count : row;
    return plat::ui::IndexPath::forRow(static_cast<long>(wrapped), 0);
}

void ZKMediaPlayerCore::startPlayingMediaAtIndex(const plat::ui::IndexPath& indexPath, double WithTimerProtected) {
    if (m_playEventTimer && m_playEventTimer->isValid()) {
        m_playEventTimer->invalidate();
    }
    // The core holds the timer and the timer's block holds the core. timerFireStartPlayingMedia()
    // breaks that cycle by letting go of the timer once it has fired.
    auto self = shared_from_this();
    m_playEventTimer = plat::Timer::scheduledTimer(
        WithTimerProtected, false, [self](plat::Timer& timer) { self->timerFireStartPlayingMedia(timer); }, indexPath);
}

void ZKMediaPlayerCore::timerFireStartPlayingMedia(plat::Timer& timer) {
    const auto indexPath = std::any_cast<plat::ui::IndexPath>(timer.userInfo());
    // Compared by identity, so that a timer which is no longer the current one cannot clear its
    // successor. The index was copied out first, because the reset may release the timer.
    if (m_playEventTimer.get() == &timer) {
        m_playEventTimer.reset();  // it held this core; it has fired
    }
    startPlayingMediaAtIndex(indexPath);
}

// The tests run from cheap to specific, and the first that fails gives the one error reported.
// m_currentPlayingIndex changes only after all of them pass, so a skipped row never becomes the
// current one here.
void ZKMediaPlayerCore::startPlayingMediaAtIndex(const plat::ui::IndexPath& indexPath) {
    std::optional<plat::Error> failure;
    std::optional<plat::URL> fileURL;
    if (m_playlistFileArray.empty()) {
        failure = coreError(kPlaylistEmpty);
    } else if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_playlistFileArray.size()) {
        failure = coreError(kFileNotFound);  // a row the list no longer has
    } else {
        const std::string path =
            plat::paths::documents().string() + "/" + m_playlistFileArray[static_cast<size_t>(indexPath.row)];
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // not found.
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) {
            failure = coreError(kFileNotFound);
        } else {
            fileURL = plat::URL::fileURLWithPath(path);
            // The format test asks the device of the transmitter the registry gives now. With no
            // device, shouldAcceptMediaFile() refuses and the track is reported as not supported.
            const auto current = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
            if (!shouldAcceptMediaFile(*fileURL, true, current ? current->connectedDevice() : nullptr)) {
                failure = coreError(kFileNotSupported);
            }
        }
    }
    if (failure) {
        m_isBuffering = false;
        if (auto screen = delegate()) {
            screen->setPlayButton(false);
        }
        notifyPlayDidEnd(failure);
        return;
    }
    m_currentPlayingIndex = m_selectedIndex ? m_selectedIndex : indexPath;
    if (auto screen = delegate()) {
        screen->setCurrentPlayingHightlightedAtIndex(*m_currentPlayingIndex);
    }
    // Set before the file check answers, so a tap in the meantime finds kPlaying and can turn it
    // into kPaused.
    m_playingStatus = kPlaying;
    if (!m_playableFileCheck) {
        startPlayingMedia(*fileURL);
        return;
    }
    if (auto screen = delegate()) {
        screen->setPlayButton(true);
    }
    // Each check carries its own number. If check 4 is running and stopPlayingMedia() raises the
    // counter to 5, the answer for 4 no longer matches and is dropped.
    const uint64_t check = ++m_fileChecks;
    m_fileCheckPending = true;
    // The block holds the core weakly and has its own copy of the check function, so it reads no
    // member off the main thread. The answer goes back to the main queue before any state is
    // touched.
    plat::DispatchQueue::global().async(
        [weak = weak_from_this(), check, playable = m_playableFileCheck, url = *fileURL] {
            const bool ok = playable(url.path());
            plat::DispatchQueue::main().async([weak, check, ok, url] {
                auto core = weak.lock();
                if (!core || core->m_fileChecks != check || core->m_playingStatus == kStopped) {
                    return;
                }
                core->m_fileCheckPending = false;
                if (ok) {
                    core->startPlayingMedia(url);
                } else {
                    core->fileIsUnplayable(url);
                }
            });
        });
}

void ZKMediaPlayerCore::fileIsUnplayable(const plat::URL& fileURL) {
    // Must come before notifyPlayDidEnd(): the advance goes through playResumePause(), which would
    // otherwise stop the transmitter for a track it was never given.
    m_playingStatus = kStopped;
    m_isBuffering = false;
    if (auto screen = delegate()) {
        screen->setPlayButton(false);
    }
    notifyPlayDidEnd(ZKMediaStreamingError::stopError(ZKMediaStreamingError::kUnsupportedFile, fileURL.path(), true));
}

void ZKMediaPlayerCore::startPlayingMedia(const plat::URL& fileURL) {
    // Paused while its file was checked: it starts paused once the receiver has it.
    m_pauseWhenAccepted = m_playingStatus == kPaused;
    if (auto screen = delegate()) {
        screen->setPlayButton(!m_pauseWhenAccepted);
    }
    if (!m_transmitter) {
        return;
    }
    std::weak_ptr<ZKMediaPlayerCore> weak = weak_from_this();
    // Shared by the callback for an ended or failed track and the one for a plain stop. It resets
    // the playing state and returns the core, or null when the core is gone, so the caller can go
    // on with it.
    const auto stopped = [weak] {
        auto core = weak.lock();
        if (core) {
            core->m_playingStatus = kStopped;
            core->m_isBuffering = false;
            core->m_pauseWhenAccepted = false;
            if (auto screen = core->delegate()) {
                screen->disablePlayerComponents();
                screen->setPlayButton(false);
            }
        }
        return core;
    };
    // The callbacks hold the core weakly, so a stream does not keep it alive. Only the second one
    // leads to didFail() and from there to the next track; the last one resets the state and
    // leaves the list where it is.
    m_transmitter->playMediaWithURL(
        fileURL, false, std::nullopt,
        [weak](const plat::URL&) {
            auto core = weak.lock();
            if (!core) {
                return;
            }
            core->m_isBuffering = true;
            // The exchange clears the request as it reads it, so the pause is sent once, and only
            // now that the transmitter has reported the song as taken.
            if (std::exchange(core->m_pauseWhenAccepted, false)) {
                core->m_playingStatus = kPaused;
                core->m_transmitter->pausePlayingMedia(nullptr);
            } else {
                core->m_playingStatus = kPlaying;
            }
        },
        [stopped](const std::optional<plat::Error>& error, const plat::URL&) {
            if (auto core = stopped()) {
                core->didFail(error);
            }
        },
        [weak](int64_t seconds) {
            auto core = weak.lock();
            if (auto screen = core ? core->delegate() : nullptr) {
                screen->totalTime(seconds);
            }
        },
        [weak](int64_t seconds) {
            auto core = weak.lock();
            // While the slider is held, elapsed times are ignored, so they do not move the display
            // under the user's finger.
            if (!core || core->m_isSliderBeingTouch) {
                return;
            }
            auto screen = core->delegate();
            // Buffering counts as over at the first report of 1 second or more while playing. A
            // report of 0 still updates the time but leaves the controls as they are.
            if (seconds >= 1 && core->m_playingStatus == kPlaying) {
                if (screen) {
                    screen->enablePlayerComponents();
                }
                core->m_isBuffering = false;
            }
            if (screen) {
                screen->elapseTime(seconds);
            }
        },
        [stopped](const plat::URL&) { stopped(); });
}

// No error means the track played to its end. In the streaming domain only code 5 moves the list
// on; an abort by the device is shown and stops there, and other codes, such as a cancel by the
// user, end silently.
void ZKMediaPlayerCore::didFail(const std::optional<plat::Error>& error) {
    if (!error) {
        notifyPlayDidEnd(std::nullopt);  // played to its end
        return;
    }
    if (error->domain == kZKMediaStreamingErrorDomain && error->code != kMediaNotPlayable) {
        if (error->code == kMediaStreamingAborted) {
            showError(*error);
        }
        return;
    }
    notifyPlayDidEnd(error);
    if (m_playingStatus == kPlaying) {
        stopPlayingMedia();
    }
}

void ZKMediaPlayerCore::notifyPlayDidEnd(const std::optional<plat::Error>& error) {
    // True when the row after the selected one wraps to the start: with 3 files and row 2
    // selected, 3 % 3 is 0. A list of one file is at its last track too.
    const bool atLastTrack = nextTrack(1).row == 0;
    if (error) {
        showError(*error);
        // After an error the list is never wrapped, and a receiver that is gone is tried no more.
        const bool receiverGone = m_transmitter && !m_transmitter->connectedDevice();
        // The empty list needs its own test: with nothing selected, nextTrack(1) gives row 1
        // there, so atLastTrack is false.
        if (error->code == kPlaylistEmpty || atLastTrack || receiverGone) {
            return;
        }
        playNextTrack();
        return;
    }
    if (!m_isRepeat && atLastTrack) {
        if (auto screen = delegate(); screen && screen->respondsToPlaylistDidEnd()) {
            screen->playlistDidEnd();
        }
        return;
    }
    // With repeat on, the last row wraps to row 0. In a list of one file that is the current row
    // again, which starts without the delay because its status is already kStopped.
    playNextTrack();
}

void ZKMediaPlayerCore::stopPlayingMedia() {
    // Makes the answer of a check still running stale, so a stopped track is not handed to the
    // transmitter later.
    ++m_fileChecks;
    m_fileCheckPending = false;
    m_pauseWhenAccepted = false;
    if (m_transmitter) {
        m_transmitter->stopPlayingMedia();
    }
    if (auto screen = delegate()) {
        screen->disablePlayerComponents();
    }
}

void ZKMediaPlayerCore::seekToTime(double seconds) {
    if (m_transmitter) {
        m_transmitter->seekToTime(seconds);
    }
}

void ZKMediaPlayerCore::setVolumeUp() {
    if (m_transmitter) {
        m_transmitter->setVolumeUp(true, nullptr);
    }
}

void ZKMediaPlayerCore::setVolumeDown() {
    if (m_transmitter) {
        m_transmitter->setVolumeUp(false, nullptr);
    }
}

void ZKMediaPlayerCore::setRepeat() {
    m_isRepeat = !m_isRepeat;
}

bool ZKMediaPlayerCore::shouldAcceptMediaFile(const plat::URL& fileURL, bool isAudio,
                                              const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (!device) {
        return false;
    }
    const auto formats = isAudio ? device->classSupportedAudioFormat() : device->classSupportedVideoFormat();
    const std::string extension = lowercased(fileURL.pathExtension());
    // The extension is lowercased and the list is not, so the device's formats must be in lower
    // case: MP3 is looked up as mp3. A device without a format list accepts nothing.
    return formats && std::find(formats->begin(), formats->end(), extension) != formats->end();
}

void ZKMediaPlayerCore::showError(const plat::Error& error) {
    m_error = error;
    if (auto screen = delegate(); screen && screen->respondsToShowPlayerCoreError()) {
        screen->showPlayerCoreError(error);
        return;
    }
    // One alert at a time: while it is visible, a further error is only kept in m_error, so a run
    // of missing files does not stack alerts.
    if (m_alertView && m_alertView->isVisible()) {
        return;
    }
    m_alertView =
        plat::ui::AlertView::create(plat::localized("Warning"), error.localizedDescription, {}, plat::localized("OK"));
    m_alertView->show();
}

plat::Error ZKMediaPlayerCore::coreError(long code) {
    static const std::map<long, std::string> texts = {{kFileNotFound, "File Not Found"},
                                                      {kFileNotSupported, "File Not Supported"},
                                                      {kPlaylistEmpty, "Playlist is empty"}};
    plat::Error error;
    error.domain = kZKMediaPlayerCoreErrorDomain;
    error.code = code;
    // at() throws for a code without an entry, so a new core error code needs its text in the map
    // above.
    error.localizedDescription = texts.at(code);
    return error;
}
