#pragma once
// The base of every widget: a node with protected children for its renderers that takes touches
// with a pressed look, gives its size and position either absolutely or as a share of its parent's
// size, keeps one layout rule per type, clones itself with its widget children, and keeps the
// keyboard focus. Percent sizes and positions are applied when the widget enters and whenever its
// widget parent's size changes. The widget draws nothing; subclasses add renderers and override the
// hooks. Main thread only.

#include "engine/2d/ProtectedNode.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/LayoutParameterProtocol.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace lumo2d {
class EventListenerTouchOneByOne;
class Event;
class Touch;
}  // namespace lumo2d

namespace lumo2d::ui {

class FocusNavigator;

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    // Where an image name comes from: a file, or a frame of the sprite-frame cache.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using TouchEventSelector = void (Ref::*)(Ref* sender, TouchEventType type);
    using FocusChangedCallback = std::function<void(Widget* lost, Widget* gained)>;
    using NextFocusCallback = std::function<Widget*(FocusDirection direction)>;

    static Widget* create();
    // The focused widget of the process, or null.
    static Widget* getCurrentFocusedWidget();
    // Makes the arrow-key focus navigator (starting from the focused widget), or destroys it.
    static void enableDpadNavigation(bool enable);
    // Destroys the navigator and forgets the focused widget.
    static void resetFocusForTesting();

    ~Widget() override;

    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    using ProtectedNode::setPosition;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ProtectedNode::visit;
    bool init() override;

    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Makes or drops a swallowing single-touch listener bound to the touch hooks below.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return m_flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return m_flippedY; }
    virtual void setSize(const Size& size) { setContentSize(size); }
    // Applied at once while running, else at the next enter.
    virtual void setSizePercent(const Vec2& percent);
    virtual Size getSize() const { return getContentSize(); }
    // The point in GL coordinates lies in the content rectangle, edges included.
    virtual bool hitTest(const Vec2& point);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    LayoutParameter* getLayoutParameter() const override;
    // While ignoring, the content size follows the renderer's own size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return getContentSize(); }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Seen by every widget ancestor; the sender stays the touched widget.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Layout panels answer true: they pass focus among their children and may clip them.
    virtual bool isLayoutPanel() const { return false; }
    // A clipping panel takes no touch outside itself for its descendants; other widgets never clip.
    virtual bool isClippingEnabled() const { return false; }

    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return m_highlight; }
    BrightStyle getBrightStyle() const { return m_brightStyle; }
    void setSizeType(SizeType type) { m_sizeType = type; }
    SizeType getSizeType() const { return m_sizeType; }
    const Vec2& getSizePercent() const { return m_sizePercent; }
    const Size& getCustomSize() const { return m_customSize; }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return m_positionPercent; }
    bool isIgnoreSize() const { return m_ignoreSize; }
    // Re-applies the percent size and position against a parent of this size.
    void updateSizeAndPosition(const Size& parentSize);
    // For subclasses that loaded a texture of this size.
    void updateContentSizeWithTextureSize(const Size& size);
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    const Vec2& getTouchBeganPosition() const { return m_touchBeganPosition; }
    Widget* getWidgetParent();
    // The nearest widget above the node, through plain nodes too; null for none or a null node.
    static Widget* getAncestorWidget(Node* node);

    void addTouchEventListener(const TouchCallback& callback) { m_touchEventCallback = callback; }
    // The target is not retained.
    void addTouchEventListener(Ref* target, TouchEventSelector selector);

    // Keeps one rule per type, the last set in use; null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }

    // A new widget of this class with this one's properties and clones of its widget children.
    Widget* clone();
    void copyProperties(Widget* model);

    bool isFocused() const { return m_focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return m_focusEnabled; }
    void setFocusEnabled(bool enable) { m_focusEnabled = enable; }
    // Tells the gaining, then the losing widget, then the director's focus listeners.
    void dispatchFocusEvent(Widget* losing, Widget* gaining);
    void onFocusChange(Widget* lost, Widget* gained);

    FocusChangedCallback onFocusChanged;
    NextFocusCallback onNextFocusedWidget;

protected:
    Widget() = default;

    // Re-applies the percents of the widget children (not the protected ones).
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    // Before every visit: fit the renderers to the size.
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget*) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    void pushDownEvent();
    void moveEvent();
    // Every clipping panel among the widget ancestors contains the point.
    bool isClippingParentContainsPoint(const Vec2& point);

    bool m_enabled = true;
    bool m_bright = true;
    bool m_touchEnabled = false;
    bool m_highlight = false;
    bool m_ignoreSize = false;
    BrightStyle m_brightStyle = BrightStyle::NONE;
    SizeType m_sizeType = SizeType::ABSOLUTE;
    PositionType m_positionType = PositionType::ABSOLUTE;
    int m_actionTag = 0;
    Size m_customSize;
    Vec2 m_sizePercent;
    Vec2 m_positionPercent;
    bool m_hit = false;
    EventListenerTouchOneByOne* m_touchListener = nullptr;  // retained
    Vec2 m_touchBeganPosition;
    bool m_flippedX = false;
    bool m_flippedY = false;
    std::unordered_map<int, LayoutParameter*> m_layoutParameterDictionary;  // retained, one per type
    LayoutParameter::Type m_layoutParameterType = LayoutParameter::Type::NONE;
    bool m_focused = false;
    bool m_focusEnabled = true;
    Ref* m_touchEventListener = nullptr;  // not retained
    TouchEventSelector m_touchEventSelector = nullptr;
    TouchCallback m_touchEventCallback;

private:
    // The size of the parent the percents refer to, or null when there is no parent.
    const Size* percentParentSize() const;
    // Reports an event to the callback, then to the legacy target.
    void reportTouchEvent(TouchEventType type);
    // The touch may be claimed: this widget and every ancestor visible, every widget above enabled.
    bool isTouchable();
    // Lets go of the process-wide focus state that points at this widget.
    void forgetFocus();
};

}  // namespace lumo2d::ui
