#pragma once
// The media player screen: plays one item (a local file, a cloud file or a web stream) on the
// connected receiver through its transmitter and is its remote control: play and stop, pause and
// resume, seek, volume steps, elapsed and total time. Beside a local video it looks for a subtitle
// file of the same name; a web item's page can be shared on the social network.
//
// The receiver and its transmitter are taken once when the view loads. The transmitter must call
// the play blocks on the main queue; the blocks hold the screen until the transmitter drops them.
// A play's end is taken once: a later end or failure of the same play, or any report of an
// earlier play, changes nothing. When no playing time has come kTimeReportWait after play was
// pressed (a receiver that reports none, or none that answers), the screen says so and gives the
// controls back; with the demo or the offline receiver, which plays nothing, it says that from the
// start in place of the time row, and Play stays Play and says so for a moment. A local file that
// the media library cannot play is said to be "Unsupported or corrupted file" and is not sent. Once
// playing times come, a report missing for kTimeReportGap while the item plays (not paused) shows the
// screen waiting again, with its progress HUD, until the next report. Everything runs on the main thread.

#include "app/media/ZKMediaPlayerViewControllerDelegate.h"
#include "app/shell/ZKBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZKDataTransmitter;
class ZKPrototypeDevice;

namespace plat::ui {
class Button;
class Label;
class Slider;
class Stepper;
}  // namespace plat::ui

class ZKMediaPlayerViewController : public ZKBaseViewController {
public:
    inline static const std::string kNibName = "ZKMediaPlayerViewController";
    inline static const std::string kStartImageName = "Lumora2_startStreaming_TV";
    inline static const std::string kShareTitle = "Lumora MediaShare";
    inline static const std::string kUserInfoPlayerKey = "mediaPlayer";
    static constexpr double kDoneDelayForFile = 0.1;
    static constexpr double kDoneDelayForNetwork = 2.5;
    // Seconds from play to the first elapsed second after which the controls come back without it.
    static constexpr double kTimeReportWait = 10;
    // Seconds without an elapsed report, once they came, after which the screen shows it waits.
    static constexpr double kTimeReportGap = 2;

    // Registers the nib (once) with the screen's outlets and actions.
    static void registerNib();
    // The volume stepper's previous value, shared by every player screen, back to 0.
    static void resetPreviousStepperValueForTesting();

    ~ZKMediaPlayerViewController() override;

    void init() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The demo overlay goes below the lowest control.
    void demoCallback() override;

    // What the creator sets.
    const std::optional<plat::URL>& mediaURL() const { return m_mediaURL; }
    void setMediaURL(std::optional<plat::URL> url) { m_mediaURL = std::move(url); }
    const std::optional<std::string>& displayFileName() const { return m_displayFileName; }
    void setDisplayFileName(std::optional<std::string> name) { m_displayFileName = std::move(name); }
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
    bool isMusicFile() const { return m_isMusicFile; }
    void setIsMusicFile(bool isMusicFile) { m_isMusicFile = isMusicFile; }
    const std::optional<plat::URL>& webVideoURL() const { return m_webVideoURL; }
    void setWebVideoURL(std::optional<plat::URL> url) { m_webVideoURL = std::move(url); }
    const std::optional<std::string>& thumbnail() const { return m_thumbnail; }
    void setThumbnail(std::optional<std::string> thumbnail) { m_thumbnail = std::move(thumbnail); }
    const std::optional<std::string>& httpUserAgentString() const { return m_httpUserAgentString; }
    void setHttpUserAgentString(std::optional<std::string> agent) { m_httpUserAgentString = std::move(agent); }
    const std::optional<std::string>& radioStationID() const { return m_radioStationID; }
    void setRadioStationID(std::optional<std::string> id) { m_radioStationID = std::move(id); }
    std::shared_ptr<ZKMediaPlayerViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKMediaPlayerViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // What the delegate reads after Done.
    const std::optional<float>& videoDuration() const { return m_videoDuration; }
    const std::optional<int64_t>& videoElapseTime() const { return m_videoElapseTime; }
    int videoPlayResult() const { return m_videoPlayResult; }

    // State.
    bool playing() const { return m_playing; }
    bool paused() const { return m_paused; }
    bool isSliderBeingTouch() const { return m_isSliderBeingTouch; }
    bool isBuffering() const { return m_isBuffering; }
    // Also disables the play/stop button while buffering.
    void setIsBuffering(bool buffering);
    double seekTarget() const { return m_seekTarget; }
    std::shared_ptr<ZKPrototypeDevice> device() const { return m_device; }
    std::shared_ptr<ZKDataTransmitter> transmitter() const { return m_transmitter; }

    // Outlets.
    const std::shared_ptr<plat::ui::Label>& filenamePlaceholder() const { return m_filenamePlaceholder; }
    const std::shared_ptr<plat::ui::Label>& fileNameLabel() const { return m_fileNameLabel; }
    std::shared_ptr<plat::ui::Label> noticeLabel() const { return m_noticeLabel.lock(); }
    const std::shared_ptr<plat::ui::Button>& playStopButton() const { return m_playStopButton; }
    const std::shared_ptr<plat::ui::Button>& pauseResumeButton() const { return m_pauseResumeButton; }
    std::shared_ptr<plat::ui::Button> fbShareButton() const { return m_fbShareButton.lock(); }
    const std::shared_ptr<plat::ui::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<plat::ui::Slider>& timeSlider() const { return m_timeSlider; }
    const std::shared_ptr<plat::ui::Label>& elapseTimeLabel() const { return m_elapseTimeLabel; }
    const std::shared_ptr<plat::ui::Stepper>& volumeStepper() const { return m_volumeStepper; }
    // Shown while a play goes on without a playing time from the receiver, and all the time where
    // nothing plays on a TV.
    const std::shared_ptr<plat::ui::Label>& noTimeLabel() const { return m_noTimeLabel; }

    // Actions. A null sender is allowed.
    void playStop(const std::shared_ptr<plat::ui::Button>& sender);
    void pasueResume(const std::shared_ptr<plat::ui::Button>& sender);
    void facebookShare(const std::shared_ptr<plat::ui::Button>& sender);
    void stepperValueChange(const std::shared_ptr<plat::ui::Stepper>& stepper);
    void timeSliderValueChange(const std::shared_ptr<plat::ui::Slider>& slider);
    void sliderTouchDown(const std::shared_ptr<plat::ui::Slider>& slider);
    void sliderTouchUp(const std::shared_ptr<plat::ui::Slider>& slider);
    void dismissModal();

    // The subtitle file beside a local video ("srt", "smi", "ssa", "cdg", first found), or nothing.
    std::optional<plat::URL> findSubtitleFileForMedia(const plat::URL& url) const;
    void enablePlayerComponents();
    void disablePlayerComponents();
    // Called when playback ends with nothing for the user to fix.
    void notifyPlayDidEnd() {}

private:
    std::shared_ptr<ZKMediaPlayerViewController> self();
    void castStartImage();
    // The end and failure blocks' common return to idle.
    void returnToIdle();
    void startPlaying();
    // Hands play `item` to the transmitter.
    void sendToReceiver(uint64_t item);
    // The file of this play is no film or song: said, and nothing is sent.
    void fileIsUnplayable();
    // Whether a report of the play numbered `item` may still change the screen.
    bool isCurrentPlay(uint64_t item) const { return item == m_playItem && !m_playOver; }
    void playDidFail(const std::optional<plat::Error>& error);
    void playDidEnd();
    // The controls take the state the receiver reports of a play it has taken.
    void followReportedPlayState();
    void totalTimeDidChange(int64_t seconds);
    void elapseTimeDidChange(int64_t seconds);
    // No elapsed report followed report `report` of play `item` within kTimeReportGap.
    void timeReportGap(uint64_t item, uint64_t report);
    // No playing time came within kTimeReportWait of play `item`.
    void timeReportDidNotCome(uint64_t item);
    // The line under the controls; always shown where nothing plays.
    void showNoTimeNote(bool shown);
    // Where nothing plays: no time row; the volume and the line saying so take its place.
    void layOutForNoReceiver();
    bool isFileItem() const { return m_mediaURL && m_mediaURL->isFileURL(); }

    std::optional<plat::URL> m_mediaURL;
    std::optional<std::string> m_displayFileName;
    bool m_autoPlay = false;
    bool m_isMusicFile = false;
    std::optional<plat::URL> m_webVideoURL;
    std::optional<std::string> m_thumbnail;
    std::optional<std::string> m_httpUserAgentString;
    std::optional<std::string> m_radioStationID;
    std::weak_ptr<ZKMediaPlayerViewControllerDelegate> m_delegate;

    std::optional<float> m_videoDuration;
    std::optional<int64_t> m_videoElapseTime;
    int m_videoPlayResult = 0;

    bool m_playing = false;
    bool m_paused = false;
    bool m_isSliderBeingTouch = false;
    bool m_isBuffering = false;
    double m_seekTarget = 0;
    uint64_t m_playItem = 0;   // counts the plays started on this screen
    bool m_playOver = true;    // the current play has ended, failed or not started
    bool m_playTaken = false;  // the receiver has taken the current play (its success came)
    bool m_timeReported = false;
    uint64_t m_timeReports = 0;   // elapsed reports of the current play, for the gap watch
    bool m_playsNothing = false;  // the demo or the offline receiver is in use
    std::shared_ptr<ZKPrototypeDevice> m_device;
    std::shared_ptr<ZKDataTransmitter> m_transmitter;

    std::shared_ptr<plat::ui::Label> m_filenamePlaceholder;
    std::shared_ptr<plat::ui::Label> m_fileNameLabel;
    std::weak_ptr<plat::ui::Label> m_noticeLabel;
    std::shared_ptr<plat::ui::Button> m_playStopButton;
    std::shared_ptr<plat::ui::Button> m_pauseResumeButton;
    std::weak_ptr<plat::ui::Button> m_fbShareButton;
    std::shared_ptr<plat::ui::Label> m_durationLabel;
    std::shared_ptr<plat::ui::Slider> m_timeSlider;
    std::shared_ptr<plat::ui::Label> m_elapseTimeLabel;
    std::shared_ptr<plat::ui::Stepper> m_volumeStepper;
    std::shared_ptr<plat::ui::Label> m_noTimeLabel;
};
