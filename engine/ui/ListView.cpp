// The list view: its items kept in step with the container's children, the refresh that gives
// them their spacing and alignment and sizes the container, the selection events, and cloning.

#include "engine/ui/ListView.h"

#include "engine/2d/Autoreleased.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LinearLayoutParameter.h"

#include <new>

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo listViewType = registerClass<ListView>("ListView");

// The rule's alignment for a list alignment of the list's direction; false for the other direction's.
bool listViewLinearGravity(ScrollView::Direction direction, ListView::Gravity gravity,
                           LinearLayoutParameter::LinearGravity* out) {
    using LG = LinearLayoutParameter::LinearGravity;
    using G = ListView::Gravity;
    // Anything but VERTICAL falls through to the row mapping below, so callers must rule out other
    // directions first, as remedyLayoutParameter does.
    if (direction == ScrollView::Direction::VERTICAL) {
        switch (gravity) {
            case G::LEFT:
                *out = LG::LEFT;
                return true;
            case G::RIGHT:
                *out = LG::RIGHT;
                return true;
            case G::CENTER_HORIZONTAL:
                *out = LG::CENTER_HORIZONTAL;
                return true;
            default:
                // The output is left untouched here, so the caller may use it only when the result
                // is true.
                return false;
        }
    }
    switch (gravity) {
        case G::TOP:
            *out = LG::TOP;
            return true;
        case G::BOTTOM:
            *out = LG::BOTTOM;
            return true;
        case G::CENTER_VERTICAL:
            *out = LG::CENTER_VERTICAL;
            return true;
        default:
            return false;
    }
}

}  // namespace

ListView* ListView::create() {
    return autoreleasedIfInit(new (std::nothrow) ListView(), [](ListView* view) { return view->init(); });
}

ListView::ListView() {
    setTouchEnabled(true);
}

ListView::~ListView() {
    m_items.clear();
    if (m_model != nullptr) {
        // Gives back the reference taken in setItemModel.
        m_model->release();
    }
}

bool ListView::init() {
    if (!ScrollView::init()) {
        return false;
    }
    setLayoutType(Type::VERTICAL);
    return true;
}

std::string ListView::getDescription() const {
    return "ListView";
}

void ListView::setItemModel(Widget* model) {
    if (model == nullptr) {
        return;
    }
    model->retain();  // before the release: the same model may be set again
    if (m_model != nullptr) {
        m_model->release();
    }
    m_model = model;
}

void ListView::pushBackCustomItem(Widget* item) {
    // The item is not in m_items yet, so even the first one gets the spacing here; the refresh
    // later sets its margin to zero.
    remedyLayoutParameter(item);
    addChild(item);
    m_refreshViewDirty = true;
}

void ListView::setGravity(Gravity gravity) {
    if (gravity == m_gravity) {
        return;
    }
    m_gravity = gravity;
    m_refreshViewDirty = true;
}

void ListView::setItemsMargin(float margin) {
    if (margin == m_itemsMargin) {
        return;
    }
    m_itemsMargin = margin;
    m_refreshViewDirty = true;
}

void ListView::setDirection(Direction direction) {
    switch (direction) {
        case Direction::VERTICAL:
            setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            setLayoutType(Type::HORIZONTAL);
            break;
        default:
            // Other directions leave before the scroll view hears of them, so the layout type and
            // the scroll direction change together or not at all.
            return;
    }
    ScrollView::setDirection(direction);
}

ssize_t ListView::getIndex(Widget* item) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item) {
            return static_cast<ssize_t>(i);
        }
    }
    return -1;
}

void ListView::addChild(Node* child) {
    // The forms without a tag or name end up in the name overload, which does the append, so they
    // must not touch m_items themselves. A null child is passed on with order 0 and an empty name.
    addChild(child, child != nullptr ? child->getLocalZOrder() : 0, child != nullptr ? child->getName() : "");
}

void ListView::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child != nullptr ? child->getName() : "");
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    // A node that is not a widget still becomes a child but never an item, so item indexes can
    // differ from child indexes.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        m_items.pushBack(widget);
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        m_items.pushBack(widget);
    }
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The items are updated before the base call, because that call may drop the last
        // reference to the child; the pointer is not used after it.
        const ssize_t index = getIndex(widget);
        if (index >= 0) {
            m_items.erase(static_cast<size_t>(index));
            // The items after it move up: the new first one loses its spacing, the container shrinks.
            m_refreshViewDirty = true;
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    if (!m_items.empty()) {
        m_items.clear();
        m_refreshViewDirty = true;
    }
}

void ListView::remedyLayoutParameter(Widget* item) {
    // A list scrolling in some other direction has no running axis to space along, so the item
    // keeps whatever rule it has.
    if (item == nullptr || (m_direction != Direction::VERTICAL && m_direction != Direction::HORIZONTAL)) {
        return;
    }
    // An existing rule is changed in place, which overwrites margins the item brought with it.
    LayoutParameter* parameter = item->getLayoutParameter();
    const bool made = parameter == nullptr;
    if (made) {
        parameter = LinearLayoutParameter::create();
    }
    // Spacing goes before an item, never after it. With a margin of 10, three items get 0, 10 and
    // 10, which is the 20 that updateInnerContainerSize adds for two gaps.
    if (!m_items.empty() && m_items[0] == item) {
        parameter->setMargin(Margin::ZERO);
    } else if (m_direction == Direction::VERTICAL) {
        parameter->setMargin(Margin(0.0f, m_itemsMargin, 0.0f, 0.0f));
    } else {
        parameter->setMargin(Margin(m_itemsMargin, 0.0f, 0.0f, 0.0f));
    }
    LinearLayoutParameter::LinearGravity gravity = LinearLayoutParameter::LinearGravity::NONE;
    // A rule of another kind gets the margin only, and the linear managers pass over its item.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(parameter)) {
        // When the alignment belongs to the other direction, the rule keeps the gravity it has. A
        // new rule then stays at NONE, so the default CENTER_VERTICAL puts the items of a vertical
        // list at the left.
        if (listViewLinearGravity(m_direction, m_gravity, &gravity)) {
            linear->setGravity(gravity);
        }
    }
    // A new rule is handed over only once its margin and gravity are set.
    if (made) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::doLayout() {
    ScrollView::doLayout();
    if (m_refreshViewDirty) {
        refreshView();
        // Cleared after the refresh, so a request raised while refreshView runs is dropped with it
        // rather than causing another refresh at the next pass.
        m_refreshViewDirty = false;
    }
}

void ListView::refreshView() {
    for (size_t i = 0; i < m_items.size(); ++i) {
        Widget* item = m_items[i];
        // Replaces any order given to addChild: the place in m_items decides, and the indexes stay
        // consecutive after a removal.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    // Measures content sizes only, so it does not depend on where the items stand now.
    updateInnerContainerSize();
    // The items are placed with their new rules in this frame, even when the size stayed.
    m_innerContainer->requestDoLayout();
}

void ListView::updateInnerContainerSize() {
    const size_t count = m_items.size();
    // The check for an empty list matters because count is unsigned: count - 1 would wrap to a
    // huge value and so would the spacing.
    const float spacing = count > 0 ? m_itemsMargin * static_cast<float>(count - 1) : 0.0f;
    switch (m_direction) {
        case Direction::VERTICAL: {
            // Three items 40 high with a margin of 10 give 20 + 120 = 140. Across, the container
            // takes the list's own width. The sum knows only m_itemsMargin, so it fits the margins
            // that remedyLayoutParameter writes.
            float height = spacing;
            for (Widget* item : m_items) {
                height += item->getContentSize().height;
            }
            setInnerContainerSize(Size(getContentSize().width, height));
            break;
        }
        case Direction::HORIZONTAL: {
            float width = spacing;
            for (Widget* item : m_items) {
                width += item->getContentSize().width;
            }
            setInnerContainerSize(Size(width, getContentSize().height));
            break;
        }
        default:
            break;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // The container's size across comes from the list's content size, so it has to be worked out
    // again.
    m_refreshViewDirty = true;
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Moves matter to scrolling only, which the base call has handled; they change neither the
    // selection nor the callback's state.
    if (event == TouchEventType::MOVED) {
        return;
    }
    // Climbs from the touched widget to the ancestor that sits directly in the container, since a
    // press may land on a button deep inside an item. It ends at null when the chain of widget
    // parents runs out first.
    Widget* item = sender;
    while (item != nullptr) {
        auto* parent = dynamic_cast<Widget*>(item->getParent());
        if (parent == nullptr) {
            item = nullptr;
        } else if (parent == m_innerContainer) {
            break;
        } else {
            item = parent;
        }
    }
    if (item != nullptr) {
        m_curSelectedIndex = getIndex(item);
    }
    // A sender that is no longer highlighted reports nothing, which is how a drag that took over
    // the press suppresses the end event.
    if (!sender->isHighlighted() || !m_listViewEventCallback) {
        return;
    }
    // The index is stored before this call, so the callback can read it through
    // getCurSelectedIndex. Whatever is not BEGAN at this point counts as an end.
    m_listViewEventCallback(
        this, event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END);
}

Widget* ListView::createCloneInstance() {
    return ListView::create();
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    ScrollView::copySpecialProperties(model);
    // The template is shared, not cloned: both lists hold their own reference to the same widget.
    setItemModel(model->m_model);
    // The setters raise the refresh flag when a value differs, which a plain assignment would not
    // do.
    setItemsMargin(model->m_itemsMargin);
    setGravity(model->m_gravity);
    m_listViewEventCallback = model->m_listViewEventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    const Vector<Widget*> items = model->m_items;  // a retained copy
    for (Widget* item : items) {
        if (Widget* copy = item->clone()) {
            // Cloned items take this list's direction, spacing and alignment, not the model's.
            // Walking m_items leaves out children that are not widgets, and an item whose clone is
            // null is skipped.
            remedyLayoutParameter(copy);
            addChild(copy);
            m_refreshViewDirty = true;
        }
    }
}

}  // namespace lumo2d::ui
