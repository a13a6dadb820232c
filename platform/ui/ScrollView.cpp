/*
 * Turns pans, pinches and direct calls into moves of the bounds origin. They meet in changeOffset,
 * which moves the bounds, lets a subclass react and then tells the delegate. A drag runs through
 * handlePan to endDrag, which picks a target; decelerateTo and step then walk there in delayed
 * blocks on the main queue. m_generation ties those blocks to their own deceleration, so one left
 * over from a stopped run does nothing. Zooms pass through applyZoom, which updates the content
 * size before it moves the offset.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/Create.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RefreshControl.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {

// From 100 points away the steps leave 85, then 72.25; about 30 of them, half a second, reach the
// target.
constexpr double kApproach = 0.15;       // share of the way to the target covered per step
constexpr double kFlingReach = 0.5;      // seconds of fling velocity the content travels
constexpr double kPagingVelocity = 100;  // points per second that turn the page
// endDrag starts no deceleration below this distance; step uses twice as much to decide that it
// has arrived.
constexpr double kSettled = 0.5;         // points from the target that count as there

}  // namespace

using State = GestureRecognizerState;

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) {
    return ui::create<ScrollView>(frame);
}

// Calls shared_from_this, so a shared_ptr must already own the view; the constructor would be too
// early. The recognizers' callbacks hold the view weakly because the view owns the recognizers,
// and a strong capture would keep both alive for good.
void ScrollView::init() {
    View::init();
    setClipsToBounds(true);
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
    m_pan = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->handlePan();
        }
    });
    m_pinch = std::make_shared<PinchGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->handlePinch();
        }
    });
    m_pan->setMayBegin([weak](Point travel) {
        auto self = weak.lock();
        return !self || self->mayTakeDrag(travel);
    });
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_pinch);
}

// Without a scroll view among its ancestors, at whatever depth, the view takes the drag. Otherwise
// the room left on the main axis decides: at offset 0 with no inset, a finger moving right finds 0
// points of room and the drag is refused, while moving left is accepted if the maximum is above 1.
// Equal travel on both axes counts as horizontal.
bool ScrollView::mayTakeDrag(const Point& travel) const {
    bool nested = false;
    for (auto v = superview(); v && !nested; v = v->superview()) {
        nested = std::dynamic_pointer_cast<ScrollView>(v) != nullptr;
    }
    if (!nested) {
        return true;
    }
    // The content moves against the finger.
    const Point offset = contentOffset();
    const Point low = minimumOffset();
    const Point high = maximumOffset();
    if (std::abs(travel.x) >= std::abs(travel.y)) {
        return travel.x < 0 ? high.x - offset.x > 1 : offset.x - low.x > 1;
    }
    return travel.y < 0 ? high.y - offset.y > 1 : offset.y - low.y > 1;
}

// Offsets

bool ScrollView::canScrollHorizontally() const {
    return m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width() ||
           m_alwaysBounceHorizontal;
}

bool ScrollView::canScrollVertically() const {
    return m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height() ||
           m_alwaysBounceVertical;
}

Point ScrollView::minimumOffset() const {
    return {-m_contentInset.left, -m_contentInset.top};
}

// Content 1000 high with a bottom inset of 20 in a view 480 high gives 540. Content shorter than
// the view would give a negative number, so the minimum takes over; this also keeps low <= high,
// which std::clamp requires in clamped.
Point ScrollView::maximumOffset() const {
    Point low = minimumOffset();
    return {std::max(low.x, m_contentSize.width + m_contentInset.right - bounds().width()),
            std::max(low.y, m_contentSize.height + m_contentInset.bottom - bounds().height())};
}

Point ScrollView::clamped(Point offset) const {
    Point low = minimumOffset();
    Point high = maximumOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

// An unchanged offset returns early, so neither the subclass nor the delegate hears of it. The
// bounds are set first because both may read contentOffset while they are being told.
void ScrollView::changeOffset(const Point& offset) {
    if (offset == contentOffset()) {
        return;
    }
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    contentOffsetDidChange();
    if (auto d = delegate()) {
        d->scrollViewDidScroll(*this);
    }
}

// Leaves a running deceleration alone: its next step starts from this offset and still heads for
// the old target.
void ScrollView::setContentOffset(const Point& offset) {
    changeOffset(offset);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    // A step still waiting would otherwise pull the content back towards the old target.
    stopDecelerating();
    changeOffset(offset);
    if (animated) {
        // The block holds the view weakly and looks up the delegate when it fires, so a view
        // released meanwhile is skipped and a new delegate gets the event.
        DispatchQueue::main().after(kAnimationDuration, [weak = weak_from_this()] {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (auto d = self ? self->delegate() : nullptr) {
                d->scrollViewDidEndScrollingAnimation(*self);
            }
        });
    }
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point offset = contentOffset();
    const Size& visible = bounds().size;
    if (rect.x() < offset.x) {
        offset.x = rect.x();
    } else if (rect.maxX() > offset.x + visible.width) {
        // Moves just far enough to show the far edge: with 320 visible from 0, a rectangle from
        // 400 to 500 gives 180. One wider than the view, say 50 to 450, gives 50 instead of 130,
        // so its near edge shows.
        offset.x = std::min(rect.x(), rect.maxX() - visible.width);
    }
    if (rect.y() < offset.y) {
        offset.y = rect.y();
    } else if (rect.maxY() > offset.y + visible.height) {
        offset.y = std::min(rect.y(), rect.maxY() - visible.height);
    }
    setContentOffset(clamped(offset), animated);
}

void ScrollView::scrollToTop() {
    auto d = delegate();
    if (!m_scrollsToTop || (d && !d->scrollViewShouldScrollToTop(*this))) {
        return;
    }
    changeOffset({contentOffset().x, minimumOffset().y});
    if (d) {
        d->scrollViewDidScrollToTop(*this);
    }
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
    if (m_refreshControl) {
        m_refreshControl->removeFromSuperview();
    }
    m_refreshControl = std::move(control);
    if (m_refreshControl) {
        // The frame ends at y 0, right above the content, so it comes into sight only when the
        // offset goes negative.
        m_refreshControl->setFrame(Rect(0, -kPullDistance, bounds().width(), kPullDistance));
        insertSubview(m_refreshControl, 0);
    }
}

// Dragging

void ScrollView::handlePan() {
    switch (m_pan->state()) {
        case State::Began:
            // m_dragging stays false here, so the later moves and the end of this pan are ignored
            // too, even if scrolling is enabled halfway.
            if (!m_scrollEnabled) {
                return;
            }
            stopDecelerating();
            m_dragStartOffset = contentOffset();
            m_tracking = true;
            m_dragging = true;
            if (auto d = delegate()) {
                d->scrollViewWillBeginDragging(*this);
            }
            [[fallthrough]];
        case State::Changed: {
            if (!m_dragging) {
                return;
            }
            Point t = m_pan->translationInView(this);
            // Each move is worked out from the offset at the drag's start and the whole
            // translation, so the halving below doesn't build up from one event to the next. An
            // axis that can't scroll keeps its present offset.
            Point wanted{canScrollHorizontally() ? m_dragStartOffset.x - t.x : contentOffset().x,
                         canScrollVertically() ? m_dragStartOffset.y - t.y : contentOffset().y};
            Point inside = clamped(wanted);
            // With a minimum of 0, a finger pulling 120 points down wants -120 and gets -60, just
            // enough to begin refreshing. Without bouncing the offset stops at the edge, short of
            // that threshold.
            if (m_bounces) {
                inside = {inside.x + (wanted.x - inside.x) / 2, inside.y + (wanted.y - inside.y) / 2};
            }
            changeOffset(inside);
            if (m_refreshControl && !m_refreshControl->isRefreshing() &&
                contentOffset().y <= minimumOffset().y - kPullDistance) {
                // The flag is set before the event goes out, so a handler that calls endRefreshing
                // straight away isn't overridden afterwards.
                m_refreshControl->beginRefreshing();
                m_refreshControl->sendActionsForControlEvents(ControlEventValueChanged);
            }
            break;
        }
        case State::Ended:
        case State::Cancelled:
            if (m_dragging) {
                endDrag();
            }
            break;
        default:
            break;
    }
}

void ScrollView::endDrag() {
    Point v = m_pan->velocityInView(this);
    Point velocity{canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0};  // content's, points/s
    Point offset = contentOffset();
    Point target;
    if (m_pagingEnabled) {
        const Size& page = bounds().size;
        // With pages of 320 and a drag begun at 320, lifting at 400 gives current 1.25: at 500
        // points per second floor + 1 picks page 2, offset 640, while a slow lift rounds back to
        // page 1. An empty page size returns the offset as it is, avoiding a division by zero.
        auto settle = [](double at, double start, double speed, double size, double low, double high) {
            if (size <= 0) {
                return at;
            }
            double current = at / size;
            double startPage = std::round(start / size);
            double chosen = speed > kPagingVelocity    ? std::floor(current) + 1
                            : speed < -kPagingVelocity ? std::ceil(current) - 1
                                                       : std::round(current);
            // A drag that already reached page 2.3 from page 1 would pick page 3 when flung; this
            // holds it to page 2. The clamp after it handles a last page that is only partly
            // filled.
            chosen = std::clamp(chosen, startPage - 1, startPage + 1);
            return std::clamp(chosen * size, low, high);
        };
        Point low = minimumOffset();
        Point high = maximumOffset();
        target = {settle(offset.x, m_dragStartOffset.x, velocity.x, page.width, low.x, high.x),
                  settle(offset.y, m_dragStartOffset.y, velocity.y, page.height, low.y, high.y)};
    } else {
        // At 1000 points per second the content aims 500 points further. Content pulled past an
        // edge gets the edge as its target, so springing back is an ordinary deceleration.
        target = clamped({offset.x + velocity.x * kFlingReach, offset.y + velocity.y * kFlingReach});
    }
    if (auto d = delegate()) {
        // Whatever target the delegate leaves is used without another clamp.
        d->scrollViewWillEndDragging(*this, {velocity.x / 1000, velocity.y / 1000}, &target);
    }
    m_dragging = false;
    m_tracking = false;
    bool decelerate = std::hypot(target.x - offset.x, target.y - offset.y) >= kSettled;
    if (auto d = delegate()) {
        d->scrollViewDidEndDragging(*this, decelerate);
    }
    if (decelerate) {
        decelerateTo(target);
    } else {
        changeOffset(target);
    }
}

void ScrollView::decelerateTo(Point target) {
    m_decelerating = true;
    m_decelerationTarget = target;
    // Taken before the delegate is told: if it stops the deceleration in that call, the step
    // scheduled below carries an outdated number and drops out.
    unsigned generation = ++m_generation;
    if (auto d = delegate()) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    scheduleStep(generation);
}

void ScrollView::step(unsigned generation) {
    if (generation != m_generation || !m_decelerating) {
        return;
    }
    Point at = contentOffset();
    Point target = m_decelerationTarget;
    // Covering a share of the remaining way would only creep closer, so the last point is taken in
    // one move.
    bool arrived = std::hypot(target.x - at.x, target.y - at.y) < kSettled * 2;
    changeOffset(arrived ? target : Point{at.x + (target.x - at.x) * kApproach, at.y + (target.y - at.y) * kApproach});
    if (arrived) {
        m_decelerating = false;
        if (auto d = delegate()) {
            d->scrollViewDidEndDecelerating(*this);
        }
        return;
    }
    scheduleStep(generation);
}

void ScrollView::scheduleStep(unsigned generation) {
    DispatchQueue::main().after(kStepInterval, [weak = weak_from_this(), generation] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
            self->step(generation);
        }
    });
}

// Sends no did-end-decelerating; the waiting step finds a newer generation and returns.
void ScrollView::stopDecelerating() {
    ++m_generation;
    m_decelerating = false;
}

// Zooming

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

// The anchor is in bounds coordinates, offset included, and stays under the fingers: at offset 100
// an anchor of 150 is 50 points into the view, and doubling the scale gives 150 * 2 - 50 = 250, so
// the same content is again at 50. The clamp may shift it near an edge.
void ScrollView::applyZoom(double scale, const Point& anchor) {
    auto view = zoomingView();
    if (!view) {
        return;
    }
    double ratio = scale / m_zoomScale;
    m_zoomScale = scale;
    zoomScaleDidChange();
    view->setTransform(Transform::scale(scale, scale));
    view->setCenter({view->bounds().width() * scale / 2, view->bounds().height() * scale / 2});
    // Has to come before clamped below, which takes the largest offset from the content size.
    m_contentSize = view->frame().size;
    Point offset = contentOffset();
    Point onScreen{anchor.x - offset.x, anchor.y - offset.y};
    changeOffset(clamped({anchor.x * ratio - onScreen.x, anchor.y * ratio - onScreen.y}));
    if (auto d = delegate()) {
        d->scrollViewDidZoom(*this);
    }
}

void ScrollView::setZoomScale(double scale, bool animated) {
    // The inner max keeps the limits in order when the maximum is below the minimum; the minimum
    // then wins.
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    applyZoom(scale, {contentOffset().x + bounds().width() / 2, contentOffset().y + bounds().height() / 2});
    if (!animated) {
        return;
    }
    endZoomingLater();
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    if (rect.isEmpty() || !zoomingView()) {
        return;
    }
    // The rectangle is in the zooming view's own coordinates.
    double scale = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    setZoomScale(scale, false);
    changeOffset(clamped({rect.midX() * scale - bounds().width() / 2, rect.midY() * scale - bounds().height() / 2}));
    if (!animated) {
        return;
    }
    endZoomingLater();
}

void ScrollView::endZoomingLater() {
    DispatchQueue::main().after(kAnimationDuration, [weak = weak_from_this()] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (auto d = self ? self->delegate() : nullptr) {
            d->scrollViewDidEndZooming(*self, self->zoomingView(), self->m_zoomScale);
        }
    });
}

void ScrollView::handlePinch() {
    auto view = zoomingView();
    if (!view) {
        return;
    }
    switch (m_pinch->state()) {
        case State::Began:
            stopDecelerating();
            m_zooming = true;
            m_pinchStartScale = m_zoomScale;
            if (auto d = delegate()) {
                d->scrollViewWillBeginZooming(*this, view);
            }
            [[fallthrough]];
        case State::Changed: {
            // The pinch's scale is applied to the zoom at its start, not to the current one, which
            // would compound it at each move. At a limit the result stops changing, and no
            // did-zoom is sent.
            double scale = std::clamp(m_pinchStartScale * m_pinch->scale(), m_minimumZoomScale,
                                      std::max(m_minimumZoomScale, m_maximumZoomScale));
            if (scale != m_zoomScale) {
                applyZoom(scale, m_pinch->locationInView(this));
            }
            break;
        }
        case State::Ended:
        case State::Cancelled:
            m_zooming = false;
            if (auto d = delegate()) {
                d->scrollViewDidEndZooming(*this, view, m_zoomScale);
            }
            break;
        default:
            break;
    }
}

}  // namespace plat::ui
