/*
 * Pages through photos in a scroll view while keeping page views only around the current one. Page
 * p lies at p times the width and carries the tag p + 1, by which it is found again.
 * setupWithStartPage clears everything, asks the data source for the count and loads the current
 * page and its neighbours. While scrolling, scrollViewDidScroll moves m_currentPage and fetches
 * thumbnails; comeToRest then drops far pages and loads full pictures. The data source must be in
 * place before the setup.
 */
#include "app/photos/ZKPhotoSliderView.h"

#include "app/photos/ZorkonViewPictures.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Create.h"
#include "platform/ui/LayoutConstraint.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using plat::ui::ScrollView;

namespace {

constexpr unsigned kPhotoSliderFlexibleAll =
    plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleWidth |
    plat::ui::AutoresizingFlexibleRightMargin | plat::ui::AutoresizingFlexibleTopMargin |
    plat::ui::AutoresizingFlexibleHeight | plat::ui::AutoresizingFlexibleBottomMargin;

}  // namespace

std::shared_ptr<ZKPhotoSliderView> ZKPhotoSliderView::create(const plat::Rect& frame) {
    return plat::ui::create<ZKPhotoSliderView>(frame);
}

std::shared_ptr<ZKPhotoSliderView> ZKPhotoSliderView::createWithCoder(const plat::Rect& frame) {
    return plat::ui::create<ZKPhotoSliderView>(frame, true);
}

void ZKPhotoSliderView::init() {
    View::init();
    if (m_fromCoder) {
        // The coder path differs from the one below: it pins the scroll view with constraints
        // instead of an autoresizing mask, stops it bouncing and paints it black.
        initWithCoder();
        return;
    }
    m_scrollView = ScrollView::create(plat::Rect(0, 0, frame().width(), frame().height()));
    m_scrollView->setAutoresizingMask(kPhotoSliderFlexibleAll);
    m_scrollView->setAutoresizesSubviews(true);
    m_scrollView->setUserInteractionEnabled(true);
    m_scrollView->setMultipleTouchEnabled(true);
    m_scrollView->setDelegate(std::static_pointer_cast<ZKPhotoSliderView>(shared_from_this()));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(m_scrollView);
    m_totalPage = 0;
}

void ZKPhotoSliderView::initWithCoder() {
    setAutoresizesSubviews(true);
    m_scrollView = ScrollView::create(plat::Rect(0, 0, frame().width(), frame().height()));
    m_scrollView->setAutoresizesSubviews(true);
    m_scrollView->setUserInteractionEnabled(true);
    m_scrollView->setMultipleTouchEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setAlwaysBounceVertical(false);
    m_scrollView->setDelegate(std::static_pointer_cast<ZKPhotoSliderView>(shared_from_this()));
    m_scrollView->setPagingEnabled(true);
    addSubview(m_scrollView);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    const std::map<std::string, std::shared_ptr<plat::ui::View>> views{{"scrollView", m_scrollView}};
    addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("H:|[scrollView]|", views));
    addConstraints(plat::ui::LayoutConstraint::constraintsWithVisualFormat("V:|[scrollView]|", views));
    m_scrollView->setBackgroundColor(plat::Color::blackColor());
    m_totalPage = 0;
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
}

ZKPhotoSliderView::~ZKPhotoSliderView() {
    m_dataSource.reset();
}

void ZKPhotoSliderView::setBackgroundColor(std::optional<plat::Color> color) {
    View::setBackgroundColor(color);
    m_scrollView->setBackgroundColor(color);
}

plat::Image ZKPhotoSliderView::screenshotWithScale(double scale) {
    return Zorkon::screenshotWithScale(*m_scrollView, scale);
}

void ZKPhotoSliderView::scrollToPage(uint64_t page, bool animated) {
    // At width 320 page 3 is the strip starting at x = 960. m_currentPage is not set here; it
    // follows through scrollViewDidScroll as the offset moves.
    const plat::Size size = m_scrollView->frame().size;
    m_scrollView->scrollRectToVisible(plat::Rect(double(page) * size.width, 0, size.width, size.height), animated);
}

// Setting up

void ZKPhotoSliderView::setupWithStartPage(uint64_t page) {
    // A copy of the list, because removing a view changes the scroll view's own list during the
    // loop.
    const std::vector<std::shared_ptr<plat::ui::View>> old = m_scrollView->subviews();
    for (const auto& view : old) {
        view->removeFromSuperview();
    }
    if (auto source = dataSource(); source && source->respondsToImageNumer()) {
        m_totalPage = source->imageNumer();
    }
    // Set before the offset, so that a scroll event caused by the move finds this page already
    // current and does nothing.
    m_currentPage = int64_t(page);
    const plat::Size size = m_scrollView->frame().size;
    m_scrollView->setContentOffset({size.width * double(m_currentPage), 0});
    m_scrollView->setContentSize({size.width * double(m_totalPage), size.height});
    loadGroupPhotosWithCenterIndex(m_currentPage);
    setNeedsDisplay();
}

void ZKPhotoSliderView::loadGroupPhotosWithCenterIndex(int64_t) {
    // The centre is m_currentPage, not the unnamed argument; both callers here pass that same
    // value. The current page is asked for first, then its neighbours within range: of 5 pages,
    // page 0 loads 0 and 1, and page 4 loads 4 and 3.
    const int64_t current = m_currentPage;
    loadViewForPageIndex(uint64_t(current));
    if (current + 1 >= 0 && uint64_t(current + 1) < m_totalPage) {
        loadViewForPageIndex(uint64_t(current + 1));
    }
    if (current >= 1) {
        loadViewForPageIndex(uint64_t(current - 1));
    }
}

// Page views

std::shared_ptr<ZKImageScrollView> ZKPhotoSliderView::pageView(uint64_t page) const {
    // Counting tags from 1 keeps a view with tag 0 from being taken for page 0.
    const long tag = long(page + 1);
    for (const auto& view : m_scrollView->subviews()) {
        if (view->tag() == tag) {
            return std::dynamic_pointer_cast<ZKImageScrollView>(view);
        }
    }
    return nullptr;
}

std::shared_ptr<ZKImageScrollView> ZKPhotoSliderView::pageViewMakingOne(uint64_t page) {
    if (auto view = pageView(page)) {
        return view;
    }
    const plat::Size size = m_scrollView->frame().size;
    auto view = ZKImageScrollView::create(plat::Rect(double(page) * size.width, 0, size.width, size.height));
    view->setTag(long(page + 1));
    view->setDelegate(m_imageScrollViewDelegate);
    m_scrollView->addSubview(view);
    return view;
}

void ZKPhotoSliderView::loadViewForPageIndex(uint64_t page) {
    auto view = pageViewMakingOne(page);
    // A page whose picture is still on its way has none yet, so it is asked for again; the source
    // must cope with repeated requests for one page.
    if (view->image()) {
        return;
    }
    auto source = dataSource();
    if (source && source->respondsToLoadImageBlock()) {
        // The completion keeps the slider and the page view until it has run, once.
        auto self = std::static_pointer_cast<ZKPhotoSliderView>(shared_from_this());
        source->loadImageBlock(
            [self, view, page](std::shared_ptr<const plat::Image> image) mutable {
                // The first run moves self out, which leaves it null, so a second call of the
                // completion stops here. Moving both references to the main queue also has them
                // released there, not on the thread the loader answers on.
                if (!self) {
                    return;
                }
                plat::DispatchQueue::main().async(
                    [self = std::move(self), view = std::move(view), page, image = std::move(image)] {
                        self->imageArrived(view, page, image);
                    });
            },
            page);
    } else if (source && source->respondsToImageForPage()) {
        view->setImage(source->imageForPage(page));
    }
}

void ZKPhotoSliderView::imageArrived(const std::shared_ptr<ZKImageScrollView>& view, uint64_t page,
                                     std::shared_ptr<const plat::Image> image) {
    view->setImage(std::move(image));
    // The page view may have left the slider while its picture loaded. It still gets the picture,
    // but the delegate is told only if the user is on that page now.
    auto delegate = scrollDelegate();
    if (delegate && delegate->respondsToImageLoadCompleteAtPage() && int64_t(page) == m_currentPage) {
        delegate->imageLoadCompleteAtPage(page);
    }
}

void ZKPhotoSliderView::loadThumbnailForPageIndex(uint64_t page) {
    auto view = pageViewMakingOne(page);
    auto source = dataSource();
    // No thumbnail is fetched once the picture is there, since its layer would lie on top of the
    // picture.
    if (!view->thumbnailImage() && !view->image() && source && source->respondsToThumbnailForPage()) {
        view->setThumbnailImage(source->thumbnailForPage(page));
    }
}

void ZKPhotoSliderView::removeFarPageViews() {
    const std::vector<std::shared_ptr<plat::ui::View>> views = m_scrollView->subviews();
    for (const auto& view : views) {
        const int64_t page = int64_t(view->tag()) - 1;
        // Views without a page tag, and pages beyond the count, are left alone. Of the rest, with
        // page 5 current, only 4, 5 and 6 stay.
        if (page < 0 || uint64_t(page) >= m_totalPage) {
            continue;
        }
        if (page < m_currentPage - 1 || page > m_currentPage + 1) {
            view->removeFromSuperview();
        }
    }
}

// Layout and paging

void ZKPhotoSliderView::layoutSubviews() {
    // Changing the content size or offset can send scroll events; the flag makes
    // scrollViewDidScroll ignore them, so a layout pass cannot change the current page.
    m_settingFrame = true;
    auto current = m_currentPage >= 0 ? pageView(uint64_t(m_currentPage)) : nullptr;
    m_scrollView->setContentSize({m_scrollView->frame().width() * double(m_totalPage), bounds().height()});
    m_scrollView->setContentOffset({current ? current->frame().x() : 0, 0});
    m_settingFrame = false;
    View::layoutSubviews();
}

void ZKPhotoSliderView::scrollViewDidScroll(ScrollView& scrollView) {
    if (m_settingFrame) {
        return;
    }
    const double width = scrollView.frame().width();
    if (width <= 0) {
        return;  // no pages to tell apart
    }
    // More than half of the next page in sight makes it current; exactly half counts too.
    const double raw = std::floor((scrollView.contentOffset().x - width * 0.5) / width) + 1;
    // Written as a negated range test so that NaN is turned away too; converting such a value to
    // int32_t would be undefined.
    if (!(raw >= std::numeric_limits<int32_t>::min() && raw <= std::numeric_limits<int32_t>::max())) {
        return;
    }
    // At width 320 an offset of 479 gives page 1 and 480 gives page 2. Pulling back to -200 before
    // the first page gives -1, which is ignored below.
    const int32_t page = int32_t(raw);
    if (page == m_currentPage || page < 0 || uint64_t(page) >= m_totalPage) {
        return;
    }
    m_currentPage = page;
    // Only thumbnails are fetched on the way, so a quick run over many pages does not load each
    // full picture. The call also makes the page view if it is missing, even when the source has
    // no thumbnail to give.
    loadThumbnailForPageIndex(uint64_t(m_currentPage));
    if (uint64_t(m_currentPage + 1) < m_totalPage) {
        loadThumbnailForPageIndex(uint64_t(m_currentPage + 1));
    }
    if (m_currentPage >= 1) {
        loadThumbnailForPageIndex(uint64_t(m_currentPage - 1));
    }
}

void ZKPhotoSliderView::scrollViewWillBeginDragging(ScrollView&) {
    if (auto delegate = scrollDelegate(); delegate && delegate->respondsToScrollingStarted()) {
        delegate->scrollingStarted();
    }
}

void ZKPhotoSliderView::scrollViewDidEndDragging(ScrollView&, bool decelerate) {
    if (decelerate) {
        // Full pictures wait for scrollViewDidEndDecelerating, when the final page is known.
        removeFarPageViews();
        return;
    }
    // Landed on a page without a glide: rest here, or the page would wait for the next fling.
    comeToRest();
}

void ZKPhotoSliderView::scrollViewDidEndDecelerating(ScrollView&) {
    comeToRest();
}

void ZKPhotoSliderView::comeToRest() {
    removeFarPageViews();
    loadGroupPhotosWithCenterIndex(m_currentPage);
    auto delegate = scrollDelegate();
    if (delegate && delegate->respondsToScrollingStoppedAtPage()) {
        delegate->scrollingStoppedAtPage(uint64_t(m_currentPage));
    }
    // Only pictures that were loaded are announced; a source that gives them at once never is.
    auto source = dataSource();
    // A picture that is already there is announced now; one still loading is announced later by
    // imageArrived. Resting on the same page again repeats the announcement, so the delegate must
    // accept it more than once.
    auto current = pageView(uint64_t(m_currentPage));
    if (delegate && delegate->respondsToImageLoadCompleteAtPage() && source && source->respondsToLoadImageBlock() &&
        current && current->image()) {
        delegate->imageLoadCompleteAtPage(uint64_t(m_currentPage));
    }
}
