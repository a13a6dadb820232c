#pragma once
// Whether a piece of a picture can be read: the frame's most common colour is its background, and
// the element passes when it is drawn (pixels that differ from the background inside the frame)
// and, unless it is disabled (dimmed on purpose), its strongest pixels stand out from the
// background by the contrast ratio asked for. The picture is taken as shown on black. The walks
// over the app's views (tests/support/app/ContrastCheck.h) and over the game's windows
// (tests/support/game3d/WidgetContrast.h) say where the elements are.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct ContrastFinding {
    std::string what;  // "label 'Living'", "bar item 'Cancel'", "text 'A_tt' 'Disconnected'"...
    plat::Rect frame;  // in the picture's points
    bool drawn = false;
    double ratio = 1;         // of the drawn pixels against the background
    uint32_t background = 0;  // 0xRRGGBB, the frame's most common colour
    bool enabled = true;
};

// The element `what` measured inside `frame` (points) of `picture`.
ContrastFinding measureFrame(const std::string& what, const plat::Rect& frame, const plat::Image& picture);

// The findings that are not drawn, or enabled and standing out by less than `minimumRatio`, one
// per line; empty when all can be read.
std::string unreadable(const std::vector<ContrastFinding>& findings, double minimumRatio = 3.0);

// The contrast ratio of two colours given as 0xRRGGBB (1 to 21).
double contrastRatio(uint32_t rgb1, uint32_t rgb2);

// The overlap of two rectangles; empty when they do not overlap.
plat::Rect intersection(const plat::Rect& a, const plat::Rect& b);

}  // namespace support
