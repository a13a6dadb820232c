#pragma once
// What a scroll view tells its delegate. Each event has a respondsTo…() that a delegate
// overriding the event overrides too, for callers that forward only what is implemented.
// Velocities are in points per millisecond, as UIKit gives them.

#include "platform/ui/Geometry.h"

#include <memory>

namespace plat::ui {

class ScrollView;
class View;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual bool respondsToScrollViewDidScroll() const { return false; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual bool respondsToScrollViewDidZoom() const { return false; }
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual bool respondsToScrollViewWillBeginDragging() const { return false; }
    // The delegate may move *targetContentOffset.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point* /*targetContentOffset*/) {}
    virtual bool respondsToScrollViewWillEndDragging() const { return false; }
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
    virtual bool respondsToScrollViewDidEndDragging() const { return false; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual bool respondsToScrollViewWillBeginDecelerating() const { return false; }
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual bool respondsToScrollViewDidEndDecelerating() const { return false; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool respondsToScrollViewDidEndScrollingAnimation() const { return false; }
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual bool respondsToViewForZoomingInScrollView() const { return false; }
    virtual void scrollViewWillBeginZooming(ScrollView&, const std::shared_ptr<View>&) {}
    virtual bool respondsToScrollViewWillBeginZooming() const { return false; }
    virtual void scrollViewDidEndZooming(ScrollView&, const std::shared_ptr<View>&, double /*scale*/) {}
    virtual bool respondsToScrollViewDidEndZooming() const { return false; }
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual bool respondsToScrollViewShouldScrollToTop() const { return false; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
    virtual bool respondsToScrollViewDidScrollToTop() const { return false; }
};

}  // namespace plat::ui
