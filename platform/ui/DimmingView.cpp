/*
 * Builds the shade as a view with a translucent black background.
 */
#include "platform/ui/DimmingView.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<DimmingView> DimmingView::create(const Rect& frame) {
    // The prefix is needed: inside the class, plain create names this member.
    return ui::create<DimmingView>(frame);
}

DimmingView::DimmingView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color{0, 0, 0, kDimmedAlpha});
}

}  // namespace plat::ui
