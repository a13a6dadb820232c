// The scroll view on the recording GL, ticked at 1/60 s with one finger move per frame: inertia
// after a release, the limits with and without bounce, the bounce back, a press inside given up to
// a drag, the container's size, cloning and the factory.

#include "engine/base/ObjectFactory.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using testing::wh;
using testing::xy;
using ScrollEvent = ScrollView::EventType;

// Opens the motion state.
class ScrollViewProbe : public ScrollView {
public:
    static ScrollViewProbe* create() {
        auto* view = new ScrollViewProbe();
        view->init();
        view->autorelease();
        return view;
    }

    bool autoScrolling() const { return m_autoScroll; }
    bool bouncing() const { return m_bouncing; }
    float initialSpeed() const { return m_autoScrollOriginalSpeed; }
    Vec2 autoScrollDir() const { return m_autoScrollDir; }
    // How far the drag went up as the view saw it.
    float dragged() const { return m_touchEndPosition.y - m_touchBeganPosition.y; }
};

class ScrollViewTest : public testing::WidgetFixture {
protected:
    static constexpr float kViewX = 40;
    static constexpr float kViewY = 10;
    static constexpr float kFingerX = kViewX + 100;
    static constexpr float kFingerY = kViewY + 150;
    // Drags start near the edge they move away from: the finger's points come through the
    // camera's unprojection, whose error grows off the screen.
    static constexpr float kLowY = kViewY + 5;
    static constexpr float kHighY = kViewY + 295;

    // A vertical view 200 x 300 over a container 900 high, its top at the view's top.
    void SetUp() override {
        WidgetFixture::SetUp();
        view = ScrollViewProbe::create();
        view->setTouchEnabled(true);
        view->setContentSize(Size(200, 300));
        view->setPosition(Vec2(kViewX, kViewY));
        view->setInnerContainerSize(Size(200, 900));
        view->addEventListener([this](Ref* sender, ScrollEvent type) {
            EXPECT_EQ(sender, view);
            events.push_back(type);
        });
        scene->addChild(view);
        tick();
        events.clear();
    }

    float top() const { return view->getInnerContainer()->getTopBoundary(); }
    float bottom() const { return view->getInnerContainer()->getBottomBoundary(); }

    // Drags `dy` up (negative: down) in `frames` moves, one per frame; the last move comes right
    // after the last frame. No frames: one move with no frame before it.
    void drag(float dy, int frames, bool release = true) {
        const float from = dy >= 0 ? kLowY : kHighY;
        finger.down(Vec2(kFingerX, from));
        if (frames == 0) {
            finger.move(Vec2(kFingerX, from + dy));
        }
        for (int i = 1; i <= frames; ++i) {
            tick();
            finger.move(Vec2(kFingerX, from + dy * static_cast<float>(i) / static_cast<float>(frames)));
        }
        if (release) {
            finger.up();
        }
    }

    // Frames until the motion ends, at most `limit`.
    int run(int limit = 120) {
        int frames = 0;
        while ((view->autoScrolling() || view->bouncing()) && frames < limit) {
            tick();
            ++frames;
        }
        return frames;
    }

    ScrollViewProbe* view = nullptr;
    std::vector<ScrollEvent> events;
};

// The finger's points reach the view through the camera's unprojection, which shortens a drag of
// 300 points by half a point: speeds are checked against the distance the view was given.
TEST_F(ScrollViewTest, AReleaseStartsInertiaFromTheDragSpeedCappedAt1000) {
    struct Case {
        int frames;
        bool inertia;
        float seconds;  // the drag time: the frames added up
        float cap;
    };
    for (const Case& c : {Case{30, true, 0.5f, 1e9f}, Case{6, true, 0.1f, 1000}, Case{0, false, 0, 0}}) {
        SCOPED_TRACE(c.frames);
        drag(300, c.frames);
        EXPECT_NEAR(view->dragged(), 300, 1);
        EXPECT_EQ(view->autoScrolling(), c.inertia);
        if (c.inertia) {
            EXPECT_NEAR(view->initialSpeed(), std::min(view->dragged() / c.seconds, c.cap), 0.01);
            EXPECT_EQ(xy(view->autoScrollDir()), xy(Vec2(0, 1)));
        }
        // Stopped by the next press.
        finger.down(Vec2(kFingerX, kLowY));
        EXPECT_FALSE(view->autoScrolling());
        finger.up();
        view->getInnerContainer()->setPositionY(-600);
    }
}

TEST_F(ScrollViewTest, AFlingAt600GoesOn180PointsAndStops) {
    drag(300, 30);
    const float speed = view->initialSpeed();
    ASSERT_NEAR(speed, 600, 1);
    const float start = bottom();
    run();
    EXPECT_FALSE(view->autoScrolling());
    EXPECT_NEAR(bottom() - start, speed * speed / 2000.0f, 0.5);
    const float stopped = bottom();
    tick();
    EXPECT_EQ(bottom(), stopped);
}

TEST_F(ScrollViewTest, WithoutBounceADragStopsExactlyAtTheEdge) {
    drag(-50, 0);  // down, at the top already
    EXPECT_EQ(top(), 300);
    EXPECT_THAT(events, ElementsAre(ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_TOP));

    events.clear();
    view->getInnerContainer()->setPositionY(-200);
    drag(250, 0);  // up past the bottom end
    EXPECT_EQ(bottom(), 0);
    EXPECT_THAT(events, ElementsAre(ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_BOTTOM));
    tick();
    EXPECT_EQ(bottom(), 0);
    EXPECT_FALSE(view->bouncing());
}

TEST_F(ScrollViewTest, SidewaysAndBothWaysDragsStopAtTheEdgesTheyMoveToward) {
    struct Case {
        ScrollView::Direction direction;
        Vec2 from;  // the container's position
        Vec2 drag;
        Vec2 to;
        std::vector<ScrollEvent> raised;
    };
    using D = ScrollView::Direction;
    const std::vector<Case> cases{
        {D::HORIZONTAL,
         Vec2(-300, -600),
         Vec2(-150, 0),
         Vec2(-400, -600),
         {ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_RIGHT}},
        {D::HORIZONTAL,
         Vec2(0, -600),
         Vec2(50, 30),
         Vec2(0, -600),
         {ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_LEFT}},
        {D::BOTH,
         Vec2(-300, -600),
         Vec2(-150, 50),
         Vec2(-400, -550),
         {ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_RIGHT}},
        {D::BOTH, Vec2(-100, -10), Vec2(30, 20), Vec2(-70, 0), {ScrollEvent::SCROLLING, ScrollEvent::SCROLL_TO_BOTTOM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x);
        view->setDirection(c.direction);
        view->setInnerContainerSize(Size(600, 900));
        view->getInnerContainer()->setPosition(c.from);
        events.clear();
        finger.down(Vec2(kFingerX, kFingerY));
        finger.move(Vec2(kFingerX + c.drag.x, kFingerY + c.drag.y));
        finger.up();
        EXPECT_NEAR(view->getInnerContainer()->getPosition().x, c.to.x, 0.5);
        EXPECT_NEAR(view->getInnerContainer()->getPosition().y, c.to.y, 0.5);
        EXPECT_EQ(events, c.raised);
    }
}

TEST_F(ScrollViewTest, WithBounceTheContainerGoesAThirdPastAnEdgeAndComesBackIn02Seconds) {
    view->setBounceEnabled(true);
    struct Case {
        float from;  // the container's position
        float dy;
        float limit;  // where the dragged edge is held
        ScrollEvent arrival;
    };
    for (const Case& c :
         {Case{-600, -200, 200, ScrollEvent::BOUNCE_TOP}, Case{-150, 300, 100, ScrollEvent::BOUNCE_BOTTOM}}) {
        SCOPED_TRACE(c.dy);
        view->getInnerContainer()->setPositionY(c.from);
        drag(c.dy, 0, false);
        const bool down = c.dy < 0;
        EXPECT_NEAR(down ? top() : bottom(), c.limit, 1e-3);
        finger.up();
        events.clear();
        ASSERT_TRUE(view->bouncing());
        tick();
        EXPECT_NEAR(down ? top() : bottom(), c.limit + (down ? 500.0f : -500.0f) / 60, 1e-3);  // constant speed
        const int frames = 1 + run();
        EXPECT_GE(frames, 12);
        EXPECT_LE(frames, 13);
        EXPECT_NEAR(down ? top() : bottom(), down ? 300 : 0, 1e-3);
        EXPECT_THAT(events, ElementsAre(c.arrival));
    }
}

TEST_F(ScrollViewTest, AChildsPressLastsUntilTheFingerHasMovedMoreThan5Points) {
    Widget* button = Widget::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 100));
    button->setPosition(Vec2(100, 750));  // in the view's middle
    button->setTouchEnabled(true);
    std::vector<Widget::TouchEventType> touches;
    button->addTouchEventListener([&touches](Ref*, Widget::TouchEventType type) { touches.push_back(type); });
    view->addChild(button);
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    tick();

    finger.down(Vec2(kFingerX, kFingerY));
    finger.move(Vec2(kFingerX, kFingerY + 5));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(top(), 300);
    finger.move(Vec2(kFingerX, kFingerY + 6));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_NEAR(top(), 301, 0.01);
    finger.up();
    EXPECT_EQ(touches.back(), Widget::TouchEventType::CANCELED);
}

TEST_F(ScrollViewTest, GrowingTheContainerKeepsItsTopEdgeAndASmallerSizeIsRaised) {
    view->getInnerContainer()->setPositionY(-500);  // top edge 100 above the view's
    view->setInnerContainerSize(Size(200, 1200));
    EXPECT_EQ(wh(view->getInnerContainerSize()), wh(Size(200, 1200)));
    EXPECT_EQ(top(), 400);

    view->setInnerContainerSize(Size(50, 100));
    EXPECT_EQ(wh(view->getInnerContainerSize()), wh(Size(200, 300)));
    EXPECT_EQ(xy(view->getInnerContainer()->getPosition()), xy(Vec2(0, 0)));
}

TEST_F(ScrollViewTest, TheFactoryMakesScrollViewsAndClonesKeepTheirSettings) {
    Ref* made = ObjectFactory::getInstance()->createObject("ScrollView");
    auto* fromFactory = dynamic_cast<ScrollView*>(made);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->getDescription(), "ScrollView");
    EXPECT_TRUE(fromFactory->isClippingEnabled());

    view->setDirection(ScrollView::Direction::BOTH);
    view->setBounceEnabled(true);
    view->setLayoutType(Layout::Type::VERTICAL);
    view->addChild(Widget::create());
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(wh(copy->getInnerContainerSize()), wh(Size(200, 900)));
    EXPECT_EQ(copy->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 1);
}

TEST_F(ScrollViewTest, FocusMovesAlongTheContainersColumn) {
    view->setLayoutType(Layout::Type::VERTICAL);
    Widget* first = Widget::create();
    Widget* second = Widget::create();
    view->addChild(first);
    view->addChild(second);
    tick();
    first->setFocused(true);
    EXPECT_EQ(view->findNextFocusedWidget(Widget::FocusDirection::DOWN, first), second);
}

}  // namespace
}  // namespace lumo2d::ui
