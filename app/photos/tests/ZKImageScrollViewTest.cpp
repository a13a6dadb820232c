// The zoomable picture view: fit scale, centring insets and content size, double-tap zoom steps,
// the stand-in thumbnail, and what its delegate hears.

#include "app/photos/ZKImageScrollView.h"
#include "app/photos/tests/PhotoTestImages.h"
#include "app/photos/tests/PhotoUiFixture.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace photos_test;
using namespace plat::ui;

// Each test starts with an empty picture view that fills a 320 by 480 window, the size from which
// all expected scales, insets and frames below are worked out.
class ZKImageScrollViewTest : public PhotoUiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        view = ZKImageScrollView::create(Rect(0, 0, 320, 480));
        window->addSubview(view);
        // Lets the first layout pass run before a test sets a picture.
        driver.wait(0);
    }
    std::shared_ptr<plat::Image> picture(int width, int height) {
        // One red band over the full width makes a plain picture. Each call allocates new pixels,
        // so two calls with the same size still give different pictures.
        return std::make_shared<plat::Image>(bands({width}, {kRed}, height));
    }
    // Double taps the picture's centre, far enough in time from the last tap to count anew.
    void doubleTapCentre() {
        driver.wait(1);
        driver.doubleTap(view->imageView());
        driver.wait(0);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ZKImageScrollView> view;
};

// The fit scale is the smallest of 1, 320 / width and 480 / height, so small pictures are not
// enlarged. For 200 x 100 the insets are (480 - 100) / 2 = 190 and (320 - 200) / 2 = 60, with
// bottom and right their negatives. The content size is the whole part of the scaled size plus
// one: 213.33 gives 214.
TEST_F(ZKImageScrollViewTest, FitsCentresAndZoomsByDoubleTaps) {
    struct Case {
        int width, height;
        float zoom;
        plat::EdgeInsets inset;
        plat::Size content;
        // Each double tap multiplies the scale by 1.5 up to the maximum of 1.5: 0.5, 0.75, 1.125,
        // then 1.5 in place of 1.6875, where it stays.
        std::vector<float> doubleTaps;  // zoom scale after each
    };
    const float small = float(320.0 / 3000.0);
    // Worked out from the float scale, so that the expected insets carry the same rounding as the
    // scale; 2000 points become about 213.33.
    const double smallHeight = 2000 * double(small);
    const Case cases[] = {
        {200, 100, 1.0f, {190, 60, -190, -60}, {201, 101}, {1.5f, 1.5f}},
        {3000, 2000, small, {(480 - smallHeight) / 2, 0, -(480 - smallHeight) / 2, 0}, {321, 214}, {}},
        {640, 960, 0.5f, {0, 0, 0, 0}, {321, 481}, {0.75f, 1.125f, 1.5f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // One view takes all the pictures in turn. The first case leaves it at 1.5, so the second
        // also shows that a new picture starts from its own fit scale.
        view->setImage(picture(c.width, c.height));
        driver.wait(0);  // a layout pass fits it again: nothing changes
        const auto& scroll = view->scrollView();
        EXPECT_EQ(float(scroll->zoomScale()), c.zoom);
        // The fit scale is also the minimum, so the picture cannot be zoomed out below it.
        EXPECT_EQ(float(scroll->minimumZoomScale()), c.zoom);
        EXPECT_EQ(scroll->maximumZoomScale(), 1.5);
        EXPECT_NEAR(scroll->contentInset().top, c.inset.top, 1e-3);
        EXPECT_NEAR(scroll->contentInset().left, c.inset.left, 1e-3);
        EXPECT_NEAR(scroll->contentInset().bottom, c.inset.bottom, 1e-3);
        EXPECT_NEAR(scroll->contentInset().right, c.inset.right, 1e-3);
        EXPECT_EQ(scroll->contentSize(), c.content);
        for (float expected : c.doubleTaps) {
            doubleTapCentre();
            EXPECT_FLOAT_EQ(float(scroll->zoomScale()), expected);
        }
    }
}

TEST_F(ZKImageScrollViewTest, ADoubleTapZoomsAroundThePoint) {
    view->setImage(picture(200, 100));
    driver.wait(0);
    // The point is in the picture's own coordinates, whatever the zoom; 100,50 is the middle of
    // 200 x 100.
    driver.doubleTap(view->imageView(), Point{100, 50});
    // The picture's centre stays in the middle of the view.
    const Point centre = view->imageView()->convertPointToView({100, 50}, view.get());
    // At 1.5 the picture measures 300 x 150 and still fits, so its centre belongs at the view's
    // centre, 160,240.
    EXPECT_NEAR(centre.x, 160, 1);
    EXPECT_NEAR(centre.y, 240, 1);
    EXPECT_EQ(view->scrollView()->zoomScale(), 1.5);
}

TEST_F(ZKImageScrollViewTest, TheSamePictureAgainChangesNothing) {
    auto image = picture(640, 960);
    view->setImage(image);
    driver.wait(0);
    doubleTapCentre();
    // Zoom 0.75 and offset 40,70 both differ from the fitted state, so an unwanted reset would
    // show. The scaled picture is 480 x 720, which leaves room for that offset.
    view->scrollView()->setContentOffset({40, 70});
    // Holding the old image view keeps it alive, so a new one cannot turn up at the same address
    // and pass for it.
    const auto imageView = view->imageView();
    const double zoom = view->scrollView()->zoomScale();

    view->setImage(image);
    view->setImage(std::make_shared<plat::Image>(*image));  // a copy sharing the pixels
    EXPECT_EQ(view->imageView(), imageView);
    EXPECT_EQ(view->scrollView()->zoomScale(), zoom);
    EXPECT_EQ(view->scrollView()->contentOffset(), (Point{40, 70}));

    // Same size and colour but separate pixels: this counts as a new picture, gets a new image
    // view and returns to the fit scale 0.5.
    view->setImage(picture(640, 960));
    EXPECT_NE(view->imageView(), imageView);
    EXPECT_EQ(view->scrollView()->zoomScale(), 0.5);
}

TEST_F(ZKImageScrollViewTest, AThumbnailStandsInUntilThePictureComes) {
    view->setThumbnailImage(picture(40, 30));
    // Keeps the layer alive after the view lets go of it, so that its superlayer and contents can
    // still be checked at the end.
    const auto layer = view->thumbnailLayer();
    ASSERT_TRUE(layer);
    // Unlike a picture, the thumbnail is enlarged to fit: 40 x 30 times 8 is 320 x 240, centred
    // with (480 - 240) / 2 = 120 above.
    EXPECT_EQ(layer->frame(), Rect(0, 120, 320, 240));
    EXPECT_EQ(layer->backgroundColor(), plat::Color::greenColor());
    EXPECT_EQ(layer->superlayer(), view->layer());

    view->setThumbnailImage(nullptr);  // forgets the thumbnail, keeps the layer
    EXPECT_EQ(view->thumbnailLayer(), layer);

    view->setImage(picture(200, 100));
    EXPECT_FALSE(view->thumbnailLayer());
    EXPECT_FALSE(view->thumbnailImage());
    EXPECT_FALSE(layer->superlayer());
    EXPECT_FALSE(layer->contents());
}

// Records what the owner of the view hears, with the zoom scale at that moment.
class ImageViewLog : public ZKImageScrollViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<const ScrollView*> scrollViews;
    double zoomAtDoubleTap = 0;
    bool answerScrollToTop = true;
    // Tells the view whether the optional method exists, apart from what it would answer. Both
    // flags can change during a test because the view asks anew at each call.
    bool implementsScrollToTop = false;

    void tapDetectingImageViewGotSingleTapAtPoint(TapDetectingImageView&, Point p) override { add("single", p); }
    void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView& v, Point p) override {
        // The cast relies on the image view being a direct child of the scroll view. Reading the
        // scale here shows whether the zoom came before the call.
        zoomAtDoubleTap = std::static_pointer_cast<ScrollView>(v.superview())->zoomScale();
        add("double", p);
    }
    void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, Point p) override { add("two", p); }
    void scrollViewDidScroll(ScrollView& s) override { scrolled(s, "did-scroll"); }
    bool respondsToScrollViewDidScroll() const override { return true; }
    void scrollViewDidZoom(ScrollView& s) override { scrolled(s, "did-zoom"); }
    bool respondsToScrollViewDidZoom() const override { return true; }
    void scrollViewWillBeginDragging(ScrollView& s) override { scrolled(s, "will-begin-dragging"); }
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    void scrollViewDidEndDragging(ScrollView& s, bool) override { scrolled(s, "did-end-dragging"); }
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndZooming(ScrollView& s, const std::shared_ptr<View>&, double) override {
        scrolled(s, "did-end-zooming");
    }
    bool respondsToScrollViewDidEndZooming() const override { return true; }
    bool scrollViewShouldScrollToTop(ScrollView&) override { return answerScrollToTop; }
    bool respondsToScrollViewShouldScrollToTop() const override { return implementsScrollToTop; }

    bool heard(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

private:
    void add(const std::string& kind, Point p) {
        // Coordinates are cut to whole points, so events compare as plain text such as "single
        // 100,200".
        events.push_back(kind + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void scrolled(ScrollView& s, const std::string& event) {
        events.push_back(event);
        // Keeps the sender, so a test can check which scroll view the event names.
        scrollViews.push_back(&s);
    }
};

TEST_F(ZKImageScrollViewTest, TheDelegateHearsTapsAndEveryScrollEventOfTheInnerScrollView) {
    auto log = std::make_shared<ImageViewLog>();
    view->setDelegate(log);
    view->setImage(picture(640, 960));
    driver.wait(0);
    // Drops what setting the picture and its layout caused.
    log->events.clear();

    driver.tap(view->imageView(), Point{100, 200});
    // The half second lets the tap settle as a single one and keeps the next touch from joining
    // it.
    driver.wait(0.5);
    // A two-finger tap is reported at the midpoint: (100 + 300) / 2 = 200 and (200 + 400) / 2 =
    // 300.
    auto two = driver.touchDown(view->imageView(), {{100, 200}, {300, 400}});
    driver.liftTouches(two);
    driver.wait(0.5);
    EXPECT_EQ(log->events, (std::vector<std::string>{"single 100,200", "two 200,300"}));

    log->events.clear();
    // Zooming adds scroll events of its own, so from here on single events are looked up instead
    // of comparing the whole list.
    driver.doubleTap(view->imageView(), Point{320, 480});
    EXPECT_TRUE(log->heard("double 320,480"));
    EXPECT_FLOAT_EQ(float(log->zoomAtDoubleTap), 0.75f) << "zoomed before the delegate hears of it";
    EXPECT_TRUE(log->heard("did-zoom"));

    driver.wait(1);
    // At 0.75 the picture is larger than the view, so the drag has something to scroll.
    driver.drag(view, {160, 240}, {100, 200}, false);
    EXPECT_TRUE(log->heard("will-begin-dragging"));
    EXPECT_TRUE(log->heard("did-scroll"));
    EXPECT_TRUE(log->heard("did-end-dragging"));
    EXPECT_TRUE(log->heard("did-end-zooming"));
    // The delegate must be handed the inner scroll view itself with each recorded event.
    for (const ScrollView* s : log->scrollViews) {
        EXPECT_EQ(s, view->scrollView().get());
    }
}

TEST_F(ZKImageScrollViewTest, ScrollingToTopIsTheDelegatesCallOrYes) {
    auto& scroll = *view->scrollView();
    EXPECT_TRUE(view->scrollViewShouldScrollToTop(scroll)) << "no delegate";
    auto log = std::make_shared<ImageViewLog>();
    log->answerScrollToTop = false;
    view->setDelegate(log);
    // The log would answer no, but it does not claim the method, so the view keeps its own yes.
    // Once it claims the method, the no comes through.
    EXPECT_TRUE(view->scrollViewShouldScrollToTop(scroll)) << "a delegate without the method";
    log->implementsScrollToTop = true;
    EXPECT_FALSE(view->scrollViewShouldScrollToTop(scroll));
}

}  // namespace
