#pragma once
// A rectangle of the view tree: frame in its superview's coordinates, bounds in its own, ordered
// subviews (the last on top), a tag, hidden, alpha, a background colour and a layer. The frame is
// derived from the centre, the bounds and the transform (scale and translate about the centre), so
// changing the bounds' size keeps the centre where it was.
//
// A view holds its subviews and knows its superview weakly. Views in a window's tree live on the
// main thread: the operations that change or walk the tree throw ProgrammingError on another
// thread. A tree outside any window may be built and drawn on another thread, by one at a time.
//
// Touches reach the view hit testing finds (hidden views, views of alpha near 0 and views with
// interaction off pass them on to the views below) after its gesture recognizers and those of its
// ancestors; a view that does not handle them hands them to its superview. Layout runs at the end
// of the main-queue turn after setNeedsLayout: autoresizing at once when the size changes, the
// view's constraints and layoutSubviews() at the turn's end.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class GraphicsContext;
}

namespace plat::ui {

class GestureRecognizer;
class Layer;
class Window;

// UIViewAutoresizing's bits.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

class View : public std::enable_shared_from_this<View> {
public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    static std::shared_ptr<View> create(const Rect& frame = {});

    // Use create() (or plat::ui::create<T>()) so that init() runs.
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Second step of creation; subclasses call their superclass's first.
    virtual void init() {}

    // UIKit's class name of the view ("UIView", "UIButton", …).
    virtual std::string className() const { return "UIView"; }

    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    const Point& center() const { return m_center; }
    void setCenter(const Point& center);
    const Transform& transform() const { return m_transform; }
    void setTransform(const Transform& transform);

    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const;
    // Moves the view from its old superview, if any, to the top of this one.
    void addSubview(const std::shared_ptr<View>& view);
    // The index is clamped to the number of subviews.
    void insertSubview(const std::shared_ptr<View>& view, long index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // The window at the root of this view's tree, or null when the tree has none.
    virtual std::shared_ptr<Window> window() const;

    long tag() const { return m_tag; }
    void setTag(long tag);
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips) { m_clipsToBounds = clips; }
    // The layer that backs this view; free layers go under it as sublayers.
    const std::shared_ptr<Layer>& layer();

    // Conversions between this view's coordinates and another view's of the same tree; a null
    // view means the root's (the window's).
    Point convertPointToView(const Point& point, const View* view) const;
    Point convertPointFromView(const Point& point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Point pointToSuperview(const Point& point) const;
    Point pointFromSuperview(const Point& point) const;

    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    virtual bool pointInside(const Point& point) const;
    // The deepest visible, interactive view under the point (in this view's coordinates).
    virtual std::shared_ptr<View> hitTest(const Point& point);

    // Touches the view does not handle go to its superview.
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);

    // The first responder takes keyboard input; there is at most one.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<View> currentFirstResponder();
    // Resigns the first responder when it is this view or inside it.
    bool endEditing(bool force);
    // Keyboard input the first responder receives.
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}
    virtual void insertReturn() {}
    // The editing keys: Delete, the arrows, Home, End and select-all (Ctrl+A).
    enum class EditKey { deleteForward, left, right, home, end, selectAll };
    virtual void editKey(EditKey) {}

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { m_translatesMask = translates; }
    // Constraints held by this view, about itself and its subviews.
    void addConstraint(const LayoutConstraint& constraint);
    void addConstraints(const std::vector<LayoutConstraint>& constraints);
    const std::vector<LayoutConstraint>& constraints() const { return m_constraints; }
    // True when edge constraints of subviews pin only to the content origin (scroll views).
    virtual bool edgeConstraintsPinToContent() const { return false; }

    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Rectangles marked for display since the renderer last took them, in bounds coordinates.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    const std::vector<Rect>& dirtyRects() const { return m_dirtyRects; }
    std::vector<Rect> takeDirtyRects();
    // Custom drawing into the renderer's context, in bounds coordinates. A view whose drawRect draws
    // answers true to drawsContent: the renderer then keeps a backing image for it and calls drawRect
    // only for the rectangles marked since it last drew.
    virtual void drawRect(GraphicsContext& context, const Rect& rect);
    virtual bool drawsContent() const { return false; }
    // Draws the view and its subviews as they appear, scaled into `rect` of the current context;
    // false without a current context.
    bool drawViewHierarchyInRect(const Rect& rect, bool afterScreenUpdates);

    // End values are set at once; the completion runs after the duration on plat::Clock (on the
    // next main-queue turn for a duration of 0).
    static void animateWithDuration(double duration, const Animations& animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, const Animations& animations,
                                    Completion completion = {});
    static void transitionWithView(const std::shared_ptr<View>& view, double duration, const Animations& animations,
                                   Completion completion = {});

    // Tells the window this view is in, if any, that what it shows changed.
    void markNeedsRender();

protected:
    // Called after the bounds' size changed, before layout is requested.
    virtual void boundsSizeDidChange(const Size& oldSize);
    // Applies this view's thread rule to an operation.
    void checkThread(const char* operation) const;

private:
    void assignFrame(const Rect& frame);
    void detach();
    void resizeSubviews(const Size& oldSize);
    void autoresize(const Size& oldSuper, const Size& newSuper);
    void applyConstraints();

    Point m_center;
    Rect m_bounds;
    Transform m_transform;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    long m_tag = 0;
    bool m_hidden = false;
    double m_alpha = 1.0;
    std::optional<Color> m_backgroundColor;  // none: clear
    bool m_clipsToBounds = false;
    std::shared_ptr<Layer> m_layer;  // made on first use
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_translatesMask = true;
    std::vector<LayoutConstraint> m_constraints;
    bool m_needsLayout = false;
    bool m_layoutScheduled = false;
    std::vector<Rect> m_dirtyRects;
};

}  // namespace plat::ui
