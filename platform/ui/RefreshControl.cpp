/*
 * Holds the refreshing flag and asks for a redraw at both ends; sending value-changed is left to
 * the caller.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<RefreshControl> RefreshControl::create() {
    return ui::create<RefreshControl>();
}

void RefreshControl::beginRefreshing() {
    m_refreshing = true;
    setNeedsDisplay();
}

void RefreshControl::endRefreshing() {
    m_refreshing = false;
    setNeedsDisplay();
}

}  // namespace plat::ui
