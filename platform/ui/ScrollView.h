#pragma once
// A view whose bounds origin is the content offset. Its pan recognizer drags the content (past an
// edge by half the finger's travel when it bounces); on lifting, a moving finger flings it, and it
// decelerates to its target in 60 Hz steps of plat::Clock, or, paging, settles on the next page
// in the fling's direction (at most one page from where the drag began). Its pinch recognizer
// zooms the delegate's zooming view about the fingers' centre, within the zoom limits; the zooming
// view keeps its frame origin at the content origin and the content size follows its frame.
//
// A scroll view inside another one takes a drag only when it can move more than a point the way
// the finger goes (along the finger's main axis); otherwise the drag goes to the outer one.
//
// isDragging is true from the drag's first move until the finger lifts: it is already false in
// did-end-dragging. The delegate is weak and may be replaced at any time.

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace plat::ui {

class PanGestureRecognizer;
class RefreshControl;
class PinchGestureRecognizer;

class ScrollView : public View {
public:
    static constexpr double kStepInterval = 1.0 / 60;
    static constexpr double kAnimationDuration = 0.3;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});

    using View::View;
    void init() override;
    std::string className() const override { return "UIScrollView"; }
    bool edgeConstraintsPinToContent() const override { return true; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(const Point& offset);
    // Animated: the offset is set at once and did-end-scrolling-animation follows after
    // kAnimationDuration.
    void setContentOffset(const Point& offset, bool animated);
    const Size& contentSize() const { return m_contentSize; }
    void setContentSize(const Size& size) { m_contentSize = size; }
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& inset) { m_contentInset = inset; }
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { m_pagingEnabled = paging; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }

    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    // Sends did-zoom; animated, did-end-zooming follows after kAnimationDuration.
    void setZoomScale(double scale, bool animated = false);
    void zoomToRect(const Rect& rect, bool animated);

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return m_pinch; }

    // The status bar's tap: scrolls to the top when allowed.
    void scrollToTop();

    // Pulled kPullDistance points past the top while dragging, it begins refreshing and sends
    // value-changed.
    static constexpr double kPullDistance = 60;
    const std::shared_ptr<RefreshControl>& refreshControl() const { return m_refreshControl; }
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

protected:
    // Before did-scroll is sent (table and collection views place their cells here).
    virtual void contentOffsetDidChange() {}
    // The view that pinches zoom: the delegate's, unless a subclass zooms content of its own.
    virtual std::shared_ptr<View> zoomingView();
    // After the zoom scale changed, before the offset follows it.
    virtual void zoomScaleDidChange() {}

private:
    void handlePan();
    void handlePinch();
    void endDrag();
    void decelerateTo(Point target);
    void step(unsigned generation);
    void scheduleStep(unsigned generation);
    void endZoomingLater();
    void stopDecelerating();
    void applyZoom(double scale, const Point& anchor);
    Point minimumOffset() const;
    Point maximumOffset() const;
    Point clamped(Point offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool mayTakeDrag(const Point& travel) const;
    void changeOffset(const Point& offset);

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_showsHorizontal = true;
    bool m_showsVertical = true;
    bool m_scrollsToTop = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_zooming = false;
    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    double m_zoomScale = 1;
    double m_pinchStartScale = 1;
    Point m_dragStartOffset;
    Point m_decelerationTarget;
    unsigned m_generation = 0;  // steps of an older deceleration stop
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    std::shared_ptr<RefreshControl> m_refreshControl;
};

}  // namespace plat::ui
