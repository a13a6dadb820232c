/*
 * Shows one picture inside an inner scroll view, scaled down to fit and kept in the middle.
 * setImage builds a fresh image view, pins it into the scroll view and calls adjustZoomFactor to
 * set the scale; zoom events come back to scrollViewDidZoom, which resizes the content and calls
 * recenterImageView. Layout passes and size changes run the same fit and centring again. Events of
 * the two inner views go on to a weakly held delegate. init must have run before a picture or
 * colour is set, because both use the scroll view unchecked.
 */
#include "app/photos/ZKImageScrollView.h"

#include "app/photos/ZorkonViewPictures.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

// One picture: the same object, or a copy sharing its pixels and shown alike.
bool imageScrollViewSamePicture(const std::shared_ptr<const plat::Image>& a,
                                const std::shared_ptr<const plat::Image>& b) {
    if (a == b) {
        return true;
    }
    // One null against a picture counts as a change. Scale and orientation are compared because
    // they alter how the same pixels look: 200 by 100 pixels at scale 2 take up half the width and
    // height they take at scale 1.
    return a && b && a->pixels() == b->pixels() && a->width() == b->width() && a->height() == b->height() &&
           a->scale() == b->scale() && a->orientation() == b->orientation();
}

// Pins `view` to the edges of its superview `holder` by the two visual formats.
void imageScrollViewPin(plat::ui::View& holder, const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
    // The key must be the very name written between the brackets, since the format finds its view
    // by it.
    const std::map<std::string, std::shared_ptr<plat::ui::View>> views{{name, view}};
    holder.addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("H:|[" + name + "]|", views));
    holder.addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("V:|[" + name + "]|", views));
}

}  // namespace

using plat::ui::ScrollView;

std::shared_ptr<ZKImageScrollView> ZKImageScrollView::create(const plat::Rect& frame) {
    return plat::ui::create<ZKImageScrollView>(frame);
}

void ZKImageScrollView::init() {
    View::init();
    setAutoresizingMask(plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleWidth |
                        plat::ui::AutoresizingFlexibleRightMargin | plat::ui::AutoresizingFlexibleTopMargin |
                        plat::ui::AutoresizingFlexibleHeight | plat::ui::AutoresizingFlexibleBottomMargin);
    setAutoresizesSubviews(true);
    m_scrollView = ScrollView::create(plat::Rect(0, 0, frame().width(), frame().height()));
    m_scrollView->setAutoresizesSubviews(true);
    m_scrollView->setUserInteractionEnabled(true);
    m_scrollView->setMultipleTouchEnabled(true);
    // shared_from_this needs a shared_ptr that already owns the object, so this wiring is done in
    // init and not in a constructor.
    m_scrollView->setDelegate(std::static_pointer_cast<ZKImageScrollView>(shared_from_this()));
    addSubview(m_scrollView);
    // Turned off so that the autoresizing mask adds no constraints of its own that could clash
    // with the pinned edges.
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    imageScrollViewPin(*this, "scrollView", m_scrollView);
}

ZKImageScrollView::~ZKImageScrollView() {
    // scrollView() and imageView() hand the inner views out, so another owner can keep them alive
    // longer than this view; clearing their delegate cuts the tie back to it.
    if (m_scrollView) {
        m_scrollView->setDelegate({});
    }
    if (m_imageView) {
        m_imageView->setDelegate({});
    }
    m_thumbnailImage = nullptr;
    if (m_thumbnailLayer) {
        m_thumbnailLayer->setContents(nullptr);
    }
}

void ZKImageScrollView::setImage(std::shared_ptr<const plat::Image> image) {
    // Returning here also leaves the zoom, the scroll position and any thumbnail as they are, so
    // giving the same picture again does not throw the user back to the fit scale.
    if (imageScrollViewSamePicture(image, m_image)) {
        return;
    }
    m_image = std::move(image);
    // The thumbnail goes even when the new picture is null; left in place, its layer above the
    // scroll view would cover the new picture.
    if (m_thumbnailLayer) {
        m_thumbnailLayer->setContents(nullptr);
        m_thumbnailLayer->removeFromSuperlayer();
    }
    m_thumbnailLayer = nullptr;
    m_thumbnailImage = nullptr;
    if (m_imageView) {
        m_imageView->setDelegate({});
        m_imageView->removeFromSuperview();
        m_imageView = nullptr;
    }
    // With no picture nothing is built, and adjustZoomFactor below returns early, so the scroll
    // view keeps its former content size and scale.
    if (m_image) {
        m_imageView = plat::ui::TapDetectingImageView::create(m_image);
        m_imageView->setDelegate(std::static_pointer_cast<ZKImageScrollView>(shared_from_this()));
        m_imageView->setUserInteractionEnabled(true);
        m_scrollView->addSubview(m_imageView);
        imageScrollViewPin(*m_scrollView, "imageView", m_imageView);
        m_scrollView->setContentSize(m_image->size());
    }
    adjustZoomFactor();
    m_scrollView->setMaximumZoomScale(kMaximumZoomScale);
    setNeedsDisplay();
}

void ZKImageScrollView::setThumbnailImage(std::shared_ptr<const plat::Image> image) {
    if (image == m_thumbnailImage) {
        return;
    }
    m_thumbnailImage = std::move(image);
    if (!m_thumbnailImage) {
        return;
    }
    const plat::Size thumb = m_thumbnailImage->size();
    if (thumb.width <= 0 || thumb.height <= 0) {
        return;  // nothing to stretch
    }
    // The smaller ratio keeps the whole thumbnail in view, and unlike the picture it may be
    // enlarged: in a 300 by 400 frame a 100 by 100 thumbnail gets s = min(3, 4) = 3, so its layer
    // is 300 by 300 and starts at (0, 50).
    const double s = std::min(frame().width() / thumb.width, frame().height() / thumb.height);
    m_thumbnailLayer = plat::ui::Layer::create();
    m_thumbnailLayer->setFrame(plat::Rect((bounds().width() - s * thumb.width) * 0.5,
                                          (bounds().height() - s * thumb.height) * 0.5, s * thumb.width,
                                          s * thumb.height));
    m_thumbnailLayer->setContents(m_thumbnailImage);
    m_thumbnailLayer->setZPosition(1);  // above the scroll view
    layer()->addSublayer(m_thumbnailLayer);
    m_thumbnailLayer->setBackgroundColor(plat::Color::greenColor());
    setNeedsDisplay();
}

void ZKImageScrollView::setBackgroundColor(std::optional<plat::Color> color) {
    View::setBackgroundColor(color);
    m_scrollView->setBackgroundColor(color);
}

plat::Image ZKImageScrollView::screenshot() {
    // The shot is of the inner scroll view, so a thumbnail, whose layer hangs on this view's own
    // layer, is not in it.
    return Zorkon::screenshotWithScale(*m_scrollView, 0.0);
}

// Fit

void ZKImageScrollView::adjustZoomFactor() {
    if (!m_image || !m_imageView) {
        return;
    }
    const plat::Size size = m_image->size();
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    // The smaller ratio wins, capped at 1: a 640 by 480 picture in a 320 by 480 box gives min(0.5,
    // 1) = 0.5, while a 100 by 100 one gives 3.2 and stays at 1.
    const float w = float(m_scrollView->frame().width() / size.width);
    const float h = float(m_scrollView->frame().height() / size.height);
    const float fit = std::min(w, h);
    const float z = fit > 1.0f ? 1.0f : fit;
    m_scrollView->setContentSize(size);
    m_scrollView->setMinimumZoomScale(z);
    m_scrollView->setZoomScale(z);
    // At scale 1 the handler is called directly, so content size and centring are settled even if
    // setting the scale changed nothing and brought no zoom event. The delegate hears this call as
    // a zoom too.
    if (m_scrollView->minimumZoomScale() == 1.0) {
        scrollViewDidZoom(*m_scrollView);
    }
}

void ZKImageScrollView::recenterImageView() {
    if (!m_imageView) {
        return;
    }
    // The frame is read, not the image's own size, because the frame includes the zoom.
    const plat::Size image = m_imageView->frame().size;
    const plat::Size box = m_scrollView->bounds().size;
    plat::EdgeInsets inset;
    // The two insets cancel out, so the picture is moved without adding room to scroll: 200 wide
    // in a box 300 wide gives left 50 and right -50, and the offset below becomes -50. On an axis
    // where the picture fills the box the offset is left alone.
    if (box.width > image.width) {
        inset.left = (box.width - image.width) * 0.5;
        inset.right = (box.width - image.width) * -0.5;
    }
    if (box.height > image.height) {
        inset.top = (box.height - image.height) * 0.5;
        inset.bottom = (box.height - image.height) * -0.5;
    }
    m_scrollView->setContentInset(inset);
    // The inset alone does not move what is shown: a picture smaller than the box sits in its middle
    // at once, also when it arrives after the last layout pass.
    plat::Point offset = m_scrollView->contentOffset();
    if (box.width > image.width) {
        offset.x = -inset.left;
    }
    if (box.height > image.height) {
        offset.y = -inset.top;
    }
    if (offset.x != m_scrollView->contentOffset().x || offset.y != m_scrollView->contentOffset().y) {
        m_scrollView->setContentOffset(offset);
    }
}

plat::Rect ZKImageScrollView::zoomRectForScale(float scale, plat::Point center) const {
    // The higher the scale, the smaller the area that has to fill the view: a 300 by 450 frame at
    // scale 1.5 around (150, 200) gives 200 by 300 from (50, 50). The scale must be above zero.
    const double width = m_scrollView->frame().width() / scale;
    const double height = m_scrollView->frame().height() / scale;
    return plat::Rect(center.x - width * 0.5, center.y - height * 0.5, width, height);
}

void ZKImageScrollView::layoutSubviews() {
    // Fitting comes first because centring measures the zoomed frame. A layout pass therefore
    // returns the picture to the fit scale.
    adjustZoomFactor();
    recenterImageView();
    View::layoutSubviews();
}

void ZKImageScrollView::boundsSizeDidChange(const plat::Size& oldSize) {
    View::boundsSizeDidChange(oldSize);
    adjustZoomFactor();
    recenterImageView();
    setNeedsDisplay();
}

// The inner scroll view

std::shared_ptr<plat::ui::View> ZKImageScrollView::viewForZoomingInScrollView(ScrollView&) {
    return m_imageView;
}

void ZKImageScrollView::scrollViewDidZoom(ScrollView& scrollView) {
    // The zoomed picture's size taken to whole points, one more each way.
    if (m_imageView) {
        // A zoomed frame of 150.4 by 99.6 gives a content size of 151 by 101.
        const plat::Size zoomed = m_imageView->frame().size;
        scrollView.setContentSize(
            {double(std::round(float(zoomed.width)) + 1.0f), double(std::round(float(zoomed.height)) + 1.0f)});
    }
    // Centring comes before the delegate is told, so the delegate sees the settled position.
    recenterImageView();
    if (auto d = delegate(); d && d->respondsToScrollViewDidZoom()) {
        d->scrollViewDidZoom(scrollView);
    }
}

void ZKImageScrollView::scrollViewDidScroll(ScrollView& scrollView) {
    // This and the scroll forwarders below lock the weak delegate for the length of the call, so
    // it cannot vanish midway, and ask the matching responds method first, since a delegate may
    // leave any of these events out.
    if (auto d = delegate(); d && d->respondsToScrollViewDidScroll()) {
        d->scrollViewDidScroll(scrollView);
    }
}

void ZKImageScrollView::scrollViewWillBeginDragging(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewWillBeginDragging()) {
        d->scrollViewWillBeginDragging(scrollView);
    }
}

void ZKImageScrollView::scrollViewWillEndDragging(ScrollView& scrollView, plat::Point velocity,
                                                  plat::Point* targetContentOffset) {
    if (auto d = delegate(); d && d->respondsToScrollViewWillEndDragging()) {
        d->scrollViewWillEndDragging(scrollView, velocity, targetContentOffset);
    }
}

void ZKImageScrollView::scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {
    if (auto d = delegate(); d && d->respondsToScrollViewDidEndDragging()) {
        d->scrollViewDidEndDragging(scrollView, decelerate);
    }
}

void ZKImageScrollView::scrollViewWillBeginDecelerating(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewWillBeginDecelerating()) {
        d->scrollViewWillBeginDecelerating(scrollView);
    }
}

void ZKImageScrollView::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewDidEndDecelerating()) {
        d->scrollViewDidEndDecelerating(scrollView);
    }
}

void ZKImageScrollView::scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewDidEndScrollingAnimation()) {
        d->scrollViewDidEndScrollingAnimation(scrollView);
    }
}

void ZKImageScrollView::scrollViewWillBeginZooming(ScrollView& scrollView,
                                                   const std::shared_ptr<plat::ui::View>& view) {
    if (auto d = delegate(); d && d->respondsToScrollViewWillBeginZooming()) {
        d->scrollViewWillBeginZooming(scrollView, view);
    }
}

void ZKImageScrollView::scrollViewDidEndZooming(ScrollView& scrollView, const std::shared_ptr<plat::ui::View>& view,
                                                double scale) {
    if (auto d = delegate(); d && d->respondsToScrollViewDidEndZooming()) {
        d->scrollViewDidEndZooming(scrollView, view, scale);
    }
}

bool ZKImageScrollView::scrollViewShouldScrollToTop(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewShouldScrollToTop()) {
        return d->scrollViewShouldScrollToTop(scrollView);
    }
    // With no delegate, or one that does not answer this question, scrolling to the top is
    // allowed.
    return true;
}

void ZKImageScrollView::scrollViewDidScrollToTop(ScrollView& scrollView) {
    if (auto d = delegate(); d && d->respondsToScrollViewDidScrollToTop()) {
        d->scrollViewDidScrollToTop(scrollView);
    }
}

// Taps

void ZKImageScrollView::tapDetectingImageViewGotSingleTapAtPoint(plat::ui::TapDetectingImageView& view,
                                                                 plat::Point point) {
    if (auto d = delegate()) {
        d->tapDetectingImageViewGotSingleTapAtPoint(view, point);
    }
}

void ZKImageScrollView::tapDetectingImageViewGotDoubleTapAtPoint(plat::ui::TapDetectingImageView& view,
                                                                 plat::Point point) {
    // A double tap asks for one and a half times the present scale, 0.5 becoming 0.75, around the
    // tapped point. The request is not cut to kMaximumZoomScale here; that limit is set on the
    // scroll view.
    const float scale = float(m_scrollView->zoomScale() * 1.5);
    m_scrollView->zoomToRect(zoomRectForScale(scale, point), true);
    if (auto d = delegate()) {
        d->tapDetectingImageViewGotDoubleTapAtPoint(view, point);
    }
}

void ZKImageScrollView::tapDetectingImageViewGotTwoFingerTapAtPoint(plat::ui::TapDetectingImageView& view,
                                                                    plat::Point point) {
    if (auto d = delegate()) {
        d->tapDetectingImageViewGotTwoFingerTapAtPoint(view, point);
    }
}
