/*
 * Manages progress displays as ordinary subviews, with no separate registry: a HUD is found by
 * scanning its view's direct subviews, and hiding it takes it out of that list. Showing creates a
 * hidden HUD, adds it and then reveals it. Mode and custom view can be set in either order, since
 * both setters end in the same placement step.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/core/Assert.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<ProgressHUD> ProgressHUD::create(const std::shared_ptr<View>& view) {
    ZK_ASSERT(view, "ProgressHUD: the view must not be null");
    return ui::create<ProgressHUD>(view->bounds());
}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    // Stays out of sight until show(), even if it is added to a view first.
    setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated) {
    auto hud = create(view);
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) {
        return false;
    }
    hud->hide(animated);
    return true;
}

long ProgressHUD::hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated) {
    auto huds = allHUDsForView(view);
    // hide() changes the view's subviews, so the loop runs over the separate list collected
    // beforehand.
    for (const auto& hud : huds) {
        hud->hide(animated);
    }
    return static_cast<long>(huds.size());
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<View>& view) {
    auto huds = allHUDsForView(view);
    // Subviews run from bottom to top, so the last match is the top HUD.
    return huds.empty() ? nullptr : huds.back();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<View>& view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    if (!view) {
        return huds;
    }
    for (const auto& subview : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview)) {
            huds.push_back(std::move(hud));
        }
    }
    return huds;
}

void ProgressHUD::show(bool /*animated*/) {
    setHidden(false);
}

void ProgressHUD::hide(bool /*animated*/) {
    setHidden(true);
    removeFromSuperview();
}

void ProgressHUD::setLabelText(const std::string& text) {
    requireMainThread("ProgressHUD::setLabelText");
    m_labelText = text;
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    requireMainThread("ProgressHUD::setMode");
    m_mode = mode;
    placeCustomView();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    requireMainThread("ProgressHUD::setCustomView");
    // The old view is detached while it is still known; passing null then leaves the HUD without a
    // custom view.
    if (m_customView) {
        m_customView->removeFromSuperview();
    }
    m_customView = std::move(view);
    placeCustomView();
}

void ProgressHUD::placeCustomView() {
    if (!m_customView) {
        return;
    }
    // The view is detached but still held, so returning to custom-view mode shows it again.
    if (m_mode != ProgressHUDMode::CustomView) {
        m_customView->removeFromSuperview();
        return;
    }
    Rect frame = m_customView->frame();
    Rect b = bounds();
    // Centred at its own size: a view 100 wide in bounds 320 wide starting at 0 gets x = 110. This
    // uses the sizes at the time of the call.
    m_customView->setFrame(Rect(b.x() + (b.width() - frame.width()) / 2, b.y() + (b.height() - frame.height()) / 2,
                                frame.width(), frame.height()));
    addSubview(m_customView);
}

void ProgressHUD::setProgress(float progress) {
    requireMainThread("ProgressHUD::setProgress");
    // Out-of-range values are limited, so 1.2 is stored as 1.
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

}  // namespace plat::ui
