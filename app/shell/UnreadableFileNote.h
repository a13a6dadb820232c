#pragma once
// What a screen shows in place of a file it cannot read: the file's name and that it cannot be
// shown, in dark text centred on the screen's white. Nothing of such a file goes to the TV.

#include "platform/ui/Label.h"

#include <memory>
#include <string>

namespace UnreadableFileNote {

// The sentence for `fileName`, localised.
std::string text(const std::string& fileName);
// A label with that sentence across the middle of a view of these bounds, for the caller to add.
std::shared_ptr<plat::ui::Label> label(const plat::Rect& bounds, const std::string& fileName);

}  // namespace UnreadableFileNote
