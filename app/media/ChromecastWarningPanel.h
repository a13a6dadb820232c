#pragma once
// The panel a screen shows when the Chromecast cannot play a format: the warning text and a
// "More" button that opens the page comparing the receivers. The screen adds and removes it.

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>

namespace plat::ui {
class Button;
class Label;
class View;
}  // namespace plat::ui

struct ChromecastWarningPanel {
    std::shared_ptr<plat::ui::View> view;
    std::shared_ptr<plat::ui::Label> label;
    std::shared_ptr<plat::ui::Button> moreButton;

    // The panel in the frame, its texts set; a tap on More runs the block.
    static ChromecastWarningPanel make(const plat::ui::Rect& frame, std::function<void()> more);
};
