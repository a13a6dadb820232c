// The photo slider with a recording data source: which pages it asks for, when thumbnails come,
// what it announces, and how few page views it keeps.

#include "app/photos/ZKPhotoSliderView.h"
#include "app/photos/tests/PhotoTestImages.h"
#include "app/photos/tests/PhotoUiFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace photos_test;
using namespace plat::ui;
using Pages = std::vector<uint64_t>;

std::shared_ptr<const plat::Image> photo(uint32_t color = kRed) {
    return std::make_shared<plat::Image>(bands({640}, {color}, 960));
}

// Counts the pages, keeps every load's completion for the test to run, and hands out thumbnails.
class RecordingSource : public ZKSliderViewDataSource {
public:
    explicit RecordingSource(uint64_t count) : count(count) {}
    uint64_t count;
    Pages asked;
    Pages thumbnailsAsked;
    std::multimap<uint64_t, ZKSliderLoadImageBlock> pending;

    void loadImageBlock(ZKSliderLoadImageBlock block, uint64_t page) override {
        asked.push_back(page);
        pending.emplace(page, std::move(block));
    }
    bool respondsToLoadImageBlock() const override { return true; }
    uint64_t imageNumer() override { return count; }
    bool respondsToImageNumer() const override { return true; }
    std::shared_ptr<const plat::Image> thumbnailForPage(uint64_t page) override {
        thumbnailsAsked.push_back(page);
        return std::make_shared<plat::Image>(bands({40}, {kBlue}, 30));
    }
    bool respondsToThumbnailForPage() const override { return true; }

    // Runs the oldest completion of the page with a picture.
    void deliver(uint64_t page, std::shared_ptr<const plat::Image> image = photo()) {
        auto found = pending.find(page);
        ASSERT_NE(found, pending.end()) << "no load pending for page " << page;
        auto block = found->second;
        pending.erase(found);
        block(std::move(image));
    }
};

// Answers pictures at once, and nothing else.
class ImmediateSource : public ZKSliderViewDataSource {
public:
    Pages asked;
    std::shared_ptr<const plat::Image> imageForPage(uint64_t page) override {
        asked.push_back(page);
        return photo();
    }
    bool respondsToImageForPage() const override { return true; }
    uint64_t imageNumer() override { return 3; }
    bool respondsToImageNumer() const override { return true; }
};

class SliderLog : public ZKSliderViewDelegate {
public:
    std::vector<std::string> events;
    void scrollingStarted() override { events.push_back("started"); }
    bool respondsToScrollingStarted() const override { return true; }
    void scrollingStoppedAtPage(uint64_t page) override { events.push_back("stopped " + std::to_string(page)); }
    bool respondsToScrollingStoppedAtPage() const override { return true; }
    void imageLoadCompleteAtPage(uint64_t page) override { events.push_back("loaded " + std::to_string(page)); }
    bool respondsToImageLoadCompleteAtPage() const override { return true; }
};

class ZKPhotoSliderViewTest : public PhotoUiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        slider = ZKPhotoSliderView::create(Rect(0, 0, 320, 480));
        slider->setScrollDelegate(log);
        window->addSubview(slider);
        driver.wait(0);
    }
    void useSource(uint64_t count) {
        source = std::make_shared<RecordingSource>(count);
        slider->setDataSource(source);
    }
    // The pages that have a view, in page order.
    Pages pagesWithViews() const {
        Pages pages;
        for (const auto& view : slider->scrollView()->subviews()) {
            pages.push_back(uint64_t(view->tag() - 1));
        }
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    // A flick to the next page, then rest.
    void flickToNextPage() {
        driver.drag(slider, {300, 240}, {60, 240}, true);
        driver.wait(1);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ZKPhotoSliderView> slider;
    std::shared_ptr<SliderLog> log = std::make_shared<SliderLog>();
    std::shared_ptr<RecordingSource> source;
};

TEST_F(ZKPhotoSliderViewTest, SetupAsksForTheStartPageThenItsNeighbours) {
    struct Case {
        uint64_t count, start;
        Pages asked;
    };
    const Case cases[] = {{5, 0, {0, 1}}, {5, 4, {4, 3}}, {5, 2, {2, 3, 1}}, {0, 0, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pages from " + std::to_string(c.start));
        useSource(c.count);
        slider->setupWithStartPage(c.start);
        EXPECT_EQ(source->asked, c.asked);
        Pages sorted = c.asked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(pagesWithViews(), sorted);
        EXPECT_EQ(slider->totalPage(), c.count);
        EXPECT_EQ(slider->currentPage(), int64_t(c.start));
        EXPECT_EQ(slider->scrollView()->contentOffset(), (Point{320.0 * double(c.start), 0}));
        EXPECT_EQ(slider->scrollView()->contentSize(), (plat::Size{320.0 * double(c.count), 480}));
        for (uint64_t page : sorted) {
            EXPECT_EQ(slider->pageView(page)->frame(), Rect(320.0 * double(page), 0, 320, 480));
        }
    }
}

// Past the middle of the next page it becomes current while the finger is still down, and the
// pages around it get thumbnails unless they have a picture or a thumbnail already.
TEST_F(ZKPhotoSliderViewTest, ASwipePastHalfwayMakesTheNextPageCurrentAndAsksThumbnails) {
    useSource(5);
    slider->setupWithStartPage(2);
    source->deliver(3);
    driver.wait(0);
    EXPECT_TRUE(log->events.empty()) << "page 3 is not current";

    auto touches = driver.touchDown(window, {{300, 240}});
    for (int i = 1; i <= 10; ++i) {
        driver.wait(plat::ui::testing::Driver::kMoveInterval);
        // 192 points: 60 % of page 3 in sight.
        driver.moveTouches(touches, window, {{300 - 19.2 * i, 240}});
    }
    EXPECT_NEAR(slider->scrollView()->contentOffset().x, 640 + 192, 1e-6);
    EXPECT_EQ(slider->currentPage(), 3);
    EXPECT_EQ(source->thumbnailsAsked, (Pages{4, 2}));
    EXPECT_EQ(source->asked, (Pages{2, 3, 1})) << "no picture is asked for during a swipe";
    EXPECT_EQ(log->events, (std::vector<std::string>{"started"}));

    driver.liftTouches(touches);
    driver.wait(1);
    EXPECT_EQ(slider->scrollView()->contentOffset().x, 960);
    EXPECT_EQ(source->asked, (Pages{2, 3, 1, 4, 2}));
    // The preloaded page is announced right after the rest.
    EXPECT_EQ(log->events, (std::vector<std::string>{"started", "stopped 3", "loaded 3"}));
    EXPECT_EQ(pagesWithViews(), (Pages{2, 3, 4}));
}

TEST_F(ZKPhotoSliderViewTest, APictureArrivingAfterTheUserMovedOnIsShownButNotAnnounced) {
    useSource(5);
    slider->setupWithStartPage(2);
    flickToNextPage();
    flickToNextPage();
    ASSERT_EQ(slider->currentPage(), 4);
    log->events.clear();

    // The completion may run on any thread; it lands on the main queue.
    auto late = source->pending.find(3)->second;
    source->pending.erase(source->pending.find(3));
    plat::DispatchQueue::serial("com.zk.test.loader").sync([&] { late(photo(kGreen)); });
    driver.wait(0);
    ASSERT_TRUE(slider->pageView(3)->image());
    EXPECT_EQ(slider->pageView(3)->image()->pixel(0, 0), kGreen);
    EXPECT_TRUE(log->events.empty());

    source->deliver(4);
    driver.wait(0);
    EXPECT_EQ(log->events, (std::vector<std::string>{"loaded 4"}));
}

// The layout puts the content at the current page's view (at 0 without one); that move is no
// swipe.
TEST_F(ZKPhotoSliderViewTest, ALayoutPassIsNoSwipe) {
    useSource(5);
    slider->setupWithStartPage(2);
    slider->setNeedsLayout();
    slider->layoutIfNeeded();
    EXPECT_EQ(slider->scrollView()->contentOffset(), (Point{640, 0}));
    EXPECT_EQ(slider->scrollView()->contentSize(), (plat::Size{1600, 480}));

    slider->pageView(2)->removeFromSuperview();
    slider->setNeedsLayout();
    slider->layoutIfNeeded();
    EXPECT_EQ(slider->scrollView()->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(slider->currentPage(), 2);
    EXPECT_TRUE(source->thumbnailsAsked.empty());
}

TEST_F(ZKPhotoSliderViewTest, PicturesGivenAtOnceShowWithoutAnnouncement) {
    auto immediate = std::make_shared<ImmediateSource>();
    slider->setDataSource(immediate);
    slider->setupWithStartPage(1);
    driver.wait(0);
    EXPECT_EQ(immediate->asked, (Pages{1, 2, 0}));
    for (uint64_t page : {0, 1, 2}) {
        EXPECT_TRUE(slider->pageView(page)->image()) << page;
    }
    flickToNextPage();
    EXPECT_EQ(log->events, (std::vector<std::string>{"started", "stopped 2"}));
}

// Thousands of photos cost three page views once paging rests.
TEST_F(ZKPhotoSliderViewTest, AtMostThreePageViewsRemainAfterEachSwipe) {
    useSource(2000);
    slider->setupWithStartPage(1000);
    for (int64_t expected = 1001; expected <= 1005; ++expected) {
        flickToNextPage();
        ASSERT_EQ(slider->currentPage(), expected);
        EXPECT_EQ(pagesWithViews(), (Pages{uint64_t(expected - 1), uint64_t(expected), uint64_t(expected + 1)}));
    }
}

// A drag that ends exactly on a page rests there as a glide's end does: far pages go, the group
// loads, the delegate hears the rest and, with the page's picture already in, its arrival. A drag
// that goes on gliding waits for the glide's end.
TEST_F(ZKPhotoSliderViewTest, ADragEndingOnAPageWithoutAGlideRestsThere) {
    useSource(6);
    slider->setupWithStartPage(2);
    source->deliver(3);
    driver.wait(0);
    slider->scrollView()->setContentOffset({320 * 3, 0});
    ASSERT_EQ(slider->currentPage(), 3);
    log->events.clear();
    source->asked.clear();

    slider->scrollViewDidEndDragging(*slider->scrollView(), true);
    EXPECT_EQ(log->events, std::vector<std::string>{});
    EXPECT_EQ(source->asked, Pages{});

    slider->scrollViewDidEndDragging(*slider->scrollView(), false);
    EXPECT_EQ(log->events, (std::vector<std::string>{"stopped 3", "loaded 3"}));
    EXPECT_EQ(source->asked, (Pages{4, 2}));
    EXPECT_EQ(pagesWithViews(), (Pages{2, 3, 4}));
}

// The storyboard's slider keeps its scroll view on its edges by constraints, on black.
TEST_F(ZKPhotoSliderViewTest, AStoryboardSliderPinsItsScrollViewOnBlack) {
    auto made = ZKPhotoSliderView::createWithCoder(Rect(0, 0, 320, 480));
    window->addSubview(made);
    const auto& scroll = made->scrollView();
    EXPECT_FALSE(scroll->bounces());
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_EQ(scroll->backgroundColor(), plat::Color::blackColor());
    EXPECT_EQ(made->totalPage(), 0u);
    made->setFrame(Rect(0, 0, 480, 320));
    made->layoutIfNeeded();
    EXPECT_EQ(scroll->frame(), Rect(0, 0, 480, 320));
}

}  // namespace
