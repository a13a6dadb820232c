// The music player's control band: a dark strip under the playlist with the elapsed time, the time
// slider and the total time on its first row, and repeat, previous, play/stop, next, volume down
// and volume up on its second, in light text. Where nothing plays on a TV (the demo and the offline
// receivers) the first row says so instead of showing times that never come.

#include "app/media/ZKMusicPlayerMainViewController.h"

#include "app/media/NoReceiverNote.h"
#include "platform/foundation/Localized.h"

#include <vector>

namespace {

const plat::Color kBandColor{0.13, 0.13, 0.15, 1};
const plat::Color kBandTextColor{0.94, 0.94, 0.94, 1};
const plat::Color kBandSelectedColor{0.45, 0.8, 1, 1};  // repeat on, a track playing
constexpr double kBandMargin = 8;
constexpr double kTimeWidth = 72;
constexpr double kTimeRowHeight = 28;
// The time row ends at 8 + 28 = 36 and the buttons run from 44 to 100, inside the band's height of
// 112. Taller rows need a larger kControlBandHeight, which in turn shortens the playlist table.
constexpr double kButtonRowTop = 44;
constexpr double kButtonHeight = 56;

// Also makes the line shown where nothing plays; the caller then replaces the zero time with the
// note's text.
std::shared_ptr<plat::ui::Label> bandTimeLabel(const plat::Rect& frame, unsigned autoresizing) {
    auto label = plat::ui::Label::create(frame);
    label->setText("00:00:00");
    label->setTextColor(kBandTextColor);
    label->setFont(plat::Font::systemFontOfSize(14));
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setAutoresizingMask(autoresizing);
    return label;
}

std::shared_ptr<plat::ui::Button> bandButton(const std::string& title, const std::string& selectedTitle) {
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setTitle(title, plat::ui::ControlStateNormal);
    button->setTitleColor(kBandTextColor, plat::ui::ControlStateNormal);
    // With an empty selectedTitle no title is set for the selected state, and the colour alone
    // marks it, as for repeat.
    if (!selectedTitle.empty()) {
        button->setTitle(selectedTitle, plat::ui::ControlStateSelected);
    }
    button->setTitleColor(kBandSelectedColor, plat::ui::ControlStateSelected);
    button->setFont(plat::Font::systemFontOfSize(14));
    // A sixth of the band each, whatever its width.
    button->setAutoresizingMask(plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleWidth |
                                plat::ui::AutoresizingFlexibleRightMargin);
    return button;
}

// Runs an action of the screen while it lives.
plat::ui::Control::Action bandAction(const std::shared_ptr<ZKMusicPlayerMainViewController>& screen,
                                     void (ZKMusicPlayerMainViewController::*action)()) {
    // The screen owns the controls that keep this action, so a strong capture would be a cycle.
    // The locked pointer keeps the screen alive until the action returns.
    return [weak = std::weak_ptr(screen), action](plat::ui::Control&) {
        if (auto alive = weak.lock()) {
            ((*alive).*action)();
        }
    };
}

}  // namespace

// Runs after commonInit, because the core's transmitter decides what the first row shows. The
// slider has existed since construction and is only placed here, while the labels and buttons are
// made here, so other methods may meet them as null before this.
void ZKMusicPlayerMainViewController::makeControlBand() {
    using Screen = ZKMusicPlayerMainViewController;
    const auto bounds = view()->bounds();
    const double width = bounds.width();
    m_controlBand =
        plat::ui::View::create(plat::Rect(0, bounds.height() - kControlBandHeight, width, kControlBandHeight));
    m_controlBand->setBackgroundColor(kBandColor);
    // The flexible top margin keeps the band at the bottom edge when the view's height changes.
    m_controlBand->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleTopMargin);
    view()->addSubview(m_controlBand);

    m_elapseTimeLabel = bandTimeLabel(plat::Rect(kBandMargin, kBandMargin, kTimeWidth, kTimeRowHeight),
                                      plat::ui::AutoresizingFlexibleRightMargin);
    m_durationLabel =
        bandTimeLabel(plat::Rect(width - kBandMargin - kTimeWidth, kBandMargin, kTimeWidth, kTimeRowHeight),
                      plat::ui::AutoresizingFlexibleLeftMargin);
    // Margin, label, margin: 8 + 72 + 8 = 88, with the same space kept on the right. In a band 320
    // wide the slider is 320 - 176 = 144 wide and ends at 232, 8 short of the total time at 240.
    const double sliderX = 2 * kBandMargin + kTimeWidth;
    m_timeSlider->setFrame(plat::Rect(sliderX, kBandMargin, width - 2 * sliderX, kTimeRowHeight));
    m_timeSlider->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth);

    m_repeatButton = bandButton(plat::localized("Repeat"), "");
    m_previousButton = bandButton(plat::localized("Prev"), "");
    // The only button with a second title: setPlayButton switches between the two through the
    // selected state.
    m_playStopButton = bandButton(plat::localized("Play"), plat::localized("Pause"));
    m_nextButton = bandButton(plat::localized("Next"), "");
    m_volumeDownButton = bandButton(plat::localized("Vol -"), "");
    m_volumeUpButton = bandButton(plat::localized("Vol +"), "");
    // Previous, play/stop and next sit together in the middle of the row.
    const std::vector<std::shared_ptr<plat::ui::Button>> order = {m_repeatButton, m_previousButton,   m_playStopButton,
                                                                  m_nextButton,   m_volumeDownButton, m_volumeUpButton};
    // A width of 320 gives slots of about 53.3. Each button is inset by 1 on both sides, which
    // leaves a gap of 2 between neighbours.
    const double slot = width / double(order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        order[index]->setFrame(plat::Rect(double(index) * slot + 1, kButtonRowTop, slot - 2, kButtonHeight));
    }

    auto self = std::dynamic_pointer_cast<Screen>(shared_from_this());
    m_repeatButton->addTarget(bandAction(self, &Screen::repeat), plat::ui::ControlEventTouchUpInside);
    m_previousButton->addTarget(bandAction(self, &Screen::previousTrack), plat::ui::ControlEventTouchUpInside);
    m_playStopButton->addTarget(bandAction(self, &Screen::playStop), plat::ui::ControlEventTouchUpInside);
    m_nextButton->addTarget(bandAction(self, &Screen::nextTrack), plat::ui::ControlEventTouchUpInside);
    m_volumeDownButton->addTarget(bandAction(self, &Screen::voldown), plat::ui::ControlEventTouchUpInside);
    m_volumeUpButton->addTarget(bandAction(self, &Screen::volup), plat::ui::ControlEventTouchUpInside);
    // The three slider actions form one gesture: touch down records the position and tells the
    // core, value changes move the target, and release seeks.
    m_timeSlider->addTarget(bandAction(self, &Screen::sliderTouchDown), plat::ui::ControlEventTouchDown);
    m_timeSlider->addTarget(bandAction(self, &Screen::didSliderValueChagned), plat::ui::ControlEventValueChanged);
    // A finger often leaves the slider before lifting. Without the outside event such a drag would
    // never seek and the core would go on believing the slider is held.
    m_timeSlider->addTarget(bandAction(self, &Screen::sliderTouchUp),
                            plat::ui::ControlEventTouchUpInside | plat::ui::ControlEventTouchUpOutside);

    for (const std::shared_ptr<plat::ui::View>& control : std::vector<std::shared_ptr<plat::ui::View>>{
             m_elapseTimeLabel, m_timeSlider, m_durationLabel, m_repeatButton, m_previousButton, m_playStopButton,
             m_nextButton, m_volumeDownButton, m_volumeUpButton}) {
        m_controlBand->addSubview(control);
    }
    // The time controls are hidden, not left out, because totalTime and elapseTime write to them
    // without a null check. The buttons stay visible, so a press can bring up the note.
    if (NoReceiverNote::appliesTo(m_mediaPlayerCore->transmitter())) {
        for (const auto& time : {m_elapseTimeLabel, m_durationLabel}) {
            time->setHidden(true);
        }
        m_timeSlider->setHidden(true);
        // Spans the whole row between the margins, 304 of 320. Being non-null from here on, it
        // makes saidNothingPlays hold back play, next and previous.
        m_noReceiverLabel = bandTimeLabel(plat::Rect(kBandMargin, kBandMargin, width - 2 * kBandMargin, kTimeRowHeight),
                                          plat::ui::AutoresizingFlexibleWidth);
        m_noReceiverLabel->setText(NoReceiverNote::text());
        m_controlBand->addSubview(m_noReceiverLabel);
    }
}
