#pragma once
// Pages horizontally through a row of pictures, one view-wide page each, that a data source
// counts and loads. Only the current page and its neighbours stay as views once paging rests;
// pictures are asked for around the current page when paging comes to rest, and thumbnails fill
// the pages a swipe passes. The picture of a page that is current when it arrives is announced
// to the scroll delegate. A drag that ends on a page without gliding rests there as a glide's end
// does. Main thread only; the source's completions may run on any thread.

#include "app/photos/ZKImageScrollView.h"
#include "app/photos/ZKImageScrollViewDelegate.h"
#include "app/photos/ZKSliderViewDataSource.h"
#include "app/photos/ZKSliderViewDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

class ZKPhotoSliderView : public plat::ui::View, public plat::ui::ScrollViewDelegate {
public:
    static std::shared_ptr<ZKPhotoSliderView> create(const plat::Rect& frame);
    // As a storyboard makes it: the scroll view pinned to the slider's edges by constraints, on
    // black, without bouncing.
    static std::shared_ptr<ZKPhotoSliderView> createWithCoder(const plat::Rect& frame);

    explicit ZKPhotoSliderView(const plat::Rect& frame, bool fromCoder = false) : View(frame), m_fromCoder(fromCoder) {}
    ~ZKPhotoSliderView() override;
    void init() override;

    std::shared_ptr<ZKSliderViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<ZKSliderViewDataSource> source) { m_dataSource = std::move(source); }
    std::shared_ptr<ZKSliderViewDelegate> scrollDelegate() const { return m_scrollDelegate.lock(); }
    void setScrollDelegate(std::weak_ptr<ZKSliderViewDelegate> delegate) { m_scrollDelegate = std::move(delegate); }
    // Handed to every page view as its delegate.
    std::shared_ptr<ZKImageScrollViewDelegate> imageScrollViewDelegate() const {
        return m_imageScrollViewDelegate.lock();
    }
    void setImageScrollViewDelegate(std::weak_ptr<ZKImageScrollViewDelegate> delegate) {
        m_imageScrollViewDelegate = std::move(delegate);
    }

    int64_t currentPage() const { return m_currentPage; }
    uint64_t totalPage() const { return m_totalPage; }
    const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return m_scrollView; }
    bool settingFrame() const { return m_settingFrame; }

    // Drops every page view, counts the pages again and shows `page` with its neighbours.
    void setupWithStartPage(uint64_t page);
    // What the scroll view shows, its size; 0 means the screen's scale.
    plat::Image screenshotWithScale(double scale);
    void scrollToPage(uint64_t page, bool animated);
    // On the slider and on its scroll view.
    void setBackgroundColor(std::optional<plat::Color> color);

    void loadViewForPageIndex(uint64_t page);
    void loadThumbnailForPageIndex(uint64_t page);
    void loadGroupPhotosWithCenterIndex(int64_t page);
    // The page view of a page, or null.
    std::shared_ptr<ZKImageScrollView> pageView(uint64_t page) const;

    void layoutSubviews() override;

    void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidScroll() const override { return true; }
    void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }

private:
    void initWithCoder();
    std::shared_ptr<ZKImageScrollView> pageViewMakingOne(uint64_t page);
    void removeFarPageViews();
    // Paging stopped: far pages go, the group around the current page loads, the delegate hears.
    void comeToRest();
    void imageArrived(const std::shared_ptr<ZKImageScrollView>& view, uint64_t page,
                      std::shared_ptr<const plat::Image> image);

    std::weak_ptr<ZKSliderViewDataSource> m_dataSource;
    std::weak_ptr<ZKSliderViewDelegate> m_scrollDelegate;
    std::weak_ptr<ZKImageScrollViewDelegate> m_imageScrollViewDelegate;
    int64_t m_currentPage = 0;
    uint64_t m_totalPage = 0;
    std::shared_ptr<plat::ui::ScrollView> m_scrollView;
    bool m_settingFrame = false;  // the layout's own move of the content is no swipe
    bool m_fromCoder = false;
};
