#pragma once
// What a view put over a screen hides: the labels and controls shown under a root view (not
// hidden, not inside the cover) whose frames, in the window, meet the cover's.

#include "platform/ui/View.h"

#include <string>
#include <vector>

namespace support {

// One line per covered view: its class name and, for a label, its text.
std::vector<std::string> controlsCoveredBy(const plat::ui::View& root, const plat::ui::View& cover);

}  // namespace support
