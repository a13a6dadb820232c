#pragma once
// One picture the user can pinch-zoom, pan and double-tap to enlarge. The picture is shown whole
// (never enlarged past its own size) and centred; it zooms up to 1.5. While the picture is still
// loading, a thumbnail may stand in for it, stretched to fit on a green layer above everything.
// Every tap on the picture and every scroll or zoom event of the inner scroll view goes on to
// the delegate, the double tap after the view has zoomed. Main thread only.

#include "app/photos/ZKImageScrollViewDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapDetectingImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace plat::ui {
class Layer;
}

class ZKImageScrollView : public plat::ui::View,
                          public plat::ui::ScrollViewDelegate,
                          public plat::ui::TapDetectingImageViewDelegate {
public:
    static constexpr double kMaximumZoomScale = 1.5;

    static std::shared_ptr<ZKImageScrollView> create(const plat::Rect& frame);

    using View::View;
    ~ZKImageScrollView() override;
    void init() override;

    const std::shared_ptr<const plat::Image>& image() const { return m_image; }
    // Nothing happens for the picture already shown; another one starts at the fit scale.
    void setImage(std::shared_ptr<const plat::Image> image);
    const std::shared_ptr<plat::ui::TapDetectingImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return m_scrollView; }
    std::shared_ptr<ZKImageScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKImageScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<const plat::Image>& thumbnailImage() const { return m_thumbnailImage; }
    // Null only forgets the thumbnail: its layer stays until the next picture.
    void setThumbnailImage(std::shared_ptr<const plat::Image> image);
    const std::shared_ptr<plat::ui::Layer>& thumbnailLayer() const { return m_thumbnailLayer; }
    // On this view and on the inner scroll view.
    void setBackgroundColor(std::optional<plat::Color> color);

    // Exactly the visible part of the picture at the screen's scale, the size of the scroll view.
    plat::Image screenshot();

    void adjustZoomFactor();
    void recenterImageView();
    plat::Rect zoomRectForScale(float scale, plat::Point center) const;

    void layoutSubviews() override;

    // The inner scroll view's delegate.
    std::shared_ptr<plat::ui::View> viewForZoomingInScrollView(plat::ui::ScrollView&) override;
    bool respondsToViewForZoomingInScrollView() const override { return true; }
    void scrollViewDidZoom(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidZoom() const override { return true; }
    void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidScroll() const override { return true; }
    void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    void scrollViewWillEndDragging(plat::ui::ScrollView& scrollView, plat::Point velocity,
                                   plat::Point* targetContentOffset) override;
    bool respondsToScrollViewWillEndDragging() const override { return true; }
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewWillBeginDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewWillBeginDecelerating() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }
    void scrollViewDidEndScrollingAnimation(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndScrollingAnimation() const override { return true; }
    void scrollViewWillBeginZooming(plat::ui::ScrollView& scrollView,
                                    const std::shared_ptr<plat::ui::View>& view) override;
    bool respondsToScrollViewWillBeginZooming() const override { return true; }
    void scrollViewDidEndZooming(plat::ui::ScrollView& scrollView, const std::shared_ptr<plat::ui::View>& view,
                                 double scale) override;
    bool respondsToScrollViewDidEndZooming() const override { return true; }
    bool scrollViewShouldScrollToTop(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewShouldScrollToTop() const override { return true; }
    void scrollViewDidScrollToTop(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidScrollToTop() const override { return true; }

    // The picture's taps.
    void tapDetectingImageViewGotSingleTapAtPoint(plat::ui::TapDetectingImageView& view, plat::Point point) override;
    void tapDetectingImageViewGotDoubleTapAtPoint(plat::ui::TapDetectingImageView& view, plat::Point point) override;
    void tapDetectingImageViewGotTwoFingerTapAtPoint(plat::ui::TapDetectingImageView& view, plat::Point point) override;

protected:
    // A new size returns the picture to the fit scale.
    void boundsSizeDidChange(const plat::Size& oldSize) override;

private:
    std::shared_ptr<const plat::Image> m_image;
    std::shared_ptr<plat::ui::TapDetectingImageView> m_imageView;  // a new one for every picture
    std::shared_ptr<plat::ui::ScrollView> m_scrollView;
    std::weak_ptr<ZKImageScrollViewDelegate> m_delegate;
    std::shared_ptr<const plat::Image> m_thumbnailImage;
    std::shared_ptr<plat::ui::Layer> m_thumbnailLayer;  // only until the next picture
};
