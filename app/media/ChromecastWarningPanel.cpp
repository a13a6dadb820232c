/*
 * Builds the warning panel in one call, with the text on the left and a fixed-size button centred
 * vertically on the right. The frame's origin places the panel itself; the parts inside are laid
 * out from its width and height.
 */
#include "app/media/ChromecastWarningPanel.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

constexpr double kWarningPanelButtonWidth = 72;
constexpr double kWarningPanelButtonHeight = 36;
constexpr double kWarningPanelMargin = 8;

}  // namespace

ChromecastWarningPanel ChromecastWarningPanel::make(const plat::ui::Rect& frame, std::function<void()> more) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    ChromecastWarningPanel panel;
    panel.view = plat::ui::View::create(frame);
    // Three margins: before the text, between text and button, and after the button. At width 320
    // the text spans 8 to 232 and the button 240 to 312.
    panel.label = plat::ui::Label::create(
        {kWarningPanelMargin, 0, width - kWarningPanelButtonWidth - 3 * kWarningPanelMargin, height});
    panel.label->setNumberOfLines(0);
    panel.label->setText(plat::localized("Chromecast doesn\u2019t support the format, please use Lumora dongle"));
    panel.moreButton = plat::ui::Button::create({width - kWarningPanelButtonWidth - kWarningPanelMargin,
                                                 (height - kWarningPanelButtonHeight) / 2, kWarningPanelButtonWidth,
                                                 kWarningPanelButtonHeight});
    panel.moreButton->setTitle(plat::localized("More"), plat::ui::ControlStateNormal);
    // Called without a test, so the block must not be empty: an empty std::function throws.
    panel.moreButton->addTarget([more = std::move(more)](plat::ui::Control&) { more(); },
                                plat::ui::ControlEventTouchUpInside);
    panel.view->addSubview(panel.label);
    panel.view->addSubview(panel.moreButton);
    return panel;
}
