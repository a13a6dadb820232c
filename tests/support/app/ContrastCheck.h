#pragma once
// Whether what a screen shows can be read: walks a view tree for its labels and buttons (with
// text) and the items of its navigation bars and toolbars, and looks at each one's frame in a
// window picture. An element passes when it is drawn (pixels that differ from the background
// inside its frame) and, unless it is disabled (dimmed on purpose), its strongest pixels stand out
// from the background by the contrast ratio asked for. The background is the frame's most common
// colour; the picture is taken as shown on black.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <string>
#include <vector>

namespace plat::ui {
class View;
}

namespace support {

struct ContrastFinding {
    std::string what;  // "label 'Living'", "bar item 'Cancel'", "bar item (Camera)"...
    plat::Rect frame;  // in the picture's points
    bool drawn = false;
    double ratio = 1;  // of the drawn pixels against the background
    bool enabled = true;
};

// Every label, titled button and bar item shown under `root` (hidden views, faded views and what lies outside
// clipping views or the picture are left out), measured in `picture` (a snapshot of the window
// holding `root`).
std::vector<ContrastFinding> measureContrast(const plat::ui::View& root, const plat::Image& picture);

// The findings that are not drawn, or enabled and standing out by less than `minimumRatio`, one
// per line; empty when all can be read.
std::string unreadable(const std::vector<ContrastFinding>& findings, double minimumRatio = 3.0);

// The contrast ratio of two colours given as 0xRRGGBB (1 to 21).
double contrastRatio(uint32_t rgb1, uint32_t rgb2);

}  // namespace support
