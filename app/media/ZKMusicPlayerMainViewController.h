#pragma once
// The music player: the stored playlist over a control band (elapsed time, time slider, total time;
// repeat, previous, play/stop, next, volume down and up), driving a playlist core that plays the
// files on the connected receiver. Its Edit item leads ("mainToEdit") to the editing screen. The
// playlist is loaded on every appearance and stored on every disappearance; releasing the screen
// stops playback on the receiver. Where nothing plays on a TV (the demo and offline receivers) the
// band says so in place of the times, and play, next and previous say it again and start nothing.

#include "app/media/ZKMusicPlayerBaseViewController.h"
#include "app/sending/ZKMediaPlayerCore.h"
#include "app/sending/ZKMediaPlayerCoreDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKMusicPlayerMainViewController : public ZKMusicPlayerBaseViewController,
                                        public plat::ui::TableViewDataSource,
                                        public plat::ui::TableViewDelegate,
                                        public ZKMediaPlayerCoreDelegate {
public:
    inline static const std::string kMainToEditSegue = "mainToEdit";

    ~ZKMusicPlayerMainViewController() override;

    // Replaces the base's: no playlist and no last played row until the screen appears.
    void commonInit() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The demo overlay gets a strip of its own above the band.
    void demoCallback() override;

    const std::shared_ptr<ZKMediaPlayerCore>& mediaPlayerCore() const { return m_mediaPlayerCore; }
    const std::shared_ptr<plat::ui::Button>& playStopButton() const { return m_playStopButton; }
    const std::shared_ptr<plat::ui::Button>& repeatButton() const { return m_repeatButton; }
    const std::shared_ptr<plat::ui::Button>& previousButton() const { return m_previousButton; }
    const std::shared_ptr<plat::ui::Button>& nextButton() const { return m_nextButton; }
    const std::shared_ptr<plat::ui::Button>& volumeDownButton() const { return m_volumeDownButton; }
    const std::shared_ptr<plat::ui::Button>& volumeUpButton() const { return m_volumeUpButton; }
    // The band under the playlist that holds the times, the slider and the buttons.
    const std::shared_ptr<plat::ui::View>& controlBand() const { return m_controlBand; }
    // Performs "mainToEdit".
    const std::shared_ptr<plat::ui::BarButtonItem>& editItem() const { return m_editItem; }
    const std::shared_ptr<plat::ui::Slider>& timeSlider() const { return m_timeSlider; }
    const std::shared_ptr<plat::ui::Label>& elapseTimeLabel() const { return m_elapseTimeLabel; }
    const std::shared_ptr<plat::ui::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<plat::ui::TableView>& playlistTableView() const { return m_playlistTableView; }
    // The band's line in place of the times where nothing plays on a TV; null elsewhere.
    const std::shared_ptr<plat::ui::Label>& noReceiverLabel() const { return m_noReceiverLabel; }

    void playStop();
    void nextTrack();
    void previousTrack();
    void volup();
    void voldown();
    void repeat();
    void sliderTouchDown();
    void sliderTouchUp();
    void didSliderValueChagned();
    // The unwind "editToMain" lands here.
    void returnedToPlaylist() {}

    static std::string playerTimeStringWithSeconds(uint64_t seconds);

    void totalTime(int64_t seconds) override;
    void elapseTime(int64_t seconds) override;
    void setCurrentPlayingHightlightedAtIndex(const plat::ui::IndexPath& indexPath) override;
    void setPlayButton(bool playing) override;
    void enablePlayerComponents() override;
    void disablePlayerComponents() override;
    void playlistDidEnd() override;
    bool respondsToPlaylistDidEnd() const override { return true; }

    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;

private:
    static constexpr double kControlBandHeight = 112;

    void castStartImage();
    // Where nothing plays on a TV, says so for a press of play, next or previous (true), which
    // then does nothing more.
    bool saidNothingPlays();
    // The band's controls, wired to the actions above.
    void makeControlBand();

    std::shared_ptr<ZKMediaPlayerCore> m_mediaPlayerCore;
    std::shared_ptr<plat::ui::Button> m_playStopButton;
    std::shared_ptr<plat::ui::Button> m_repeatButton;
    std::shared_ptr<plat::ui::Button> m_previousButton;
    std::shared_ptr<plat::ui::Button> m_nextButton;
    std::shared_ptr<plat::ui::Button> m_volumeDownButton;
    std::shared_ptr<plat::ui::Button> m_volumeUpButton;
    std::shared_ptr<plat::ui::View> m_controlBand;
    std::shared_ptr<plat::ui::BarButtonItem> m_editItem;
    std::shared_ptr<plat::ui::Slider> m_timeSlider = plat::ui::Slider::create();
    std::shared_ptr<plat::ui::Label> m_elapseTimeLabel;
    std::shared_ptr<plat::ui::Label> m_durationLabel;
    std::shared_ptr<plat::ui::Label> m_noReceiverLabel;
    std::shared_ptr<plat::ui::TableView> m_playlistTableView;
    double m_seekTarget = 0;  // seconds, sought on the slider's release
};
