// The photo screen's send path with a real library and the scripted transmitter: which pages load
// after a pick, when the page on screen is cast (photo arrival, rest after a swipe, pan and double
// tap of a zoomed page, turns, the sketch), and what the cast picture holds.

#include "app/photos/tests/PhotoViewerFixture.h"
#include "platform/core/Clock.h"
#include "platform/ui/InterfaceOrientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Pages = std::vector<uint64_t>;
using Tags = std::vector<int64_t>;

class PhotoViewer : public PhotoViewerFixture {
protected:
    // The green channel in the middle of a cast: the photo's number times 12.
    int middleGreen(const plat::Data& jpeg) const {
        const plat::Image picture = decoded(jpeg);
        return int((picture.pixel(picture.width() / 2, picture.height() / 2) >> 8) & 0xFF);
    }
    void expectShowsPhoto(const plat::Data& jpeg, int number) const {
        EXPECT_NEAR(middleGreen(jpeg), number * 12, 6) << "expected photo " << number;
    }
    std::shared_ptr<plat::ui::View> slider() const { return viewer->sliderView(); }
    // A flick to the next page, and the glide to rest.
    void flickToNextPage() {
        driver.drag(slider(), {900, 384}, {600, 384}, true);
        driver.wait(2);
        settle();
    }
};

TEST_F(PhotoViewer, PickingAPhotoStartsOnItsPageAndCastsItOnceItArrives) {
    open();
    ASSERT_EQ(casts().size(), 1u);  // the start image

    viewer->operationQueue()->suspend();
    pick(4);
    EXPECT_EQ(viewer->sliderView()->currentPage(), 4);
    EXPECT_EQ(queuedTags(), (Tags{5, 6, 4}));
    EXPECT_EQ(casts().size(), 1u);

    viewer->operationQueue()->resume();
    settle();
    EXPECT_EQ(pagesWithPictures(), (Pages{3, 4, 5}));
    ASSERT_EQ(casts().size(), 2u);
    expectShowsPhoto(casts().back(), 5);
}

// The cast is the visible page at the device's pixels: one per point on a pad, the screen's scale
// on a phone; the photo fitted on black as ImageMagick fits it.
TEST_F(PhotoViewer, TheCastIsTheVisiblePageFittedOnBlack) {
    struct Case {
        std::string name;
        plat::UserInterfaceIdiom idiom;
        plat::ScreenSize screen;
        double scale;
        std::string size;
    };
    const std::vector<Case> cases = {
        {"pad", plat::UserInterfaceIdiom::pad, {1024, 768}, 1, "1024x768"},
        {"phone", plat::UserInterfaceIdiom::phone, {320, 568}, 2, "640x1136"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pinDevice(c.idiom, c.screen, c.scale);
        open({0, 0, c.screen.width, c.screen.height});
        const size_t before = casts().size();
        pick(4);
        settle();
        ASSERT_EQ(casts().size(), before + 1);
        const auto cast = home.path() / ("cast-" + c.name + ".jpg");
        ASSERT_TRUE(plat::files::writeFileAtomically(cast, casts().back()));
        EXPECT_EQ(support::runProcess({"identify", "-format", "%m %wx%h %Q", cast.string()}).out,
                  "JPEG " + c.size + " 70");

        const auto reference = home.path() / ("reference-" + c.name + ".png");
        const auto made = support::runProcess({"convert", albumPhoto(5).string(), "-resize", c.size, "-background",
                                               "black", "-gravity", "center", "-extent", c.size, reference.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const auto compared =
            support::runProcess({"compare", "-metric", "PSNR", cast.string(), reference.string(), "null:"});
        EXPECT_GT(std::atof(compared.err.c_str()), 30.0) << compared.err;

        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(PhotoViewer, AFlungSwipeCastsThePageAtRestOnce) {
    open();
    pick(4);
    settle();
    ASSERT_EQ(casts().size(), 2u);

    // Page 5 was loaded with page 4: cast as soon as the swipe rests, then page 6 loads unseen.
    flickToNextPage();
    EXPECT_EQ(viewer->sliderView()->currentPage(), 5);
    ASSERT_EQ(casts().size(), 3u);
    expectShowsPhoto(casts().back(), 6);
    EXPECT_EQ(pagesWithPictures(), (Pages{4, 5, 6}));

    // Nothing loaded yet: the swipe empties the queue, and page 6 is cast when its photo comes.
    viewer->operationQueue()->suspend();
    pick(10);
    EXPECT_EQ(queuedTags().size(), 3u);
    flickToNextPage();
    EXPECT_EQ(viewer->sliderView()->currentPage(), 11);
    ASSERT_EQ(casts().size(), 4u);
    expectShowsPhoto(casts().back(), 12);
}

TEST_F(PhotoViewer, APhotoArrivingAfterTheUserMovedOnIsNotCast) {
    open();
    viewer->operationQueue()->suspend();
    pick(4);
    viewer->operationQueue()->resume();
    viewer->operationQueue()->waitUntilAllOperationsAreFinished();  // the pictures are on their way
    viewer->sliderView()->scrollView()->setContentOffset({7 * 1024, 0});
    EXPECT_EQ(viewer->sliderView()->currentPage(), 7);
    clock.advance(0);
    EXPECT_EQ(pagesWithPictures(), (Pages{3, 4, 5}));
    EXPECT_EQ(casts().size(), 1u);
}

// Landing exactly on the next page without a glide loads the pages around it and casts it.
TEST_F(PhotoViewer, ADragThatEndsOnAPageRestsThere) {
    open();
    pick(4);
    settle();
    ASSERT_EQ(casts().size(), 2u);
    const double from = viewer->sliderView()->scrollView()->contentOffset().x;
    driver.drag(slider(), {1020, 384}, {-4, 384}, false, 32);
    settle();
    ASSERT_EQ(viewer->sliderView()->scrollView()->contentOffset().x, from + 1024);
    EXPECT_EQ(viewer->sliderView()->currentPage(), 5);
    EXPECT_EQ(pagesWithPictures(), (Pages{4, 5, 6}));
    ASSERT_EQ(casts().size(), 3u);
    expectShowsPhoto(casts().back(), 6);
}

TEST_F(PhotoViewer, AZoomedPageIsCastWhenItsPanStopsAndOnADoubleTap) {
    open();
    pick(4);
    settle();
    ASSERT_EQ(casts().size(), 2u);
    const auto page = viewer->sliderView()->pageView(4);
    ASSERT_TRUE(page);

    driver.pinch(page, 1.6);
    driver.wait(1);
    EXPECT_GT(page->scrollView()->zoomScale(), page->scrollView()->minimumZoomScale());
    EXPECT_EQ(casts().size(), 2u);

    driver.drag(page, {600, 384}, {450, 384}, false);
    driver.wait(1);
    EXPECT_EQ(casts().size(), 3u);
    EXPECT_EQ(viewer->sliderView()->currentPage(), 4);

    driver.doubleTap(page);
    driver.wait(1);
    EXPECT_EQ(casts().size(), 4u);

    // A single tap only hides or shows the bars.
    driver.tap(page);
    driver.wait(1);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    driver.tap(page);
    driver.wait(1);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(casts().size(), 4u);
}

TEST_F(PhotoViewer, ATurnCastsHalfASecondAfterItBegan) {
    open();
    pick(4);
    settle();
    ASSERT_EQ(casts().size(), 2u);
    const double began = plat::Clock::now();
    ASSERT_TRUE(driver.rotate(plat::ui::InterfaceOrientation::Portrait));
    clock.advance(1);
    settle();
    ASSERT_EQ(casts().size(), 3u);
    EXPECT_DOUBLE_EQ(castTimes().back(), began + 0.5);
}

// Before 8.0 the size transition means nothing: the photos reload half a second after the turn
// and the page is cast half a second after that.
TEST_F(PhotoViewer, OnOlderSystemsATurnReloadsThenCasts) {
    plat::DeviceInfo::shared().pinSystemVersion("7.1");
    open();
    pick(4, "Trip", true);
    settle();
    const size_t before = casts().size();
    const auto page = viewer->sliderView()->pageView(4);
    ASSERT_TRUE(driver.rotate(plat::ui::InterfaceOrientation::Portrait));
    clock.advance(0.3);  // the turn ends
    const double ended = plat::Clock::now();
    clock.advance(0.45);
    EXPECT_EQ(viewer->sliderView()->pageView(4), page);
    EXPECT_EQ(casts().size(), before);
    clock.advance(0.1);
    EXPECT_NE(viewer->sliderView()->pageView(4), page);
    settle();
    clock.advance(1);
    const auto times = castTimes();
    EXPECT_NE(std::find(times.begin(), times.end(), ended + 1.0), times.end());
}

// A finished stroke sends the cached picture with the sketch over it and takes no new picture;
// turning the sketch off casts a fresh picture without it.
TEST_F(PhotoViewer, TheSketchGoesOutOverTheCachedPicture) {
    open();
    pick(4);
    settle();
    const plat::Image cached = *viewer->cacheImage();
    viewer->enableMarker();
    ASSERT_TRUE(viewer->drawingView());
    const size_t before = casts().size();

    driver.drag(viewer->drawingView(), {300, 400}, {700, 400}, false);
    driver.wait(1);
    ASSERT_EQ(casts().size(), before + 1);
    EXPECT_EQ(viewer->cacheImage()->pixel(500, 400), cached.pixel(500, 400));
    const plat::Image sketched = decoded(casts().back());
    const auto sketchedAt = sketched.pixel(500, 400);
    EXPECT_GT(std::abs(int((sketchedAt >> 16) & 0xFF) - int((cached.pixel(500, 400) >> 16) & 0xFF)) +
                  std::abs(int(sketchedAt & 0xFF) - int(cached.pixel(500, 400) & 0xFF)),
              60);

    viewer->disableMarker();
    ASSERT_EQ(casts().size(), before + 2);
    const plat::Image clean = decoded(casts().back());
    const auto cleanAt = clean.pixel(500, 400);
    EXPECT_NEAR(int((cleanAt >> 16) & 0xFF), int((cached.pixel(500, 400) >> 16) & 0xFF), 8);
    EXPECT_NEAR(int(cleanAt & 0xFF), int(cached.pixel(500, 400) & 0xFF), 8);
}

}  // namespace
