/*
 * Lists the labels with text and the controls whose window frames meet a cover's frame, by one
 * recursive walk that appends to a shared list, parents before their subviews.
 */
#include "tests/support/app/CoveredControls.h"

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace support {

namespace {

plat::Rect inWindow(const plat::ui::View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
}

void collectCovered(const plat::ui::View& view, const plat::ui::View& cover, const plat::Rect& covered,
                    std::vector<std::string>& found) {
    // Stopping at the cover leaves out its own labels and controls, which would otherwise meet its
    // frame.
    if (&view == &cover || view.isHidden() || view.alpha() <= 0) {
        return;
    }
    const auto* label = dynamic_cast<const plat::ui::Label*>(&view);
    const bool counts = (label && !label->text().empty()) || dynamic_cast<const plat::ui::Control*>(&view);
    const auto frame = inWindow(view);
    if (counts && frame.intersects(covered)) {
        found.push_back(view.className() + (label ? " '" + label->text() + "'" : ""));
    }
    // Subviews are visited even when this view misses the cover, since they may lie outside its
    // frame.
    for (const auto& subview : view.subviews()) {
        collectCovered(*subview, cover, covered, found);
    }
}

}  // namespace

std::vector<std::string> controlsCoveredBy(const plat::ui::View& root, const plat::ui::View& cover) {
    std::vector<std::string> found;
    collectCovered(root, cover, inWindow(cover), found);
    return found;
}

}  // namespace support
