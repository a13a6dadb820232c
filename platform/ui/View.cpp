#include "platform/ui/View.h"

#include "platform/foundation/Assert.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<View> View::create(const Rect& frame) {
    return ui::create<View>(frame);
}

View::View(const Rect& frame) {
    assignFrame(frame);
}

View::~View() = default;

Rect View::frame() const {
    return Rect(m_center.x - m_bounds.width() / 2, m_center.y - m_bounds.height() / 2, m_bounds.width(),
                m_bounds.height());
}

void View::setFrame(const Rect& frame) {
    requireMainThread("View::setFrame");
    assignFrame(frame);
}

void View::assignFrame(const Rect& frame) {
    m_bounds.size = frame.size;
    m_center = {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
}

void View::setBounds(const Rect& bounds) {
    requireMainThread("View::setBounds");
    m_bounds = bounds;
}

void View::setCenter(const Point& center) {
    requireMainThread("View::setCenter");
    m_center = center;
}

std::shared_ptr<View> View::superview() const {
    requireMainThread("View::superview");
    return m_superview.lock();
}

const std::vector<std::shared_ptr<View>>& View::subviews() const {
    requireMainThread("View::subviews");
    return m_subviews;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, static_cast<long>(m_subviews.size()) + 1);
}

void View::insertSubview(const std::shared_ptr<View>& view, long index) {
    requireMainThread("View::insertSubview");
    ZK_ASSERT(view, "View::insertSubview: no view");
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->m_superview.lock()) {
        ZK_ASSERT(ancestor != view, "View::insertSubview: a view cannot be its own descendant");
    }
    view->detach();
    index = std::clamp<long>(index, 0, static_cast<long>(m_subviews.size()));
    m_subviews.insert(m_subviews.begin() + index, view);
    view->m_superview = weak_from_this();
}

void View::removeFromSuperview() {
    requireMainThread("View::removeFromSuperview");
    detach();
}

void View::detach() {
    auto parent = m_superview.lock();
    m_superview.reset();
    if (!parent) {
        return;
    }
    auto& siblings = parent->m_subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}

std::shared_ptr<Window> View::window() const {
    requireMainThread("View::window");
    auto parent = m_superview.lock();
    return parent ? parent->window() : nullptr;
}

void View::setTag(long tag) {
    requireMainThread("View::setTag");
    m_tag = tag;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    requireMainThread("View::viewWithTag");
    if (m_tag == tag) {
        return shared_from_this();
    }
    for (const auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

void View::setHidden(bool hidden) {
    requireMainThread("View::setHidden");
    m_hidden = hidden;
}

void View::setAlpha(double alpha) {
    requireMainThread("View::setAlpha");
    m_alpha = alpha;
}

void View::setBackgroundColor(std::optional<Color> color) {
    requireMainThread("View::setBackgroundColor");
    m_backgroundColor = color;
}

}  // namespace plat::ui
