/*
 * Passes the end of a touch to a callback.
 */
#include "platform/ui/PopoverBackground.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<PopoverBackground> PopoverBackground::create(const Rect& frame, std::function<void()> tappedOutside) {
    return ui::create<PopoverBackground>(frame, std::move(tappedOutside));
}

void PopoverBackground::touchesEnded(const Touches&, const Event&) {
    // The copy keeps the callback alive if closing the popover releases this view.
    if (auto tapped = m_tappedOutside) {
        tapped();
    }
}

}  // namespace plat::ui
