/*
 * Base of the widgets: it keeps a widget's size and position in step with its parent, its renderer
 * and its stored shares, and holds its look, layout rules and cloning. A size change runs
 * setContentSize, then the virtual onSizeChanged, which passes the new size down to child widgets
 * and lets subclasses mark their renderer for fitting. visit does that fitting just before
 * drawing. m_customSize is the size asked for, which may differ from the content size while
 * m_ignoreSize is on.
 */
#include "engine/ui/Widget.h"

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"

namespace lumo2d::ui {

namespace {

// Each component of part / whole, 0 where the whole is 0 or less.
Vec2 shareOf(float width, float height, const Size& whole) {
    return Vec2(whole.width > 0.0f ? width / whole.width : 0.0f, whole.height > 0.0f ? height / whole.height : 0.0f);
}

}  // namespace

Widget* Widget::create() {
    auto* widget = new Widget();
    // Set up outside the constructor, because init makes virtual calls that must reach the
    // subclass. The result is autoreleased, so a caller that keeps it must retain it or give it a
    // parent.
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::~Widget() {
    forgetFocus();
    if (m_touchListener != nullptr) {
        // Taken out of the dispatcher before the widget's reference is dropped, so no touch is
        // sent on behalf of a destroyed widget.
        m_eventDispatcher->removeEventListener(m_touchListener);
        m_touchListener->release();
        m_touchListener = nullptr;
    }
    for (auto& entry : m_layoutParameterDictionary) {
        entry.second->release();
    }
}

bool Widget::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    // Comes before the size steps below: subclasses answer getVirtualRendererSize from the
    // renderer made here, and their pointer is null until then.
    initRenderer();
    setBright(true);
    // The handler captures this widget, so a copy of it must not be called after the widget is
    // gone.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

std::string Widget::getDescription() const {
    return "Widget";
}

void Widget::onEnter() {
    // A widget entering as a root has no size to take a share of.
    if (m_parent != nullptr) {
        updateSizeAndPosition(m_parent->getContentSize());
    }
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) {
        return;
    }
    // Runs only for a visible widget; a hidden one keeps its fitting pending until it is shown.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

const Size* Widget::percentParentSize() const {
    // Takes a parent of any node class, while the position shares further down need a parent that
    // is a widget.
    return m_parent != nullptr ? &m_parent->getContentSize() : nullptr;
}

void Widget::setContentSize(const Size& contentSize) {
    const Size size = contentSize;  // may be a field this call changes
    ProtectedNode::setContentSize(size);
    // Holds the size asked for even when the renderer's size replaces it below. Asked for 200 by
    // 50 with a 120 by 30 renderer, an ignoring widget has content size 120 by 30 and custom size
    // 200 by 50.
    m_customSize = size;
    if (m_ignoreSize) {
        // Through the node, so that the anchor in points follows the size actually kept.
        ProtectedNode::setContentSize(getVirtualRendererSize());
    }
    if (m_running) {
        if (const Size* parentSize = percentParentSize()) {
            // The share comes from the custom size, not from the size kept: 200 by 50 in a 400 by
            // 200 parent gives (0.5, 0.25).
            m_sizePercent = shareOf(m_customSize.width, m_customSize.height, *parentSize);
        }
    }
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent) {
    m_sizePercent = percent;
    // Outside a running scene there is no resizing by the share: it is stored, and
    // updateSizeAndPosition uses it on entering if the size type is PERCENT.
    Size size = m_customSize;
    if (m_running) {
        if (const Size* parentSize = percentParentSize()) {
            size = Size(parentSize->width * percent.x, parentSize->height * percent.y);
        }
    }
    setContentSize(m_ignoreSize ? getVirtualRendererSize() : size);
    // setContentSize has stored its argument as the custom size, which is the renderer's size for
    // an ignoring widget; this puts the computed one back.
    m_customSize = size;
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (ignore == m_ignoreSize) {
        return;
    }
    // Changed before setContentSize, which reads it to decide whose size to keep.
    m_ignoreSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : m_customSize);
    onSizeChanged();
}

void Widget::updateSizeAndPosition(const Size& parentSize) {
    // A copy, because callers pass a reference to the parent's content size; size and position are
    // then worked out from the same numbers even if a size handler changes the parent.
    const Size parent = parentSize;
    if (m_sizeType == SizeType::PERCENT) {
        const Size size(parent.width * m_sizePercent.x, parent.height * m_sizePercent.y);
        setContentSize(m_ignoreSize ? getVirtualRendererSize() : size);
        m_customSize = size;
    } else {
        setContentSize(m_ignoreSize ? getVirtualRendererSize() : m_customSize);
        // With a fixed size the share is the result, not the source: 100 by 50 in a 400 by 200
        // parent gives (0.25, 0.25).
        m_sizePercent = shareOf(m_customSize.width, m_customSize.height, parent);
    }
    onSizeChanged();

    Vec2 position = getPosition();
    if (m_positionType == PositionType::PERCENT) {
        // A share of (0.5, 0.25) in a 400 by 200 parent gives (200, 50).
        position = Vec2(parent.width * m_positionPercent.x, parent.height * m_positionPercent.y);
    } else if (parent.width <= 0.0f || parent.height <= 0.0f) {
        // Avoids dividing by a side of 0; both shares go to 0 even if just one side is empty.
        m_positionPercent = Vec2::ZERO;
    } else {
        m_positionPercent = Vec2(position.x / parent.width, position.y / parent.height);
    }
    setPosition(position);
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    // The renderer has a new size. A widget that ignores its own takes it; any other keeps the
    // custom size.
    setContentSize(m_ignoreSize ? size : m_customSize);
    onSizeChanged();
}

void Widget::onSizeChanged() {
    // Each child widget resizes itself and calls its own onSizeChanged, so the change travels down
    // the tree. A plain node is passed over and ends that path. Overrides must call this one, or
    // their child widgets stay at the old size.
    for (Node* child : m_children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            widget->updateSizeAndPosition(getContentSize());
        }
    }
}

void Widget::setPosition(const Vec2& position) {
    const Vec2 to = position;
    if (m_running) {
        // Needs a widget as parent; under a plain node the stored share is left as it was.
        if (Widget* parent = getWidgetParent()) {
            const Size& parentSize = parent->getContentSize();
            m_positionPercent = parentSize.width <= 0.0f || parentSize.height <= 0.0f
                                    ? Vec2::ZERO
                                    : Vec2(to.x / parentSize.width, to.y / parentSize.height);
        }
    }
    ProtectedNode::setPosition(to);
}

void Widget::setPositionPercent(const Vec2& percent) {
    m_positionPercent = percent;
    if (m_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& parentSize = parent->getContentSize();
            // Goes through setPosition, which works the share out again from the new point. Before
            // the widget runs, the share just waits for updateSizeAndPosition.
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

float Widget::getLeftBoundary() const {
    // In the parent's coordinates and without scale: at x 100 with anchor 0.5 and width 40, the
    // left edge is 80 and the right one 120.
    return getPosition().x - getAnchorPoint().x * getContentSize().width;
}

float Widget::getBottomBoundary() const {
    return getPosition().y - getAnchorPoint().y * getContentSize().height;
}

float Widget::getRightBoundary() const {
    return getLeftBoundary() + getContentSize().width;
}

float Widget::getTopBoundary() const {
    return getBottomBoundary() + getContentSize().height;
}

void Widget::setBright(bool bright) {
    m_bright = bright;
    if (bright) {
        // Brightening starts again from the normal look. Dimming leaves m_brightStyle alone and
        // only shows the disabled look.
        m_brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight) {
    if (highlight == m_highlight) {
        return;
    }
    m_highlight = highlight;
    if (!m_bright) {
        // A dimmed widget keeps its disabled look; the highlight is recorded without changing
        // m_brightStyle.
        onPressStateChangedToDisabled();
    } else if (highlight && m_brightStyle != BrightStyle::HIGHLIGHT) {
        m_brightStyle = BrightStyle::HIGHLIGHT;
        onPressStateChangedToPressed();
    } else if (!highlight && m_brightStyle != BrightStyle::NORMAL) {
        m_brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    }
}

void Widget::setFlippedX(bool flippedX) {
    m_flippedX = flippedX;
    updateFlippedX();
}

void Widget::setFlippedY(bool flippedY) {
    m_flippedY = flippedY;
    updateFlippedY();
}

Widget* Widget::getWidgetParent() {
    return dynamic_cast<Widget*>(m_parent);
}

Widget* Widget::getAncestorWidget(Node* node) {
    // The search starts at the parent, so the node itself is not a candidate; plain nodes on the
    // way up are stepped over. A null node gives null.
    for (Node* parent = node != nullptr ? node->getParent() : nullptr; parent != nullptr;
         parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) {
            return widget;
        }
    }
    return nullptr;
}

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) {
        return;
    }
    parameter->retain();  // first: it may be the one stored already
    // One rule is kept per layout type, and a type not met before gets a null slot, hence the test
    // below. The rule set last becomes the one in use.
    LayoutParameter*& slot = m_layoutParameterDictionary[static_cast<int>(parameter->getLayoutType())];
    if (slot != nullptr) {
        slot->release();
    }
    slot = parameter;
    m_layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
    // Looked up with find, so that asking for a missing rule adds no null entry, which the
    // destructor would then release.
    auto it = m_layoutParameterDictionary.find(static_cast<int>(m_layoutParameterType));
    return it != m_layoutParameterDictionary.end() ? it->second : nullptr;
}

Widget* Widget::clone() {
    // Virtual, so that the copy has the model's class. Properties go in before the children are
    // cloned and added.
    Widget* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
        copy->copyClonedWidgetChildren(this);
    }
    return copy;
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        // Children that are not widgets have no clone and are left out.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy);
            }
        }
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Copied before the size, since setContentSize reads it.
    m_ignoreSize = model->m_ignoreSize;
    setContentSize(model->getContentSize());
    // setContentSize has just stored the model's content size here, which can differ from the size
    // the model was asked for.
    m_customSize = model->m_customSize;
    m_sizeType = model->m_sizeType;
    m_sizePercent = model->m_sizePercent;
    m_positionType = model->m_positionType;
    m_positionPercent = model->m_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    m_touchEventCallback = model->m_touchEventCallback;
    m_touchEventListener = model->m_touchEventListener;
    m_touchEventSelector = model->m_touchEventSelector;
    m_focused = model->m_focused;
    m_focusEnabled = model->m_focusEnabled;
    // Runs after the size fields are set, because the subclass setters resize the widget through
    // m_ignoreSize and m_customSize.
    copySpecialProperties(model);
    for (const auto& entry : model->m_layoutParameterDictionary) {
        // Each rule is cloned, so a later change to the copy's rule does not move the model.
        setLayoutParameter(entry.second->clone());
    }
    // The rule in use is the model's, whatever order the rules were copied in.
    if (m_layoutParameterDictionary.count(static_cast<int>(model->m_layoutParameterType)) != 0) {
        m_layoutParameterType = model->m_layoutParameterType;
    }
    onSizeChanged();
}

}  // namespace lumo2d::ui
