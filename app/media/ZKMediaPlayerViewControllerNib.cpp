// The player screen's layout: a title row, the notice, the transport row, the time row with the
// slider, the volume stepper and the line that says no playing time came, laid out for a form
// sheet.

#include "app/media/ZKMediaPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"

#include <vector>

namespace {

// The content column is 540 - 2 * 20 = 500 points wide and starts at x = 20; the rows below are
// placed by hand inside it, so a change of these values moves them and must keep them from
// overlapping.
constexpr double kPlayerNibWidth = 540;
constexpr double kPlayerNibHeight = 620;
constexpr double kPlayerNibMargin = 20;

// The two images belong to the normal and the selected state, so the screen changes the picture by
// setting the button's selected flag. An empty `selected` sets no image for that state, as for the
// share button.
std::shared_ptr<plat::ui::Button> playerNibButton(const plat::ui::Rect& frame, const std::string& normal,
                                                  const std::string& selected) {
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(plat::ui::imageNamed(normal), plat::ui::ControlStateNormal);
    if (!selected.empty()) {
        button->setImage(plat::ui::imageNamed(selected), plat::ui::ControlStateSelected);
    }
    return button;
}

// Runs an action of the screen while it lives.
template <typename Sender, typename Action>
plat::ui::Control::Action playerNibAction(const std::shared_ptr<ZKMediaPlayerViewController>& screen,
                                          const std::shared_ptr<Sender>& sender, Action action) {
    // The screen owns the control and the control keeps this block, so a strong pointer to either
    // would form a cycle and neither would be freed. The locked `alive` keeps the screen through
    // the call; `source` may be null, which the actions allow.
    return [weak = std::weak_ptr(screen), control = std::weak_ptr(sender), action](plat::ui::Control&) {
        auto alive = weak.lock();
        auto source = control.lock();
        if (alive) {
            ((*alive).*action)(source);
        }
    };
}

}  // namespace

void ZKMediaPlayerViewController::registerNib() {
    if (plat::ui::Nib::isRegistered(kNibName)) {
        return;
    }
    // The block runs when the nib is loaded, not here. The cast from void* checks nothing, so the
    // owner must be a ZKMediaPlayerViewController.
    plat::ui::Nib::registerNib(kNibName, [](void* ownerPointer) {
        auto* owner = static_cast<ZKMediaPlayerViewController*>(ownerPointer);
        auto screen = owner->self();
        const double width = kPlayerNibWidth - 2 * kPlayerNibMargin;
        const double x = kPlayerNibMargin;
        auto view = plat::ui::View::create({0, 0, kPlayerNibWidth, kPlayerNibHeight});
        // The sheet's own ground: nothing of the screen under it shows through.
        view->setBackgroundColor(plat::Color::whiteColor());

        owner->m_filenamePlaceholder = plat::ui::Label::create({x, 20, width, 24});
        owner->m_fileNameLabel = plat::ui::Label::create({x, 48, width, 48});
        owner->m_fileNameLabel->setNumberOfLines(2);
        auto notice = plat::ui::Label::create({x, 110, width, 96});
        notice->setNumberOfLines(0);
        // This outlet is weak, as is the one for share, so the local pointer has to keep the label
        // until the view takes it as a subview.
        owner->m_noticeLabel = notice;

        owner->m_playStopButton = playerNibButton({x, 230, 88, 88}, "media_play", "media_stop");
        // The pair is reversed against the play button: normal offers pause, selected offers play
        // for a paused item. It starts at 20 + 108 = 128, which is 20 points after the play
        // button's end at 108.
        owner->m_pauseResumeButton = playerNibButton({x + 108, 230, 88, 88}, "media_pause", "media_play");
        auto share = playerNibButton({kPlayerNibWidth - kPlayerNibMargin - 88, 230, 88, 88}, "media_share", "");
        owner->m_fbShareButton = share;

        // The time row leaves 10 points between its parts: elapsed 20 to 110, slider 120 to 420,
        // duration 430 to 520.
        owner->m_elapseTimeLabel = plat::ui::Label::create({x, 340, 90, 30});
        owner->m_timeSlider = plat::ui::Slider::create({x + 100, 340, width - 200, 30});
        owner->m_durationLabel = plat::ui::Label::create({kPlayerNibWidth - kPlayerNibMargin - 90, 340, 90, 30});
        owner->m_volumeStepper = plat::ui::Stepper::create({x, 400, 94, 29});
        owner->m_noTimeLabel = plat::ui::Label::create({x, 450, width, 48});
        owner->m_noTimeLabel->setNumberOfLines(0);
        // Starts hidden; the screen shows it when no playing time comes or nothing can play.
        owner->m_noTimeLabel->setHidden(true);

        for (const std::shared_ptr<plat::ui::View>& subview : std::vector<std::shared_ptr<plat::ui::View>>{
                 owner->m_filenamePlaceholder, owner->m_fileNameLabel, notice, owner->m_playStopButton,
                 owner->m_pauseResumeButton, share, owner->m_elapseTimeLabel, owner->m_timeSlider,
                 owner->m_durationLabel, owner->m_volumeStepper, owner->m_noTimeLabel}) {
            view->addSubview(subview);
        }

        const auto& slider = owner->m_timeSlider;
        // Targets are added after the outlets are set, because playerNibAction() takes a weak
        // pointer from the control it is given and would get an empty one before.
        owner->m_playStopButton->addTarget(
            playerNibAction(screen, owner->m_playStopButton, &ZKMediaPlayerViewController::playStop),
            plat::ui::ControlEventTouchUpInside);
        owner->m_pauseResumeButton->addTarget(
            playerNibAction(screen, owner->m_pauseResumeButton, &ZKMediaPlayerViewController::pasueResume),
            plat::ui::ControlEventTouchUpInside);
        share->addTarget(playerNibAction(screen, share, &ZKMediaPlayerViewController::facebookShare),
                         plat::ui::ControlEventTouchUpInside);
        owner->m_volumeStepper->addTarget(
            playerNibAction(screen, owner->m_volumeStepper, &ZKMediaPlayerViewController::stepperValueChange),
            plat::ui::ControlEventValueChanged);
        slider->addTarget(playerNibAction(screen, slider, &ZKMediaPlayerViewController::timeSliderValueChange),
                          plat::ui::ControlEventValueChanged);
        slider->addTarget(playerNibAction(screen, slider, &ZKMediaPlayerViewController::sliderTouchDown),
                          plat::ui::ControlEventTouchDown);
        // Both kinds of release count, as a finger often leaves the narrow slider while dragging.
        // With the inside event alone, such a drag would have its sliderTouchDown() without a
        // sliderTouchUp().
        slider->addTarget(playerNibAction(screen, slider, &ZKMediaPlayerViewController::sliderTouchUp),
                          plat::ui::ControlEventTouchUpInside | plat::ui::ControlEventTouchUpOutside);
        return std::vector<std::shared_ptr<plat::ui::View>>{view};
    });
}
