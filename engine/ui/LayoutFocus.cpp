// The panel's share of keyboard focus: passing the focus into a child (the one nearest to or
// farthest from the focused widget, by where the focus comes from), stepping to the next or
// previous focus-enabled child along the layout direction, looping where asked, and handing the
// search to the parent panel at the ends.

#include "engine/ui/Layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace lumo2d::ui {

namespace {

// Gives -1 for a node that is not among the children. In stepFocus a forward step then starts at
// index 0, and a backward step counts as being at the end.
ssize_t layoutFocusIndexOf(const Vector<Node*>& children, const Node* child) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            return static_cast<ssize_t>(i);
        }
    }
    return -1;
}

float layoutFocusDistance(const Vec2& a, const Vec2& b) {
    return Vec2(a.x - b.x, a.y - b.y).length();
}

// The panel a search ends on, else the widget that has the focus now.
Widget* layoutFocusStayOn(Widget* current) {
    return current != nullptr && current->isLayoutPanel() ? current : Widget::getCurrentFocusedWidget();
}

}  // namespace

// A panel is measured by what its children take up, not by its own content size, so a large panel
// with few children has its centre near them.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// Nested panels add their own accumulated size but do not raise the count. Three widgets of 100 by
// 50 without margins sum to 300 by 150; the spread is 2/3, so a vertical panel gives about 100 by
// 150, the width being averaged and the heights summed. A horizontal panel does the reverse, and
// the other types keep both sums.
Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int count = 0;
    for (Node* child : m_children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++count;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter != nullptr ? parameter->getMargin() : Margin::ZERO;
            size =
                size + widget->getContentSize() + Size(margin.left + margin.right, margin.top + margin.bottom) * 0.5f;
        }
    }
    if (count == 0) {
        return size;  // nothing to spread over
    }
    const auto spread = static_cast<float>(count - 1) / static_cast<float>(count);
    if (getLayoutType() == Type::VERTICAL) {
        size.width -= spread * size.width;
    } else if (getLayoutType() == Type::HORIZONTAL) {
        size.height -= spread * size.height;
    }
    return size;
}

// Searches nested panels recursively and drops the fraction of each distance, so 10.9 counts as
// 10. With no focus-enabled descendant the starting value comes back, FLT_MAX or -FLT_MAX, which
// loses every comparison in findChildWidgetIndex.
float Layout::calculateDistance(Widget* baseWidget, bool nearest) const {
    float distance = nearest ? FLT_MAX : -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : m_children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            length = layout->calculateDistance(baseWidget, nearest);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget != nullptr && widget->isFocusEnabled()) {
            length = layoutFocusDistance(getWorldCenterPoint(widget), base);
        } else {
            continue;
        }
        length = std::trunc(length);
        distance = nearest ? std::min(distance, length) : std::max(distance, length);
    }
    return distance;
}

int Layout::findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool nearest) const {
    // There is no other widget to measure from, so the first focus-enabled child is taken. Index 0
    // is also the answer when there is none, so a caller cannot tell the two apart;
    // passFocusToChild checks for a focus-enabled child beforehand.
    if (baseWidget == nullptr || baseWidget == this) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (auto* widget = dynamic_cast<Widget*>(m_children[i]); widget != nullptr && widget->isFocusEnabled()) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
    if (static_cast<int>(direction) > static_cast<int>(FocusDirection::DOWN)) {
        return 0;
    }
    int found = 0;
    float distance = nearest ? FLT_MAX : -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (size_t i = 0; i < m_children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(m_children[i]);
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length = layout != nullptr ? layout->calculateDistance(baseWidget, nearest)
                                               : layoutFocusDistance(getWorldCenterPoint(widget), base);
        // Of two at the same distance the earlier child keeps it.
        if (nearest ? length < distance : length > distance) {
            found = static_cast<int>(i);
            distance = length;
        }
    }
    return found;
}

// Compares the focused widget with the first non-panel widget found in depth-first order and
// stores a search for the nearest or the farthest child. Without either widget, onPassFocusToChild
// stays as it was.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    Widget* first = findFirstNonLayoutWidget();
    if (baseWidget == nullptr || first == nullptr) {
        return;
    }
    const Vec2 base = getWorldCenterPoint(baseWidget);
    const Vec2 firstCenter = getWorldCenterPoint(first);
    bool nearest = false;
    switch (direction) {
        case FocusDirection::LEFT:
        case FocusDirection::RIGHT:
            // Moving left from the right of the first widget, or moving right when not to the
            // right of it, means entering from the near side, so the nearest child is wanted. With
            // the focus at x 300 and the first widget at 100, LEFT gives nearest and RIGHT gives
            // farthest.
            nearest = (base.x > firstCenter.x) == (direction == FocusDirection::LEFT);
            break;
        case FocusDirection::UP:
            // World y grows upwards, so moving up from below the first widget is an approach from
            // the near side; DOWN mirrors this. At equal heights both directions choose the
            // farthest child.
            nearest = base.y < firstCenter.y;
            break;
        case FocusDirection::DOWN:
            nearest = base.y > firstCenter.y;
            break;
    }
    // The callback holds a plain pointer to this panel, so a copy kept elsewhere must not outlive
    // it.
    onPassFocusToChild = [this, nearest](FocusDirection d, Widget* w) { return findChildWidgetIndex(d, w, nearest); };
}

// Indices out of range are accepted. With three children, index 5 skips the forward loop and the
// backward one starts at 2; index -1 searches forward from 0. Null means that no child is a
// widget. The result need not be focus-enabled, so callers test that themselves.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const auto count = static_cast<ssize_t>(m_children.size());
    for (ssize_t i = std::max<ssize_t>(index, 0); i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(m_children[static_cast<size_t>(i)])) {
            return widget;
        }
    }
    for (ssize_t i = std::min(index, count) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(m_children[static_cast<size_t>(i)])) {
            return widget;
        }
    }
    return nullptr;
}

// Searches depth first and passes over panels that hold no plain widget. Focus-enabled or not
// makes no difference, as the result serves as a reference position.
Widget* Layout::findFirstNonLayoutWidget() const {
    for (Node* child : m_children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

bool Layout::isAnyChildFocusEnabled() const {
    for (Node* child : m_children) {
        if (auto* widget = dynamic_cast<Widget*>(child); widget != nullptr && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

// Returning the panel itself tells findNextFocusedWidget that nothing here can take the focus.
// Distances are measured from the widget focused at the moment, not from current, which is often
// this very panel.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!isAnyChildFocusEnabled()) {
        return this;
    }
    Widget* focused = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, focused);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, focused) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        // The mark sends the child panel into the passing branch of findNextFocusedWidget, so it
        // picks among its own children although it is not focused itself. The focus event is
        // dispatched further down, where a plain widget is reached.
        layout->m_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    if (widget != nullptr) {
        dispatchFocusEvent(current, widget);
    }
    return widget;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, 1);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    return stepFocus(direction, current, -1);
}

// Each round moves one place and makes the child found there the new starting point. With children
// A, B and C, where B is not focus-enabled, a step forward from A reaches B, goes on from B and
// ends on C.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, int step) {
    const auto count = static_cast<ssize_t>(m_children.size());
    Widget* from = current;
    // Children that are not focus-enabled are stepped over; as the lookup by index may lead back to
    // one already tried, a search tries each child at most once.
    for (ssize_t tries = 0; tries < count; ++tries) {
        const ssize_t position = layoutFocusIndexOf(m_children, from);
        const ssize_t index = step > 0 ? position + 1 : position - 1;
        // Stepping back from the first child, or from a widget that is not a child here, counts as
        // running off the end.
        const bool inside = step > 0 ? index < count : position > 0;
        Widget* next = nullptr;
        if (inside) {
            next = getChildWidgetByIndex(index);
        } else if (m_loopFocus) {
            // Without this check, looping over children that cannot take the focus would use up
            // every try for nothing.
            if (!isAnyChildFocusEnabled()) {
                return layoutFocusStayOn(from);
            }
            next = getChildWidgetByIndex(step > 0 ? 0 : count - 1);
        } else if (isLastWidgetInContainer(from, direction) && !isWidgetAncestorSupportLoopFocus(this, direction)) {
            return layoutFocusStayOn(from);
        } else {
            return Widget::findNextFocusedWidget(direction, this);
        }
        if (next == nullptr) {
            return from;
        }
        if (next->isFocusEnabled()) {
            if (auto* layout = dynamic_cast<Layout*>(next)) {
                layout->m_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(from, next);
            return next;
        }
        from = next;
    }
    // Every try was spent on children that cannot take the focus. No focus event has been
    // dispatched, so the focus is unchanged.
    return current;
}

// Tells whether the widget is at the end in this direction at every panel level, following direct
// panel parents until there is none. In a horizontal row inside a vertical column, RIGHT from the
// row's last widget passes the row's own test; the column does not run that way, so it is skipped
// and its parent decides.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (parent == nullptr) {
        return true;
    }
    const Vector<Node*>& siblings = parent->getChildren();
    const ssize_t index = layoutFocusIndexOf(siblings, widget);
    const bool first = index == 0;
    const bool last = index == static_cast<ssize_t>(siblings.size()) - 1;
    const bool across = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    const bool forward = direction == FocusDirection::RIGHT || direction == FocusDirection::DOWN;
    const Type type = parent->getLayoutType();
    // Absolute and relative panels have no child order to follow, so their children never count as
    // last.
    if (type != Type::HORIZONTAL && type != Type::VERTICAL) {
        return false;
    }
    if (across != (type == Type::HORIZONTAL)) {
        return isLastWidgetInContainer(parent, direction);  // the parent does not run this way
    }
    return (forward ? last : first) && isLastWidgetInContainer(parent, direction);
}

// The widget itself is not examined, just the unbroken chain of panels above it; a parent that is
// not a panel ends the search.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    const bool across = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    for (auto* parent = dynamic_cast<Layout*>(widget->getParent()); parent != nullptr;
         parent = dynamic_cast<Layout*>(parent->getParent())) {
        // Only a panel running in the direction loops.
        if (parent->m_loopFocus && parent->getLayoutType() == (across ? Type::HORIZONTAL : Type::VERTICAL)) {
            return true;
        }
    }
    return false;
}

// Works in two modes. A panel that is focused, or that has been marked by another panel, tries to
// pass the focus down to a child and then up to its parent. Otherwise the call comes from within,
// and the panel steps from current along its layout direction or leaves the search to its parent.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (m_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(m_parent);
        // Cleared before any return below, so the mark serves a single call. If it stayed set, the
        // next ordinary step among the children would be taken for a focus being passed in.
        m_isFocusPassing = false;
        if (m_choosingChildToFocus) {
            // A child panel with nothing to focus handed the search back: choosing again would
            // pick it again, for ever. The focus stays where it is.
            return getCurrentFocusedWidget();
        }
        Widget* found = this;
        if (m_passFocusToChild) {
            // The flag spans exactly the choice of a child, since that call can come back to this
            // panel through a child panel's parent.
            m_choosingChildToFocus = true;
            found = passFocusToChild(direction, current);
            m_choosingChildToFocus = false;
            // A plain widget, or null, is the final answer. A panel as the result means that no
            // child took the focus, so the search moves up.
            if (found == nullptr || !found->isLayoutPanel()) {
                return found;
            }
        }
        if (parent != nullptr) {
            // The parent is marked so that it chooses among its children instead of stepping from
            // this panel. Without a parent panel, the search ends on the panel found.
            parent->m_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return found;
    }
    // Stepping needs a starting point that is focused or is a panel handing its search up;
    // anything else is returned as it came.
    if (current == nullptr || (!current->isFocused() && !current->isLayoutPanel())) {
        return current;
    }
    const bool across = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    switch (getLayoutType()) {
        case Type::VERTICAL:
            if (!across) {
                return direction == FocusDirection::DOWN ? getNextFocusedWidget(direction, current)
                                                         : getPreviousFocusedWidget(direction, current);
            }
            break;
        case Type::HORIZONTAL:
            if (across) {
                return direction == FocusDirection::RIGHT ? getNextFocusedWidget(direction, current)
                                                          : getPreviousFocusedWidget(direction, current);
            }
            break;
        default:
            return current;
    }
    // Across the layout direction: the parent's search, unless this panel is at the end.
    if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction)) {
        return current;
    }
    return Widget::findNextFocusedWidget(direction, this);
}

}  // namespace lumo2d::ui
