#pragma once
// The spinner above a scroll view's content. Pulling the content down far enough begins
// refreshing and sends value-changed once; endRefreshing makes it ready for the next pull.

#include "platform/ui/Control.h"

#include <string>

namespace plat::ui {

class RefreshControl : public Control {
public:
    static std::shared_ptr<RefreshControl> create();

    using Control::Control;
    std::string className() const override { return "UIRefreshControl"; }

    bool isRefreshing() const { return m_refreshing; }
    void beginRefreshing();
    void endRefreshing();
    const std::string& attributedTitle() const { return m_title; }
    void setAttributedTitle(const std::string& title) { m_title = title; }

private:
    bool m_refreshing = false;
    std::string m_title;
};

}  // namespace plat::ui
