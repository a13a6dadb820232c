/*
 * Implements the view tree: geometry, hit testing, touches, the first responder, layout and
 * display marks. Superviews own their subviews and are held weakly in return, so queries climb
 * m_superview while layout goes down m_subviews. Setters do not draw: markNeedsRender climbs to
 * the window and tells it. setNeedsLayout queues one pass on the main queue, which applies
 * constraints, calls layoutSubviews and goes on to the subviews. Off the main thread a tree may be
 * built as long as its root is no Window.
 */
#include "platform/ui/View.h"

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Create.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<View> View::create(const Rect& frame) {
    return ui::create<View>(frame);
}

View::View(const Rect& frame) {
    // Goes past setFrame, which asks for layout on a new size. In a constructor weak_from_this()
    // is still empty, so the queued pass would find no view and leave m_layoutScheduled set,
    // blocking later passes.
    assignFrame(frame);
}

View::~View() = default;

// Only a tree whose root is a Window is bound to the main thread; a detached tree may be handled
// elsewhere, so the root is looked for first.
void View::checkThread(const char* operation) const {
    if (RunLoop::isMainThread()) {
        return;
    }
    const View* root = this;
    while (auto parent = root->m_superview.lock()) {
        root = parent.get();
    }
    if (dynamic_cast<const Window*>(root)) {
        requireMainThread(operation);
    }
}

Rect View::frame() const {
    // Worked out from center, bounds and transform, not stored. With a plain scale of 2, bounds of
    // 50 by 20 and a center of (50, 20), the corner (-25, -10) becomes (-50, -20), so the frame is
    // (0, 0, 100, 40).
    Point origin = m_transform.apply({-m_bounds.width() / 2, -m_bounds.height() / 2});
    return Rect(m_center.x + origin.x, m_center.y + origin.y, m_bounds.width() * m_transform.sx,
                m_bounds.height() * m_transform.sy);
}

void View::setFrame(const Rect& frame) {
    checkThread("View::setFrame");
    Size old = m_bounds.size;
    if (!(frame == this->frame())) {
        markNeedsRender();
    }
    assignFrame(frame);
    if (!(old == m_bounds.size)) {
        boundsSizeDidChange(old);
    }
}

// The inverse of frame(): the size is divided by the scale, which must not be zero, and the
// translation is taken off the center, so that frame() gives the same rectangle back.
void View::assignFrame(const Rect& frame) {
    m_bounds.size = {frame.width() / m_transform.sx, frame.height() / m_transform.sy};
    m_center = {frame.midX() - m_transform.tx, frame.midY() - m_transform.ty};
}

// The center stays, so without a transform a width going from 100 to 120 moves the frame's left
// edge 10 points further left. A new origin alone shifts the content without a layout pass.
void View::setBounds(const Rect& bounds) {
    checkThread("View::setBounds");
    Size old = m_bounds.size;
    if (!(bounds == m_bounds)) {
        markNeedsRender();
    }
    m_bounds = bounds;
    if (!(old == m_bounds.size)) {
        boundsSizeDidChange(old);
    }
}

void View::setCenter(const Point& center) {
    checkThread("View::setCenter");
    if (!(center == m_center)) {
        markNeedsRender();
    }
    m_center = center;
}

void View::setTransform(const Transform& transform) {
    checkThread("View::setTransform");
    if (!(transform == m_transform)) {
        markNeedsRender();
    }
    m_transform = transform;
}

// Called once m_bounds holds the new size, which resizeSubviews compares with the old. The
// superview lays out again too, as its own arrangement may depend on this size.
void View::boundsSizeDidChange(const Size& oldSize) {
    resizeSubviews(oldSize);
    setNeedsLayout();
    if (auto parent = m_superview.lock()) {
        parent->setNeedsLayout();
    }
}

std::shared_ptr<View> View::superview() const {
    checkThread("View::superview");
    return m_superview.lock();
}

const std::vector<std::shared_ptr<View>>& View::subviews() const {
    checkThread("View::subviews");
    return m_subviews;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, static_cast<long>(m_subviews.size()) + 1);
}

void View::insertSubview(const std::shared_ptr<View>& view, long index) {
    checkThread("View::insertSubview");
    ZK_ASSERT(view, "View::insertSubview: no view");
    // Without this check a cycle could form, and the loops that climb m_superview would never end.
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->m_superview.lock()) {
        ZK_ASSERT(ancestor != view, "View::insertSubview: a view cannot be its own descendant");
    }
    // Detached before the index is clamped, as a view already here shortens the list: adding A
    // again to A, B, C asks for index 4, the detached list has two entries, and the clamp to 2
    // gives B, C, A.
    view->detach();
    index = std::clamp<long>(index, 0, static_cast<long>(m_subviews.size()));
    m_subviews.insert(m_subviews.begin() + index, view);
    view->m_superview = weak_from_this();
    setNeedsLayout();
    markNeedsRender();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    checkThread("View::bringSubviewToFront");
    auto found = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (found != m_subviews.end()) {
        std::rotate(found, found + 1, m_subviews.end());
        markNeedsRender();
    }
}

void View::removeFromSuperview() {
    checkThread("View::removeFromSuperview");
    // Marked while still attached, since the mark reaches the window through m_superview.
    markNeedsRender();
    detach();
}

void View::detach() {
    auto parent = m_superview.lock();
    // Cleared before the erase, because the superview's list may hold the last reference to this
    // view; no member is used after that.
    m_superview.reset();
    if (!parent) {
        return;
    }
    auto& siblings = parent->m_subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Window> View::window() const {
    requireMainThread("View::window");
    auto parent = m_superview.lock();
    return parent ? parent->window() : nullptr;
}

void View::setTag(long tag) {
    checkThread("View::setTag");
    m_tag = tag;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    checkThread("View::viewWithTag");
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
    checkThread("View::setHidden");
    if (hidden == m_hidden) {
        return;
    }
    // Marked while shown: a hidden view's marks draw nothing.
    if (hidden) {
        markNeedsRender();
    }
    m_hidden = hidden;
    if (!hidden) {
        markNeedsRender();
    }
}

void View::setAlpha(double alpha) {
    checkThread("View::setAlpha");
    if (alpha != m_alpha) {
        markNeedsRender();
    }
    m_alpha = alpha;
}

void View::setBackgroundColor(std::optional<Color> color) {
    checkThread("View::setBackgroundColor");
    if (color != m_backgroundColor) {
        markNeedsRender();
    }
    m_backgroundColor = color;
}

const std::shared_ptr<Layer>& View::layer() {
    if (!m_layer) {
        m_layer = Layer::createForView(weak_from_this());
    }
    return m_layer;
}

// Geometry

Point View::pointToSuperview(const Point& point) const {
    // Coordinates are taken relative to the middle of the bounds, transformed, then placed at the
    // center. With bounds (0, 100, 100, 50), center (50, 25) and no transform, (10, 110) becomes
    // (-40, -15) and then (10, 10).
    Point p = m_transform.apply(
        {point.x - m_bounds.x() - m_bounds.width() / 2, point.y - m_bounds.y() - m_bounds.height() / 2});
    return {p.x + m_center.x, p.y + m_center.y};
}

Point View::pointFromSuperview(const Point& point) const {
    Point p = m_transform.invert({point.x - m_center.x, point.y - m_center.y});
    return {p.x + m_bounds.x() + m_bounds.width() / 2, p.y + m_bounds.y() + m_bounds.height() / 2};
}

Point View::convertPointToView(const Point& point, const View* view) const {
    Point p = point;
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        if (v == view) {
            return p;
        }
        // The root's own center and transform are left out: p stays in the root's coordinates.
        if (v->m_superview.expired()) {
            break;
        }
        p = v->pointToSuperview(p);
    }
    // The target was not met on the way up, so the way leads down from the root; both views must
    // share it for the result to mean anything.
    return view ? view->convertPointFromView(p, nullptr) : p;
}

Point View::convertPointFromView(const Point& point, const View* view) const {
    Point root = view ? view->convertPointToView(point, nullptr) : point;
    // Holds this view first and the root last. The root is skipped on the way down, as the point
    // is already in its coordinates; for window, box, label only box and label convert.
    std::vector<const View*> chain;
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        chain.push_back(v);
    }
    // The root's own coordinates are the common ground; walk down from there.
    for (auto it = chain.rbegin() + 1; it < chain.rend(); ++it) {
        root = (*it)->pointFromSuperview(root);
    }
    return root;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    // Two opposite corners are converted; a negative scale can swap them, hence the minimum and
    // the absolute difference.
    Point a = convertPointToView(rect.origin, view);
    Point b = convertPointToView({rect.maxX(), rect.maxY()}, view);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool View::pointInside(const Point& point) const {
    return m_bounds.contains(point);
}

std::shared_ptr<View> View::hitTest(const Point& point) {
    // Tested before the subviews, so a subview is not hit where it sticks out of this view, nor
    // inside a hidden or disabled one.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point)) {
        return nullptr;
    }
    auto subviews = m_subviews;
    // From the last subview, the front one, to the first; with no hit below, this view takes the
    // point.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->pointFromSuperview(point))) {
            return hit;
        }
    }
    return shared_from_this();
}

// Touches

void View::touchesBegan(const Touches& touches, const Event& event) {
    if (auto parent = m_superview.lock()) {
        parent->touchesBegan(touches, event);
    }
}

void View::touchesMoved(const Touches& touches, const Event& event) {
    if (auto parent = m_superview.lock()) {
        parent->touchesMoved(touches, event);
    }
}

void View::touchesEnded(const Touches& touches, const Event& event) {
    if (auto parent = m_superview.lock()) {
        parent->touchesEnded(touches, event);
    }
}

void View::touchesCancelled(const Touches& touches, const Event& event) {
    if (auto parent = m_superview.lock()) {
        parent->touchesCancelled(touches, event);
    }
}

namespace {

std::weak_ptr<View>& firstResponderSlot() {
    // One slot for the whole program, held weakly, so a destroyed view simply reads as no first
    // responder.
    static std::weak_ptr<View> slot;
    return slot;
}

}  // namespace

bool View::becomeFirstResponder() {
    requireMainThread("View::becomeFirstResponder");
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // Asked after canBecomeFirstResponder, so a view that cannot take over does not end the
    // current editing. A refusal here leaves the old responder in place.
    if (auto current = currentFirstResponder(); current && !current->resignFirstResponder()) {
        return false;
    }
    firstResponderSlot() = weak_from_this();
    return true;
}

bool View::resignFirstResponder() {
    requireMainThread("View::resignFirstResponder");
    if (isFirstResponder()) {
        firstResponderSlot().reset();
    }
    return true;
}

bool View::isFirstResponder() const {
    return firstResponderSlot().lock().get() == this;
}

std::shared_ptr<View> View::currentFirstResponder() {
    return firstResponderSlot().lock();
}

bool View::endEditing(bool) {
    auto current = currentFirstResponder();
    // True when there is nothing to end: no first responder, or one outside this view's subtree.
    // Otherwise the responder itself decides.
    return !current || !current->isDescendantOfView(this) || current->resignFirstResponder();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    checkThread("View::addGestureRecognizer");
    ZK_ASSERT(recognizer, "View::addGestureRecognizer: no recognizer");
    // A recognizer serves one view. The old one must let go first, as its removal clears the
    // recognizer's view and would undo the new attachment.
    if (auto old = recognizer->view()) {
        old->removeGestureRecognizer(recognizer);
    }
    recognizer->attachTo(weak_from_this());
    m_recognizers.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    checkThread("View::removeGestureRecognizer");
    auto found = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (found != m_recognizers.end()) {
        // Done before the erase, since the caller's reference may be the very element being
        // erased.
        recognizer->attachTo({});
        m_recognizers.erase(found);
    }
}

// Layout

void View::resizeSubviews(const Size& oldSize) {
    if (!m_autoresizesSubviews) {
        return;
    }
    auto subviews = m_subviews;
    for (const auto& subview : subviews) {
        if (subview->m_translatesMask) {
            subview->autoresize(oldSize, m_bounds.size);
        }
    }
}

namespace {

// Shares `delta` among the flexible parts of one axis in proportion to their sizes (equally when
// they are all zero). Returns the new margin before and the new size.
std::pair<double, double> shareChange(double before, double size, double after, bool flexBefore, bool flexSize,
                                      bool flexAfter, double delta) {
    // Take before 20, size 60 and after 20, the last two flexible, and a delta of 40: total is 80,
    // the size gains 40 * 60 / 80 = 30, and {20, 90} is returned.
    double parts[3] = {before, size, after};
    bool flexible[3] = {flexBefore, flexSize, flexAfter};
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (flexible[i]) {
            total += std::max(parts[i], 0.0);
            ++count;
        }
    }
    if (count == 0) {
        return {before, size};
    }
    // Stops short of the margin after, which is simply what remains of the new extent.
    for (int i = 0; i < 2; ++i) {
        if (flexible[i]) {
            parts[i] += total > 0 ? delta * std::max(parts[i], 0.0) / total : delta / count;
        }
    }
    return {parts[0], parts[1]};
}

}  // namespace

void View::autoresize(const Size& oldSuper, const Size& newSuper) {
    unsigned mask = m_autoresizingMask;
    Rect f = frame();
    auto [x, width] = shareChange(f.x(), f.width(), oldSuper.width - f.maxX(), mask & AutoresizingFlexibleLeftMargin,
                                  mask & AutoresizingFlexibleWidth, mask & AutoresizingFlexibleRightMargin,
                                  newSuper.width - oldSuper.width);
    auto [y, height] = shareChange(f.y(), f.height(), oldSuper.height - f.maxY(), mask & AutoresizingFlexibleTopMargin,
                                   mask & AutoresizingFlexibleHeight, mask & AutoresizingFlexibleBottomMargin,
                                   newSuper.height - oldSuper.height);
    setFrame(Rect(x, y, width, height));
}

void View::addConstraint(const LayoutConstraint& constraint) {
    checkThread("View::addConstraint");
    m_constraints.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<LayoutConstraint>& constraints) {
    for (const auto& constraint : constraints) {
        addConstraint(constraint);
    }
}

void View::applyConstraints() {
    bool contentOnly = edgeConstraintsPinToContent();
    // Taken in the order added, each reading the frame its predecessors left, so of two that set
    // the same value the later wins.
    for (const auto& c : m_constraints) {
        auto item = c.item.lock();
        if (!item || item->m_superview.lock().get() != this) {
            continue;
        }
        Rect f = item->frame();
        const Size& outer = m_bounds.size;
        switch (c.attribute) {
            case LayoutAttribute::Leading:
                f.origin.x = c.constant;
                break;
            case LayoutAttribute::Top:
                f.origin.y = c.constant;
                break;
            case LayoutAttribute::Trailing:
                if (!contentOnly) {
                    // Trailing sets the width, not the position, as an inset from the right edge:
                    // in a 320-point view with x at 16 and a constant of 16 the width is 288.
                    f.size.width = outer.width - f.x() - c.constant;
                }
                break;
            case LayoutAttribute::Bottom:
                if (!contentOnly) {
                    f.size.height = outer.height - f.y() - c.constant;
                }
                break;
            case LayoutAttribute::Width:
                f.size.width = c.constant;
                break;
            case LayoutAttribute::Height:
                f.size.height = c.constant;
                break;
            case LayoutAttribute::CenterX:
                f.origin.x = outer.width / 2 - f.width() / 2 + c.constant;
                break;
            case LayoutAttribute::CenterY:
                f.origin.y = outer.height / 2 - f.height() / 2 + c.constant;
                break;
        }
        if (!(f == item->frame())) {
            item->setFrame(f);
        }
    }
}

void View::setNeedsLayout() {
    m_needsLayout = true;
    markNeedsRender();
    // One queued pass serves any number of calls. Off the main thread only the flag is set, and
    // layoutIfNeeded has to be called directly.
    if (m_layoutScheduled || !RunLoop::isMainThread()) {
        return;
    }
    m_layoutScheduled = true;
    DispatchQueue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            // Cleared before the pass, so a change made during it can queue another.
            self->m_layoutScheduled = false;
            self->layoutIfNeeded();
        }
    });
}

void View::layoutIfNeeded() {
    checkThread("View::layoutIfNeeded");
    if (m_needsLayout) {
        // Cleared first: a size change made by the steps below sets it again and is not lost.
        m_needsLayout = false;
        // Constraints held here in the order: positions first need sizes, so apply twice.
        applyConstraints();
        // CenterX added before Width 100, on an item of zero width in a 320-point view, first
        // gives x 160; this second pass corrects it to 110.
        applyConstraints();
        layoutSubviews();
    }
    // Subviews come after this view's own layout, which may resize them, and are visited even when
    // this view needed none. The copy allows for changes to the list meanwhile.
    auto subviews = m_subviews;
    for (const auto& subview : subviews) {
        subview->layoutIfNeeded();
    }
}

// Display

void View::setNeedsDisplay() {
    setNeedsDisplayInRect(m_bounds);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    checkThread("View::setNeedsDisplayInRect");
    m_dirtyRects.push_back(rect);
    markNeedsRender();
}

std::vector<Rect> View::takeDirtyRects() {
    checkThread("View::takeDirtyRects");
    return std::exchange(m_dirtyRects, {});
}

void View::drawRect(GraphicsContext&, const Rect&) {}

void View::markNeedsRender() {
    if (!RunLoop::isMainThread()) {
        return;  // trees drawn off the main thread are in no window
    }
    std::shared_ptr<const View> top = weak_from_this().lock();
    if (!top) {
        return;  // still being made
    }
    if (top->m_hidden) {
        return;  // nothing of it shows
    }
    // One hidden ancestor is enough to drop the mark, and a root that is no Window gets none.
    while (auto parent = top->m_superview.lock()) {
        top = parent;
        if (top->m_hidden) {
            return;
        }
    }
    if (auto window = std::dynamic_pointer_cast<const Window>(top)) {
        std::const_pointer_cast<Window>(window)->setNeedsRender();
    }
}

bool View::drawViewHierarchyInRect(const Rect& rect, bool /*afterScreenUpdates*/) {
    GraphicsContext* context = plat::currentContext();
    if (context == nullptr) {
        return false;
    }
    // Counts as drawn, and keeps the divisions below from a zero width or height.
    if (m_bounds.isEmpty()) {
        return true;
    }
    context->saveGState();
    // The calls act on a point in reverse order: the bounds origin is moved to zero, scaled, then
    // placed in rect. Bounds (0, 50, 100, 100) drawn into rect (10, 10, 200, 200) take (50, 100)
    // to (50, 50), (100, 100) and finally (110, 110).
    context->translateCTM(rect.x(), rect.y());
    context->scaleCTM(rect.width() / m_bounds.width(), rect.height() / m_bounds.height());
    context->translateCTM(-m_bounds.x(), -m_bounds.y());
    ViewRenderer::renderView(*context, *this);
    context->restoreGState();
    return true;
}

// Animations

void View::animateWithDuration(double duration, const Animations& animations, Completion completion) {
    animateWithDuration(duration, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, const Animations& animations, Completion completion) {
    if (animations) {
        // The changes apply at once, even with a delay; only the completion waits, 0.4 s for a
        // duration of 0.3 and a delay of 0.1.
        animations();
    }
    if (!completion) {
        return;
    }
    auto done = [completion = std::move(completion)] { completion(true); };
    if (duration + delay > 0) {
        DispatchQueue::main().after(duration + delay, std::move(done));
    } else {
        // Even with no time to wait the completion is queued, so it does not run in the middle of
        // the caller's work.
        DispatchQueue::main().async(std::move(done));
    }
}

void View::transitionWithView(const std::shared_ptr<View>&, double duration, const Animations& animations,
                              Completion completion) {
    animateWithDuration(duration, animations, std::move(completion));
}

}  // namespace plat::ui
