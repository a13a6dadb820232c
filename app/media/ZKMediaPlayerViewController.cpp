/*
 * Plays one media item on the selected receiver and keeps the screen's controls in step with what
 * the transmitter reports. A press goes through playStop and startPlaying, for a file also through
 * a playability probe, to sendToReceiver, whose blocks bring back start, failure, duration,
 * elapsed time and end. Each start takes a new number from m_playItem, and reports and timers
 * carry it so that those of an earlier play are dropped. Elapsed time unlocks the controls; an
 * end, a failure or an idle receiver puts them back to rest through returnToIdle. Reports are
 * moved to the main queue before they touch the screen's fields.
 */
#include "app/media/ZKMediaPlayerViewController.h"

#include "app/media/DemoOverlayPlacement.h"
#include "app/media/MediaPlayerWaitSign.h"
#include "app/media/NoReceiverNote.h"
#include "app/media/PlayerTimeString.h"
#include "app/media/ZKFBShareController.h"
#include "app/receivers/ImageLookup.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "app/shell/ZKNotificationNames.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/media/MediaProbe.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// The volume stepper's last value, across player screens; main thread only.
double g_mediaPlayerPreviousStepperValue = 0.0;

// The order is the precedence: with both clip.srt and clip.smi beside clip.mp4,
// findSubtitleFileForMedia picks clip.srt.
constexpr std::array<const char*, 4> kMediaPlayerSubtitleExtensions = {"srt", "smi", "ssa", "cdg"};

// Runs the block now on the main thread, else on the main queue: the screen-box transmitter reports
// the start, the end and failures from its server's queue.
void mediaPlayerOnMainQueue(std::function<void()> block) {
    // On the main thread the block has finished when this returns; from elsewhere it runs later,
    // so a caller must not count on its effects yet.
    if (plat::RunLoop::isMainThread()) {
        block();
    } else {
        plat::DispatchQueue::main().async(std::move(block));
    }
}

// A reference to the screen whose release, wherever its last copy goes, happens on the main queue:
// the transmitter drops the blocks that hold it on a queue of its own.
std::shared_ptr<ZKMediaPlayerViewController> releasedOnMain(std::shared_ptr<ZKMediaPlayerViewController> screen) {
    // Taken before the move below, which leaves screen null.
    ZKMediaPlayerViewController* raw = screen.get();
    // The returned pointer has its own reference count. Its deleter destroys nothing itself: it
    // moves the held original into a block for the main queue, and the original is released there
    // with the block.
    return {raw, [held = std::move(screen)](ZKMediaPlayerViewController*) mutable {
                mediaPlayerOnMainQueue([last = std::move(held)] {});
            }};
}

}  // namespace

void ZKMediaPlayerViewController::resetPreviousStepperValueForTesting() {
    // The value outlives each screen, so without this a test would compare its first step with the
    // last value of the test before.
    g_mediaPlayerPreviousStepperValue = 0.0;
}

ZKMediaPlayerViewController::~ZKMediaPlayerViewController() {
    if (auto sender = ZKDPFImageSender::currentSessionSender()) {
        sender->setMediaStreamingDelegate({});
    }
}

std::shared_ptr<ZKMediaPlayerViewController> ZKMediaPlayerViewController::self() {
    // Works only while a shared_ptr owns the screen, so neither a constructor nor the destructor
    // may call it.
    return std::static_pointer_cast<ZKMediaPlayerViewController>(shared_from_this());
}

void ZKMediaPlayerViewController::init() {
    ZKBaseViewController::init();
    // Readable before the view loads; the nib's label replaces it.
    m_fileNameLabel = plat::ui::Label::create();
}

void ZKMediaPlayerViewController::loadView() {
    // Must precede the load, which finds the nib by its name.
    registerNib();
    auto views = plat::ui::Nib::loadNibNamed(kNibName, this);
    setView(views.empty() ? nullptr : views.front());
}

void ZKMediaPlayerViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    m_playing = false;
    m_paused = false;
    m_filenamePlaceholder->setText(plat::localized("File Name"));
    if (auto notice = noticeLabel()) {
        notice->setText(plat::localized("You can PAUSE to buffer more if playback is choppy") + "\n" +
                        plat::localized("You can stream subtitle file of the same name as video in the same "
                                        "directory, and use \"LQ\"/\"HQ\" to switch video quality"));
    }
    m_noTimeLabel->setText(
        plat::localized("The receiver reports no playing time. Play/Stop, Pause and the volume work without it."));
    // A range of 0 to 0 stands for "no duration known": enablePlayerComponents leaves the slider
    // off until totalTimeDidChange sets a maximum.
    m_timeSlider->setMinimumValue(0);
    m_timeSlider->setMaximumValue(0);
    if (auto share = fbShareButton()) {
        share->setHidden(plat::DeviceInfo::shared().country() == "CN" || isFileItem());
    }
    auto registry = ZKDeviceController::sharedDeviceController();
    m_device = registry->selectedDevice();
    m_transmitter = registry->dataTransmitterForCurrentDevice();
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    if (m_transmitter) {
        // Listens to this transmitter's notifications only. Observer and block hold the screen
        // weakly, so the registration does not keep it alive, and the state is read on the main
        // queue, whichever queue posted.
        plat::NotificationCenter::defaultCenter().addObserver(
            std::weak_ptr<void>(self()), kZKDataTransmitterMediaPlayStateDidChangeNotification, m_transmitter.get(),
            [weak = std::weak_ptr(self())](const plat::Notification&) {
                mediaPlayerOnMainQueue([weak] {
                    if (auto screen = weak.lock()) {
                        screen->followReportedPlayState();
                    }
                });
            });
    }
    // Decided once, at load. From then on playStop starts nothing and showNoTimeNote keeps the
    // note visible, which is why the note's text is replaced here.
    m_playsNothing = NoReceiverNote::appliesTo(m_transmitter);
    if (m_playsNothing) {
        m_noTimeLabel->setText(NoReceiverNote::text());
        layOutForNoReceiver();
    }
    showNoTimeNote(false);
}

// Gives the time row's place to the volume stepper and the note. With the row at x 20 and midY
// 400, a 94 by 32 stepper goes to (20, 384); the note starts at 20 + 94 + 16 = 130 and, if the
// duration label ends at 355, is 225 wide.
void ZKMediaPlayerViewController::layOutForNoReceiver() {
    for (const std::shared_ptr<plat::ui::View>& time :
         std::initializer_list<std::shared_ptr<plat::ui::View>>{m_elapseTimeLabel, m_timeSlider, m_durationLabel}) {
        time->setHidden(true);
    }
    const auto row = m_elapseTimeLabel->frame();
    auto stepper = m_volumeStepper->frame();
    stepper.origin = {row.x(), row.midY() - stepper.height() / 2};
    m_volumeStepper->setFrame(stepper);
    constexpr double kGap = 16;
    const double noteX = stepper.maxX() + kGap;
    const double noteHeight = m_noTimeLabel->frame().height();
    m_noTimeLabel->setFrame({noteX, row.midY() - noteHeight / 2, m_durationLabel->frame().maxX() - noteX, noteHeight});
}

void ZKMediaPlayerViewController::viewWillAppear(bool animated) {
    ZKBaseViewController::viewWillAppear(animated);
    if (m_displayFileName) {
        m_fileNameLabel->setText(*m_displayFileName);
    } else {
        m_fileNameLabel->setText(m_mediaURL ? m_mediaURL->lastPathComponent() : "");
    }
    // Comes before the automatic start, so the controls are at rest until that play's first
    // reports unlock them.
    disablePlayerComponents();
    if (m_autoPlay) {
        playStop(m_playStopButton);
    }
}

void ZKMediaPlayerViewController::viewDidAppear(bool animated) {
    ZKBaseViewController::viewDidAppear(animated);
    if (auto image = ImageLookup::imageNamed(kStartImageName, "")) {
        SendToDevice::sendImage(self(), *image);
    }
    // Done is put in place only after this wait, whose length depends on whether the item is a
    // file or comes from the network.
    const double delay = isFileItem() ? kDoneDelayForFile : kDoneDelayForNetwork;
    plat::DispatchQueue::main().after(delay, [weak = std::weak_ptr(self())] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // The button's handler holds the screen weakly too: the screen owns its navigation item
        // and so the button, and a strong reference would close a cycle that is never released.
        screen->navigationItem().setLeftBarButtonItem(plat::ui::BarButtonItem::withSystemItem(
            plat::ui::BarButtonSystemItem::Done, [weak](plat::ui::BarButtonItem&) {
                if (auto alive = weak.lock()) {
                    alive->dismissModal();
                }
            }));
    });
}

void ZKMediaPlayerViewController::demoCallback() {
    ZKBaseViewController::demoCallback();
    // Below the lowest control shown, clear of every control and line.
    DemoOverlayPlacement::afterShown(self(), [](ZKBaseViewController& screen, plat::ui::View& overlay) {
        double lowest = 0;
        for (const auto& subview : screen.view()->subviews()) {
            // The overlay itself is skipped, or it would be placed below its own old position;
            // hidden controls leave no gap.
            if (subview.get() != &overlay && !subview->isHidden()) {
                lowest = std::max(lowest, subview->frame().maxY());
            }
        }
        // Half the overlay's height is added because the centre is set. With the lowest control
        // ending at 300 and an overlay 40 high, the centre is at 300 + kGap + 20, so its top edge
        // lies kGap below that control.
        overlay.setCenter(
            {screen.view()->bounds().width() / 2, lowest + DemoOverlayPlacement::kGap + overlay.bounds().height() / 2});
    });
}

// Play/Stop is off while buffering, so whoever sets true relies on a later time report, the
// timeReportDidNotCome timer or returnToIdle to free it.
void ZKMediaPlayerViewController::setIsBuffering(bool buffering) {
    m_isBuffering = buffering;
    if (m_playStopButton) {
        m_playStopButton->setEnabled(!buffering);
    }
}

// Toggles between play and stop. The sender may be null, as from dismissModal; the button's look
// is therefore set from m_playing at the end as well.
void ZKMediaPlayerViewController::playStop(const std::shared_ptr<plat::ui::Button>& sender) {
    if (m_playsNothing) {
        // Nothing would play: the button stays Play and says so.
        NoReceiverNote::showAfterPress(view());
        return;
    }
    m_playing = !m_playing;
    if (m_playing) {
        // Stays up until enablePlayerComponents, a stop or a failure takes it down.
        plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
        if (sender) {
            sender->setSelected(true);
        }
        startPlaying();
    } else {
        if (m_transmitter) {
            m_transmitter->stopPlayingMedia();
        }
        // Ended here at once, whether or not the receiver still answers.
        plat::ui::ProgressHUD::hideAllHUDsForView(view(), false);
        disablePlayerComponents();
        showNoTimeNote(false);
        // A play stopped while paused must not leave the next one marked as paused, since
        // pasueResume only flips this flag.
        m_paused = false;
        m_pauseResumeButton->setSelected(false);
    }
    if (m_playStopButton) {
        m_playStopButton->setSelected(m_playing);
    }
}

void ZKMediaPlayerViewController::startPlaying() {
    // From here on, blocks that carry an older number fail isCurrentPlay. The flags below belong
    // to one play and are cleared with it.
    const uint64_t item = ++m_playItem;
    m_playOver = false;
    m_playTaken = false;
    m_timeReported = false;
    showNoTimeNote(false);
    // Armed before anything is sent, so a receiver that tells no time still gets its controls
    // unlocked after kTimeReportWait.
    plat::DispatchQueue::main().after(kTimeReportWait, [weak = std::weak_ptr(self()), item] {
        if (auto screen = weak.lock()) {
            screen->timeReportDidNotCome(item);
        }
    });
    if (!m_transmitter || !m_mediaURL) {
        return;
    }
    if (!isFileItem()) {
        sendToReceiver(item);
        return;
    }
    // A file goes to the receiver only once the media library can play it.
    plat::DispatchQueue::global().async([weak = std::weak_ptr(self()), item, path = m_mediaURL->path()] {
        const bool playable = plat::media::isPlayableMediaFile(path);
        plat::DispatchQueue::main().async([weak, item, playable] {
            auto screen = weak.lock();
            // Stop pressed meanwhile: nothing goes out.
            if (!screen || !screen->isCurrentPlay(item) || !screen->playing()) {
                return;
            }
            if (playable) {
                screen->sendToReceiver(item);
            } else {
                screen->fileIsUnplayable();
            }
        });
    });
}

// Nothing has gone to the receiver yet, so unlike playDidFail this neither stops the transmitter
// nor casts the start image.
void ZKMediaPlayerViewController::fileIsUnplayable() {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    m_playOver = true;
    m_playing = false;
    disablePlayerComponents();
    m_playStopButton->setSelected(false);
    m_videoPlayResult = int(ZKMediaStreamingError::kUnsupportedFile);
    Zorkon::showError(
        ZKMediaStreamingError::stopError(ZKMediaStreamingError::kUnsupportedFile, m_mediaURL->path(), true));
}

void ZKMediaPlayerViewController::sendToReceiver(uint64_t item) {
    // The blocks keep the screen until the transmitter drops them, so late reports still land.
    auto screen = releasedOnMain(self());
    // Runs a report on the main queue while it belongs to this play.
    auto report = [screen, item](std::function<void(ZKMediaPlayerViewController&)> block) {
        mediaPlayerOnMainQueue([screen, item, block = std::move(block)] {
            // Tested when the block runs, not when the report arrives: a report still waiting in
            // the queue when a new play starts is dropped.
            if (screen->isCurrentPlay(item)) {
                block(*screen);
            }
        });
    };
    // The second argument is true for video and false for music. The blocks after the subtitle
    // file are, in order, start, failure, duration, elapsed time and end.
    m_transmitter->playMediaWithURL(
        *m_mediaURL, !m_isMusicFile, findSubtitleFileForMedia(*m_mediaURL),
        [report](const plat::URL&) {
            report([](ZKMediaPlayerViewController& s) {
                // Until this is set, followReportedPlayState ignores the transmitter's state,
                // which could still describe an earlier item.
                s.m_playTaken = true;
                s.setIsBuffering(true);
                // Catches up with a state that changed before the start was reported and was
                // ignored then.
                s.followReportedPlayState();
            });
        },
        [report](const std::optional<plat::Error>& error, const plat::URL&) {
            report([error](ZKMediaPlayerViewController& s) { s.playDidFail(error); });
        },
        [report](int64_t seconds) {
            report([seconds](ZKMediaPlayerViewController& s) { s.totalTimeDidChange(seconds); });
        },
        [report](int64_t seconds) {
            report([seconds](ZKMediaPlayerViewController& s) { s.elapseTimeDidChange(seconds); });
        },
        [report](const plat::URL&) { report([](ZKMediaPlayerViewController& s) { s.playDidEnd(); }); });
}

// Unlocks the controls for a receiver that plays without telling its time. The slider stays off
// unless a duration has come, and a later time report hides the note again.
void ZKMediaPlayerViewController::timeReportDidNotCome(uint64_t item) {
    if (!isCurrentPlay(item) || !m_playing || m_timeReported) {
        return;
    }
    enablePlayerComponents();
    setIsBuffering(false);
    showNoTimeNote(true);
}

void ZKMediaPlayerViewController::timeReportGap(uint64_t item, uint64_t report) {
    // Each time report raises m_timeReports and starts its own timer, so only the latest one's
    // timer gets past here: after reports 7 and 8, the timer of 7 finds 8 and returns. While
    // paused, silence is expected.
    if (!isCurrentPlay(item) || !m_playing || m_paused || report != m_timeReports) {
        return;
    }
    // The receiver stopped telling its time: it may be gone, and the person sees the wait. Stop
    // and Done stay live under it; Pause has nothing to act on until the time comes back.
    if (!plat::ui::ProgressHUD::HUDForView(view())) {
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
        // Lets touches through to the buttons beneath.
        hud->setUserInteractionEnabled(false);
        auto sign = plat::ui::create<MediaPlayerWaitSign>();
        hud->setCustomView(sign);
        hud->setMode(plat::ui::ProgressHUDMode::CustomView);
        sign->startTurning();
    }
    // The next time report of a second or more enables it again and removes the sign, through
    // enablePlayerComponents.
    m_pauseResumeButton->setEnabled(false);
}

void ZKMediaPlayerViewController::showNoTimeNote(bool shown) {
    // With no receiver to play on, the note stays visible whatever the caller asks.
    m_noTimeLabel->setHidden(!shown && !m_playsNothing);
}

// Sets the slider's range, 0 to 125 for a film of 125 seconds, but does not enable it; the next
// elapsed time report does that.
void ZKMediaPlayerViewController::totalTimeDidChange(int64_t seconds) {
    m_durationLabel->setText(playerTimeStringWithSeconds(uint64_t(seconds)));
    m_timeSlider->setMinimumValue(0);
    m_timeSlider->setMaximumValue(float(seconds));
    m_videoDuration = float(seconds);
}

void ZKMediaPlayerViewController::elapseTimeDidChange(int64_t seconds) {
    // While a finger holds the slider, reports must not pull the knob and the time label away from
    // it.
    if (m_isSliderBeingTouch) {
        return;
    }
    // A report of 0 does not count as playing: the wait sign and the buffering state last until
    // the first full second.
    if (seconds >= 1) {
        m_timeReported = true;
        showNoTimeNote(false);
        enablePlayerComponents();
        setIsBuffering(false);
        // Numbers this report for the watch on gaps; see timeReportGap.
        const uint64_t report = ++m_timeReports;
        plat::DispatchQueue::main().after(kTimeReportGap, [weak = std::weak_ptr(self()), item = m_playItem, report] {
            if (auto screen = weak.lock()) {
                screen->timeReportGap(item, report);
            }
        });
    }
    m_videoElapseTime = seconds;
    m_elapseTimeLabel->setText(playerTimeStringWithSeconds(uint64_t(seconds)));
    m_timeSlider->setValue(double(seconds));
}

void ZKMediaPlayerViewController::followReportedPlayState() {
    const auto state = m_transmitter ? m_transmitter->mediaPlayState() : std::nullopt;
    // A state counts only for a play that the receiver has taken and that has not ended. Without
    // the m_playOver test, the idle state that follows an end would run returnToIdle again.
    if (!state || !m_playing || m_playOver || !m_playTaken) {
        return;
    }
    if (*state == ZKMediaPlayState::Idle) {
        // Stopped or ended on the TV's side.
        returnToIdle();
        return;
    }
    // Only the flag and the button follow; no command goes back, so a pause made on the TV is not
    // echoed to it.
    m_paused = *state == ZKMediaPlayState::Paused;
    m_pauseResumeButton->setSelected(m_paused);
}

// The common way to rest after an end, a failure or an idle report. It sends no stop to the
// transmitter; playDidFail does that first.
void ZKMediaPlayerViewController::returnToIdle() {
    m_playOver = true;
    showNoTimeNote(false);
    m_playing = false;
    m_paused = false;
    castStartImage();
    disablePlayerComponents();
    // Frees Play/Stop when the item ended before its first time report, or it could not be pressed
    // again.
    if (m_isBuffering) {
        setIsBuffering(false);
    }
    m_playStopButton->setSelected(false);
    m_pauseResumeButton->setSelected(false);
}

void ZKMediaPlayerViewController::playDidEnd() {
    returnToIdle();
}

void ZKMediaPlayerViewController::playDidFail(const std::optional<plat::Error>& error) {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    // The end that stopping may report is this failure's own.
    m_playOver = true;
    // Cleared before the stop, so a state change posted during it is ignored by
    // followReportedPlayState.
    m_playing = false;
    if (m_transmitter) {
        m_transmitter->stopPlayingMedia();
    }
    // The controls are at rest before any message is shown or a listener is called.
    returnToIdle();
    // A failure without an error is recorded as result 0 and shows no message.
    if (!error) {
        m_videoPlayResult = 0;
        notifyPlayDidEnd();
        return;
    }
    if (error->domain == kZKMediaStreamingErrorDomain) {
        switch (error->code) {
            case ZKMediaStreamingError::kUnsupportedFile: {
                m_videoPlayResult = int(error->code);
                notifyPlayDidEnd();
                const auto connected = m_transmitter ? m_transmitter->connectedDevice() : nullptr;
                // The cast also gives null for a null device, so without a connected device the
                // error is shown here. For a Chromecast the delegate is told instead, provided it
                // takes that call.
                if (std::dynamic_pointer_cast<ZKChromecastDevice>(connected)) {
                    auto listener = delegate();
                    if (listener && listener->respondsToMediaPlayerWebVideoPlayDidFail()) {
                        listener->mediaPlayerWebVideoPlayDidFail(*this);
                    }
                } else {
                    Zorkon::showError(error);
                }
                return;
            }
            case ZKMediaStreamingError::kAbortedByDevice:
                m_videoPlayResult = int(error->code);
                Zorkon::showError(error);
                return;
            // The person ended it, so there is no message and the result is 0.
            case ZKMediaStreamingError::kUserCanceled:
                m_videoPlayResult = 0;
                return;
            // Other streaming errors leave only their code in m_videoPlayResult, with no message.
            default:
                m_videoPlayResult = int(error->code);
                return;
        }
    }
    // Errors of any domain but the streaming one reach the message below; those of the screen
    // transmitter also report the end of the play.
    if (error->domain == kZKScreenDataTransmitterErrorDomain) {
        notifyPlayDidEnd();
    }
    Zorkon::showError(error);
}

void ZKMediaPlayerViewController::castStartImage() {
    // The screen's own start image comes first, then the one named kStartImageName; with neither,
    // nothing is sent.
    auto image = startImage();
    if (!image) {
        image = ImageLookup::imageNamed(kStartImageName, "");
    }
    if (image) {
        SendToDevice::sendImage(self(), *image);
    }
}

void ZKMediaPlayerViewController::enablePlayerComponents() {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    // Runs with each time report of a second or more. A drag keeps its target all the same,
    // because elapseTimeDidChange returns early while the slider is held.
    m_seekTarget = 0;
    m_volumeStepper->setEnabled(true);
    m_timeSlider->setEnabled(true);
    m_pauseResumeButton->setEnabled(true);
    // A maximum of 0 means that no duration is known, so there is no range to seek in.
    m_timeSlider->setEnabled(m_timeSlider->maximumValue() != 0);
}

// The volume stepper is left alone, and the slider keeps its maximum; only its position and the
// elapsed time go back to 0.
void ZKMediaPlayerViewController::disablePlayerComponents() {
    m_timeSlider->setEnabled(false);
    m_pauseResumeButton->setEnabled(false);
    m_timeSlider->setValue(0);
    m_elapseTimeLabel->setText(playerTimeStringWithSeconds(0));
}

void ZKMediaPlayerViewController::pasueResume(const std::shared_ptr<plat::ui::Button>& sender) {
    // Flipped at once, without waiting for the receiver; followReportedPlayState later sets it to
    // the state the transmitter reports.
    m_paused = !m_paused;
    if (m_transmitter) {
        if (m_paused) {
            m_transmitter->pausePlayingMedia({});
        } else {
            m_transmitter->resumePlayingMedia({});
        }
    }
    if (sender) {
        sender->setSelected(m_paused);
    }
}

void ZKMediaPlayerViewController::sliderTouchDown(const std::shared_ptr<plat::ui::Slider>& slider) {
    // Holds off elapseTimeDidChange until sliderTouchUp.
    m_isSliderBeingTouch = true;
    // A release without a move seeks to where playback is, not to the start.
    if (slider) {
        m_seekTarget = double(float(slider->value()));
    }
}

// Moves only the target and the label during a drag; the one seek is sent on release.
void ZKMediaPlayerViewController::timeSliderValueChange(const std::shared_ptr<plat::ui::Slider>& slider) {
    if (!slider) {
        return;
    }
    m_seekTarget = double(float(slider->value()));
    // A negative value is shown as 0, since converting it to an unsigned number would give a huge
    // time.
    m_elapseTimeLabel->setText(playerTimeStringWithSeconds(uint64_t(m_seekTarget > 0 ? m_seekTarget : 0)));
}

void ZKMediaPlayerViewController::sliderTouchUp(const std::shared_ptr<plat::ui::Slider>&) {
    // Time reports move the slider again from here on, whether or not there is a transmitter to
    // seek with.
    m_isSliderBeingTouch = false;
    if (m_transmitter) {
        m_transmitter->seekToTime(m_seekTarget);
    }
}

void ZKMediaPlayerViewController::stepperValueChange(const std::shared_ptr<plat::ui::Stepper>& stepper) {
    if (!stepper) {
        return;
    }
    const double value = stepper->value();
    if (m_transmitter) {
        // Only the direction is sent, not the value: 3 to 4 turns the volume up, 4 to 3 turns it
        // down.
        m_transmitter->setVolumeUp(value > g_mediaPlayerPreviousStepperValue, {});
    }
    // Remembered even without a transmitter, so the next step is compared with what the stepper
    // last showed.
    g_mediaPlayerPreviousStepperValue = value;
}

void ZKMediaPlayerViewController::facebookShare(const std::shared_ptr<plat::ui::Button>&) {
    auto screen = self();
    // Holds the screen strongly until the share is over, because the notification carries it.
    auto posted = [screen](bool, const std::optional<plat::Error>&) {
        plat::NotificationCenter::defaultCenter().post(kZKMediaPlayerViewControllerDidShareToFacebookNotification,
                                                       screen.get(), {{kUserInfoPlayerKey, std::any(screen)}});
    };
    if (!m_webVideoURL) {
        // Nothing to share: reported as a failed share.
        posted(false, std::nullopt);
        return;
    }
    ZKFBShareController::shareVideoURLviaQOVLA(*m_webVideoURL, m_displayFileName.value_or(kShareTitle), posted);
}

void ZKMediaPlayerViewController::dismissModal() {
    // Playback is stopped before the delegate hears of the end. The null sender is fine, as
    // playStop then updates m_playStopButton alone.
    if (m_playing) {
        playStop(nullptr);
    }
    auto listener = delegate();
    if (listener && listener->respondsToMediaPlayerViewControllerDidEnd()) {
        listener->mediaPlayerViewControllerDidEnd(*this);
    }
}

// Looks beside a local video for a file of the same name: /a/clip.mp4 leads to /a/clip.srt, then
// clip.smi and so on. Network items and music have none.
std::optional<plat::URL> ZKMediaPlayerViewController::findSubtitleFileForMedia(const plat::URL& url) const {
    if (!url.isFileURL() || m_isMusicFile) {
        return std::nullopt;
    }
    for (const char* extension : kMediaPlayerSubtitleExtensions) {
        auto candidate = std::filesystem::path(url.path()).replace_extension(extension);
        std::error_code error;
        // With an error code passed in, these calls do not throw; a path that cannot be examined
        // counts as missing, and a folder of that name is passed over.
        if (std::filesystem::exists(candidate, error) && !std::filesystem::is_directory(candidate, error)) {
            return plat::URL::fileURLWithPath(candidate.string());
        }
    }
    return std::nullopt;
}
