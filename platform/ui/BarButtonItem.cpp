/*
 * Builds bar items through four factories and decides whether a tap runs their action. Image and
 * system items start from withTitle with an empty title, while custom-view items carry no action,
 * so tap() answers false for them until setAction() gives one.
 */
#include "platform/ui/BarButtonItem.h"

namespace plat::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, BarButtonItemStyle style,
                                                        Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = title;
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const Image> image, BarButtonItemStyle style,
                                                        Action action) {
    auto item = withTitle("", style, std::move(action));
    item->m_image = std::move(image);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem systemItem, Action action) {
    auto item = withTitle("", BarButtonItemStyle::Plain, std::move(action));
    item->m_systemItem = systemItem;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

bool BarButtonItem::isSpace() const {
    return m_systemItem == BarButtonSystemItem::FlexibleSpace || m_systemItem == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::tap() {
    if (!m_enabled || isSpace() || !m_action) {
        return false;
    }
    // The copy keeps the callable alive should the action call setAction() on this item and
    // replace m_action while it runs.
    auto action = m_action;
    action(*this);
    return true;
}

}  // namespace plat::ui
