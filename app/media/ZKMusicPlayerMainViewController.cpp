/*
 * Ties the playlist table, the control band and the playback core together. Presses on buttons and
 * rows go to the core, which answers through the delegate methods that set the times, the
 * highlighted row and the play button. Both sides share the last played index path: a tap or the
 * core's highlight writes it, and play reads it. commonInit has to run first, since it makes the
 * core that the appearance and press handlers use without a null check.
 */
#include "app/media/ZKMusicPlayerMainViewController.h"

#include "app/media/DemoOverlayPlacement.h"
#include "app/media/NoReceiverNote.h"
#include "app/media/PlayerTimeString.h"
#include "app/sending/SendToDevice.h"
#include "platform/media/MediaProbe.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

ZKMusicPlayerMainViewController::~ZKMusicPlayerMainViewController() {
    // Null when commonInit never ran, as the core is made there and not in a constructor.
    if (m_mediaPlayerCore) {
        m_mediaPlayerCore->stopPlayingMedia();
    }
}

// Needs an object already owned by a shared_ptr, because shared_from_this throws otherwise; the
// core is given this screen as its delegate.
void ZKMusicPlayerMainViewController::commonInit() {
    m_timeSlider->setMinimumValue(0);
    // A maximum of 0 stands for "no length known": enablePlayerComponents keeps the slider off
    // until totalTime sets another value.
    m_timeSlider->setMaximumValue(0);
    setStartImage(std::nullopt);
    m_mediaPlayerCore =
        ZKMediaPlayerCore::create(std::dynamic_pointer_cast<ZKMusicPlayerMainViewController>(shared_from_this()));
    // A file that only has a song's name never reaches the TV.
    m_mediaPlayerCore->setPlayableFileCheck(plat::media::isPlayableMediaFile);
}

void ZKMusicPlayerMainViewController::viewDidLoad() {
    ZKMusicPlayerBaseViewController::viewDidLoad();
    const auto bounds = view()->bounds();
    m_playlistTableView = makePlaylistTable();
    // The table stops where the band begins: in a view 568 high it gets 568 - 112 = 456, and
    // makeControlBand puts the band at y = 456.
    m_playlistTableView->setFrame(plat::Rect(0, 0, bounds.width(), bounds.height() - kControlBandHeight));
    auto self = std::dynamic_pointer_cast<ZKMusicPlayerMainViewController>(shared_from_this());
    m_playlistTableView->setDataSource(self);
    m_playlistTableView->setDelegate(self);
    makeControlBand();
    getPlaylist();
    navigationItem().setLeftBarButtonItem(logoutItem());
    // The screen holds this item, so a strong capture would form a cycle and the destructor that
    // stops playback would never run.
    m_editItem = plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Edit,
                                                         [weak = std::weak_ptr(self)](plat::ui::BarButtonItem&) {
                                                             if (auto screen = weak.lock()) {
                                                                 screen->performSegueWithIdentifier(kMainToEditSegue);
                                                             }
                                                         });
    navigationItem().setRightBarButtonItem(m_editItem);
}

void ZKMusicPlayerMainViewController::viewWillAppear(bool animated) {
    ZKMusicPlayerBaseViewController::viewWillAppear(animated);
    // The core gets list and index afresh on each appearance, so changes made on the editing
    // screen reach it.
    m_mediaPlayerCore->setPlaylistFileArray(playlistFileArray());
    m_mediaPlayerCore->setSelectedIndex(lastPlayedIndex());
    disablePlayerComponents();
    insetTableUnderBars(*m_playlistTableView);
    m_playlistTableView->reloadData();
    // The list may have shrunk since the row was stored: with 3 files, row 3 is past the end and
    // nothing is selected. The cast keeps the comparison signed, like row.
    if (lastPlayedIndex() && lastPlayedIndex()->row < static_cast<long>(playlistFileArray().size())) {
        m_playlistTableView->selectRowAtIndexPath(lastPlayedIndex(), animated,
                                                  plat::ui::TableViewScrollPosition::Middle);
    }
    // Sent only when stopped, so coming back to the screen during a track doesn't put the picture
    // in its place.
    if (m_mediaPlayerCore->playingStatus() == ZKMediaPlayerCore::kStopped) {
        castStartImage();
    }
}

void ZKMusicPlayerMainViewController::viewWillDisappear(bool animated) {
    // Set before the base's part runs, so that part sees the new value; with no table or no
    // selected row the last played row is cleared.
    setLastPlayedIndex(m_playlistTableView ? m_playlistTableView->indexPathForSelectedRow() : std::nullopt);
    ZKMusicPlayerBaseViewController::viewWillDisappear(animated);
}

void ZKMusicPlayerMainViewController::demoCallback() {
    ZKMusicPlayerBaseViewController::demoCallback();
    // A strip of its own between the list and the band: the list ends above it.
    DemoOverlayPlacement::afterShown(
        std::dynamic_pointer_cast<ZKBaseViewController>(shared_from_this()),
        [](ZKBaseViewController& base, plat::ui::View& overlay) {
            // The cast relies on the callback getting the same screen that is passed in above.
            auto& screen = static_cast<ZKMusicPlayerMainViewController&>(base);
            const double bandTop = screen.m_controlBand->frame().y();
            // The centre is half the overlay's height higher than its bottom edge, which ends up
            // kGap above the band.
            overlay.setCenter({screen.view()->bounds().width() / 2,
                               bandTop - DemoOverlayPlacement::kGap - overlay.bounds().height() / 2});
            auto list = screen.m_playlistTableView->frame();
            // The list now ends kGap above the overlay; the clamp keeps its height from going
            // negative in a very low view.
            list.size.height = std::max(0.0, overlay.frame().y() - DemoOverlayPlacement::kGap - list.y());
            screen.m_playlistTableView->setFrame(list);
        });
}

void ZKMusicPlayerMainViewController::castStartImage() {
    if (const auto& image = startImage()) {
        SendToDevice::sendImage(shared_from_this(), *image);
    }
}

bool ZKMusicPlayerMainViewController::saidNothingPlays() {
    // The label doubles as the flag: makeControlBand creates it only where the note applies, so
    // the answer is settled once the band is built.
    if (!m_noReceiverLabel) {
        return false;
    }
    NoReceiverNote::showAfterPress(view());
    return true;
}

void ZKMusicPlayerMainViewController::playStop() {
    if (saidNothingPlays()) {
        return;
    }
    // With no last played row the core starts the first track.
    m_mediaPlayerCore->playResumePause(lastPlayedIndex().value_or(plat::ui::IndexPath::forRow(0, 0)));
}

void ZKMusicPlayerMainViewController::nextTrack() {
    if (saidNothingPlays()) {
        return;
    }
    m_mediaPlayerCore->playNextTrack();
}

void ZKMusicPlayerMainViewController::previousTrack() {
    if (saidNothingPlays()) {
        return;
    }
    m_mediaPlayerCore->playPreviousTrack();
}

// Volume presses skip the saidNothingPlays check and reach the core on every receiver.
void ZKMusicPlayerMainViewController::volup() {
    m_mediaPlayerCore->setVolumeUp();
}

void ZKMusicPlayerMainViewController::voldown() {
    m_mediaPlayerCore->setVolumeDown();
}

void ZKMusicPlayerMainViewController::repeat() {
    m_mediaPlayerCore->setRepeat();
    // Read back from the core instead of flipped here, so button and core agree after each press.
    m_repeatButton->setSelected(m_mediaPlayerCore->isRepeat());
}

void ZKMusicPlayerMainViewController::sliderTouchDown() {
    m_mediaPlayerCore->setIsSliderBeingTouch(true);
    // A release without a move seeks to where playback is, not to the start.
    m_seekTarget = double(float(m_timeSlider->value()));
}

void ZKMusicPlayerMainViewController::didSliderValueChagned() {
    // Only remembered while the finger moves; the seek itself waits for sliderTouchUp, so one drag
    // makes one seek.
    m_seekTarget = double(float(m_timeSlider->value()));
    // The test keeps a negative value out of the unsigned conversion. The label drops fractions: a
    // target of 75.9 shows as 75 seconds but is sought as 75.9.
    m_elapseTimeLabel->setText(playerTimeStringWithSeconds(m_seekTarget > 0 ? uint64_t(m_seekTarget) : 0));
}

void ZKMusicPlayerMainViewController::sliderTouchUp() {
    m_mediaPlayerCore->setIsSliderBeingTouch(false);
    m_mediaPlayerCore->seekToTime(m_seekTarget);
}

std::string ZKMusicPlayerMainViewController::playerTimeStringWithSeconds(uint64_t seconds) {
    // The leading :: picks the free function; without it the name would find this method and call
    // itself forever.
    return ::playerTimeStringWithSeconds(seconds);
}

void ZKMusicPlayerMainViewController::totalTime(int64_t seconds) {
    m_durationLabel->setText(playerTimeStringWithSeconds(static_cast<uint64_t>(seconds)));
    m_timeSlider->setMinimumValue(0);
    // Slider values are plain seconds: a track of 215 seconds gives 0 to 215, so m_seekTarget
    // needs no scaling.
    m_timeSlider->setMaximumValue(static_cast<float>(seconds));
}

void ZKMusicPlayerMainViewController::elapseTime(int64_t seconds) {
    m_elapseTimeLabel->setText(playerTimeStringWithSeconds(static_cast<uint64_t>(seconds)));
    // Leaves m_seekTarget alone, which is why sliderTouchDown copies the slider's position before
    // a release can seek.
    m_timeSlider->setValue(static_cast<double>(seconds));
}

void ZKMusicPlayerMainViewController::setCurrentPlayingHightlightedAtIndex(const plat::ui::IndexPath& indexPath) {
    // Stored even before the table exists, so the next play press starts from the row the core
    // reported.
    setLastPlayedIndex(indexPath);
    if (m_playlistTableView) {
        m_playlistTableView->selectRowAtIndexPath(indexPath, true, plat::ui::TableViewScrollPosition::Middle);
    }
}

void ZKMusicPlayerMainViewController::setPlayButton(bool playing) {
    // The core exists from commonInit on, the button only once the band is made.
    if (m_playStopButton) {
        m_playStopButton->setSelected(playing);
    }
}

void ZKMusicPlayerMainViewController::enablePlayerComponents() {
    m_seekTarget = 0;
    m_timeSlider->setEnabled(true);
    if (m_playStopButton) {
        m_playStopButton->setEnabled(true);
    }
    // Has the last word on the slider: with a maximum of 0 there is nowhere to seek and it stays
    // off, with 215 it is on.
    m_timeSlider->setEnabled(m_timeSlider->maximumValue() != 0);
}

// The play button is left as it is, so a track can still be started while the slider is off.
void ZKMusicPlayerMainViewController::disablePlayerComponents() {
    m_timeSlider->setEnabled(false);
    m_timeSlider->setValue(0);
    if (m_elapseTimeLabel) {
        m_elapseTimeLabel->setText("00:00:00");
    }
}

void ZKMusicPlayerMainViewController::playlistDidEnd() {
    castStartImage();
}

long ZKMusicPlayerMainViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    return static_cast<long>(playlistFileArray().size());
}

std::shared_ptr<plat::ui::TableViewCell> ZKMusicPlayerMainViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    // at() throws for a row past the end, so the table must be reloaded whenever the list gets
    // shorter.
    return playlistCell(tableView, path, playlistFileArray().at(static_cast<size_t>(path.row)));
}

void ZKMusicPlayerMainViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                       const plat::ui::IndexPath& path) {
    // Must come before playStop, which takes the row to play from the last played index.
    setLastPlayedIndex(path);
    playStop();
}
