/*
 * Moves scroll views with simulated fingers on a stepped clock and checks the delegate events,
 * where the content comes to rest, paging, zoom limits, constraints and the choice between nested
 * scroll views. The events go to a log that folds repeats, so the tests compare their order and
 * not the number of frames. Tests clear the log after their own set-up moves, and let the clock
 * run until motion has ended before they read offsets.
 */
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat::ui;
using Events = std::vector<std::string>;

// Logs events, runs of did-scroll once, with isDragging where it matters.
class ScrollLog : public ScrollViewDelegate {
public:
    Events events;
    // Null until a test sets it, so by default no view is offered for zooming.
    std::shared_ptr<View> zoomView;
    // Starts at a value no test expects, so the zero checked after the first plain drag proves
    // that the callback ran.
    Point endVelocity{-1, -1};

    void scrollViewDidScroll(ScrollView&) override { add("did-scroll"); }
    void scrollViewDidZoom(ScrollView&) override { add("did-zoom"); }
    void scrollViewWillBeginDragging(ScrollView& s) override { add("will-begin-dragging", s); }
    // Leaves the target point untouched, so the scroll view's own choice of resting place stands.
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point*) override {
        endVelocity = velocity;
        add("will-end-dragging");
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        add(decelerate ? "did-end-dragging(true)" : "did-end-dragging(false)", s);
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("will-begin-decelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override { add("did-end-decelerating", s); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView&, const std::shared_ptr<View>&) override { add("will-begin-zooming"); }
    void scrollViewDidEndZooming(ScrollView&, const std::shared_ptr<View>&, double scale) override {
        // Keeps one decimal by cutting, not rounding: 1.5 prints as "1.500000" and becomes "1.5".
        // This holds for scales from 0 to below 10.
        add("did-end-zooming " + std::to_string(scale).substr(0, 3));
    }

private:
    void add(const std::string& event) {
        // Compares with the last event only, so did-scroll appears once for the drag and once more
        // for the glide after it.
        if (events.empty() || events.back() != event) {
            events.push_back(event);
        }
    }
    // Asks isDragging during the callback itself, which pins down when the flag changes: set by
    // will-begin-dragging, already cleared by did-end-dragging.
    void add(const std::string& event, ScrollView& s) { add(event + (s.isDragging() ? " dragging" : "")); }
};

class ScrollViewTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        scroll = ScrollView::create(Rect(0, 0, 320, 480));
        // Three pages of 320 points side by side and no room to scroll vertically.
        scroll->setContentSize({960, 480});
        scroll->setDelegate(log);
        window->addSubview(scroll);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(ScrollViewTest, DragsAndFlingsSendUIKitsEventsOnTheClock) {
    struct Case {
        const char* name;
        bool paging;
        Point start;
        bool fling;
        Events events;
        // The x offset expected at the end. A negative value means there is no exact figure, only
        // a lower bound.
        double rest;
    };
    // Each case pulls the content 100 points. With paging from 320 that reaches 420, short of the
    // halfway point 480 between the pages, so a still lift glides back to 320 while a fling goes
    // on to 640. Gliding back counts as decelerating as well, hence did-end-dragging(true) without
    // a fling.
    const Case cases[] = {
        {"drag",
         false,
         {0, 0},
         false,
         {"will-begin-dragging dragging", "did-scroll", "will-end-dragging", "did-end-dragging(false)"},
         100},
        {"fling",
         false,
         {0, 0},
         true,
         {"will-begin-dragging dragging", "did-scroll", "will-end-dragging", "did-end-dragging(true)",
          "will-begin-decelerating", "did-scroll", "did-end-decelerating"},
         -1},  // carried on beyond the finger's 100 points
        {"page fling",
         true,
         {320, 0},
         true,
         {"will-begin-dragging dragging", "did-scroll", "will-end-dragging", "did-end-dragging(true)",
          "will-begin-decelerating", "did-scroll", "did-end-decelerating"},
         640},
        {"page drag back",
         true,
         {320, 0},
         false,
         {"will-begin-dragging dragging", "did-scroll", "will-end-dragging", "did-end-dragging(true)",
          "will-begin-decelerating", "did-scroll", "did-end-decelerating"},
         320},
    };
    for (const auto& c : cases) {
        scroll->setPagingEnabled(c.paging);
        scroll->setContentOffset(c.start);
        // Cleared after the jump to the start offset, so that only the drag's own events are
        // compared.
        log->events.clear();
        driver.drag(window, {250, 240}, {150, 240}, c.fling);  // finger leftwards: content moves on
        // Long enough for a glide to finish, which keeps its events out of the next case.
        clock.advance(5);
        EXPECT_EQ(log->events, c.events) << c.name;
        if (c.rest < 0) {
            // The finger accounts for 100 points, so anything above 150 must come from the glide.
            EXPECT_GT(scroll->contentOffset().x, 150) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.rest) << c.name;
        }
        EXPECT_FALSE(scroll->isDragging());
        EXPECT_FALSE(scroll->isDecelerating());
        if (!c.fling) {
            EXPECT_EQ(log->endVelocity, (Point{0, 0})) << c.name;
        } else {
            // The finger moves left but the velocity is positive: it is given in the direction of
            // the offset.
            EXPECT_GT(log->endVelocity.x, 0) << c.name;
        }
    }
}

TEST_F(ScrollViewTest, APagingDragEndingOnAPageSendsNothingAfterDidEndDragging) {
    scroll->setPagingEnabled(true);
    scroll->setContentOffset({320, 0});
    log->events.clear();
    // The touch is driven by hand because the path has to turn round: 250, 230, 210, 230, 250, a
    // net movement of zero.
    auto touches = driver.touchDown(window, {{250, 240}});
    for (double x : {230.0, 210.0, 230.0, 250.0}) {  // away and back to where it started
        driver.wait(ScrollView::kStepInterval);
        driver.moveTouches(touches, window, {{x, 240}});
    }
    // The finger rests before it lifts, so that its last movement does not count as a fling.
    driver.wait(0.1);
    driver.liftTouches(touches);
    clock.advance(5);
    // The offset is already on the page at 320, so nothing is left to glide to: did-end-dragging
    // says false and no decelerating events follow.
    EXPECT_EQ(log->events,
              (Events{"will-begin-dragging dragging", "did-scroll", "will-end-dragging", "did-end-dragging(false)"}));
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
}

TEST_F(ScrollViewTest, PinchZoomsWithinTheLimitsAndSetZoomScaleOnlySendsDidZoom) {
    auto image = View::create(Rect(0, 0, 320, 480));
    scroll->addSubview(image);
    // Content the size of the view at scale 1 makes the zoomed sizes easy to check: at 1.5 it is
    // 480 by 720.
    scroll->setContentSize({320, 480});
    log->zoomView = image;
    scroll->setMaximumZoomScale(1.5);

    driver.pinch(window, 3.0);
    // Must stop the test on failure, because the lines below index back from the end. The number
    // of events between the first and the last two is left open.
    ASSERT_GE(log->events.size(), 3u);
    EXPECT_EQ(log->events.front(), "will-begin-zooming");
    EXPECT_EQ(log->events[log->events.size() - 2], "did-zoom");
    EXPECT_EQ(log->events.back(), "did-end-zooming 1.5");
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    EXPECT_EQ(image->frame(), Rect(0, 0, 480, 720));
    EXPECT_EQ(scroll->contentSize(), (Size{480, 720}));

    log->events.clear();
    // A scale set in code sends no will-begin or did-end event, unlike the pinch above and the
    // animated zoomToRect below.
    scroll->setZoomScale(1.2);
    clock.advance(1);
    EXPECT_EQ(log->events, (Events{"did-scroll", "did-zoom"}));

    log->events.clear();
    // The rectangle is as large as the view, 320 by 480, so it fits at scale 1. The animation runs
    // on the clock and reports its end.
    scroll->zoomToRect(Rect(0, 0, 320, 480), true);
    clock.advance(1);
    EXPECT_EQ(log->events.back(), "did-end-zooming 1.0");
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.0);
}

TEST_F(ScrollViewTest, EdgeConstraintsInsideAScrollViewPinToTheContentOrigin) {
    auto content = View::create(Rect(30, 30, 600, 900));
    scroll->addSubview(content);
    scroll->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[v]|", {{"v", content}}));
    scroll->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[v]|", {{"v", content}}));
    // Scrolled on purpose: the edges must meet the content's origin at 0, not the visible corner
    // at 100. The view also keeps its 600 by 900 instead of being squeezed to the scroll view's
    // 320 by 480.
    scroll->setContentOffset({100, 0});
    scroll->layoutIfNeeded();
    EXPECT_EQ(content->frame(), Rect(0, 0, 600, 900));
}

// A scroll view inside a pager takes the drag only while it has room to move that way.
TEST_F(ScrollViewTest, AnInnerScrollViewLeavesDragsItCannotFollowToTheOuterOne) {
    scroll->setPagingEnabled(true);
    auto inner = ScrollView::create(Rect(0, 0, 320, 480));
    auto innerLog = std::make_shared<ScrollLog>();
    inner->setDelegate(innerLog);
    scroll->addSubview(inner);

    inner->setContentSize({321, 480});  // one point of room: not enough
    // The drag starts on the inner view, yet the outer one pages from 0 to 320 and the inner
    // delegate hears nothing at all.
    driver.drag(inner, {300, 240}, {100, 240}, true);
    driver.wait(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    EXPECT_TRUE(innerLog->events.empty());

    scroll->setContentOffset({0, 0});
    // Now there are 640 - 320 = 320 points of room, enough to follow the 200 point drag, so the
    // outer view must stay put.
    inner->setContentSize({640, 480});
    driver.drag(inner, {300, 240}, {100, 240}, false);
    driver.wait(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_GT(inner->contentOffset().x, 100);

    // At its right edge, a further drag to the left pages the outer view.
    inner->setContentOffset({320, 0});
    // With the inner offset at 320, its points 620 and 420 lie at 300 and 100 on screen, the same
    // finger path as before.
    driver.drag(inner, {620, 240}, {420, 240}, true);  // the inner view's own points, scrolled
    driver.wait(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(inner->contentOffset(), (Point{320, 0}));
}

}  // namespace
