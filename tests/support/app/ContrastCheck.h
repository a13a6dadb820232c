#pragma once
// Whether what a screen shows can be read: walks a view tree for its labels and buttons (with
// text) and the items of its navigation bars and toolbars, and measures each one's frame in a
// window picture (tests/support/graphics/Contrast.h).

#include "tests/support/graphics/Contrast.h"

namespace plat::ui {
class View;
}

namespace support {

// Every label, titled button and bar item shown under `root` (hidden views, faded views and what lies outside
// clipping views or the picture are left out), measured in `picture` (a snapshot of the window
// holding `root`).
std::vector<ContrastFinding> measureContrast(const plat::ui::View& root, const plat::Image& picture);

// Whether a label with exactly `text` is shown under `root`, drawn and standing out by 3 or more.
bool showsReadableLabel(const plat::ui::View& root, const plat::Image& picture, const std::string& text);

}  // namespace support
