// The page view on the recording GL, ticked at 1/60 s: page placement, turning and sliding back on
// release, the strip held at its ends, a press inside a page that gives way to a sideways drag,
// and the factory.

#include "engine/base/ObjectFactory.h"
#include "engine/ui/PageView.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using testing::wh;
using testing::xy;

class PageViewTest : public testing::WidgetFixture {
protected:
    static constexpr float kViewX = 40;
    static constexpr float kViewY = 60;
    static constexpr float kMidY = kViewY + 100;

    // A view of 400 x 200 with `count` pages, laid out by one frame.
    void makeView(int count) {
        view = PageView::create();
        view->setContentSize(Size(400, 200));
        view->setPosition(Vec2(kViewX, kViewY));
        view->addEventListener([this](Ref* sender, PageView::EventType type) {
            EXPECT_EQ(type, PageView::EventType::TURNING);
            lastSender = sender;
            ++turnings;
        });
        scene->addChild(view);
        for (int i = 0; i < count; ++i) {
            view->addPage(Layout::create());
        }
        tick();
    }

    float pageX(size_t index) const { return view->getPages()[index]->getPosition().x; }

    // Drags sideways by `dx` from the middle of the view and lets go. The finger's points reach
    // the view through the camera's unprojection, a few thousandths off: with `exact`, the strip
    // is put where the drag should have left it before the finger lifts.
    void drag(float dx, bool release = true, bool exact = false) {
        const float start = view->getPages().empty() ? 0 : pageX(static_cast<size_t>(view->getCurPageIndex()));
        finger.down(Vec2(kViewX + 200, kMidY));
        finger.move(Vec2(kViewX + 200 + dx, kMidY));
        if (exact) {
            const float error = start + dx - pageX(static_cast<size_t>(view->getCurPageIndex()));
            for (Layout* page : view->getPages()) {
                page->setPositionX(page->getPositionX() + error);
            }
        }
        if (release) {
            finger.up();
        }
    }

    // Frames until the slide ends, at most `limit`.
    int slide(int limit = 30) {
        int frames = 0;
        while (view->isAutoScrolling() && frames < limit) {
            tick();
            ++frames;
        }
        return frames;
    }

    void turnToPage(int64_t index) {
        while (view->getCurPageIndex() < index) {
            drag(-300);
            slide();
        }
        view->setContentSize(view->getContentSize());  // laid out afresh: whole points again
        tick();
        turnings = 0;
    }

    PageView* view = nullptr;
    int turnings = 0;
    Ref* lastSender = nullptr;
};

TEST_F(PageViewTest, PagesSitSideBySideFromTheCurrentPageWithTheViewsSize) {
    makeView(3);
    EXPECT_THAT((std::vector{pageX(0), pageX(1), pageX(2)}), ElementsAre(0, 400, 800));
    for (Layout* page : view->getPages()) {
        EXPECT_EQ(wh(page->getContentSize()), wh(Size(400, 200)));
        EXPECT_EQ(page->getPosition().y, 0);
        EXPECT_EQ(page->getParent(), view);
    }

    turnToPage(1);
    EXPECT_THAT((std::vector{pageX(0), pageX(1), pageX(2)}), ElementsAre(-400, 0, 400));
}

TEST_F(PageViewTest, AReleaseTurnsPastHalfTheWidthElseSlidesBackIn02Seconds) {
    struct Case {
        float dx;
        int64_t page;  // the page it slides to
        float step;    // its first frame's move
    };
    for (const Case& c : {Case{-200, 2, -1000.0f / 60}, Case{-199, 1, 995.0f / 60}}) {
        SCOPED_TRACE(c.dx);
        scene->removeAllChildren();
        makeView(3);
        turnToPage(1);
        const float start = pageX(c.page);

        drag(c.dx, true, true);
        EXPECT_EQ(view->getCurPageIndex(), c.page);
        tick();
        EXPECT_NEAR(pageX(c.page), start + c.dx + c.step, 1e-3);
        const int frames = 1 + slide();
        EXPECT_GE(frames, 12);
        EXPECT_LE(frames, 13);
        EXPECT_NEAR(pageX(c.page), 0, 1e-3);
        EXPECT_EQ(turnings, 1);
        EXPECT_EQ(lastSender, view);
        tick();
        EXPECT_EQ(turnings, 1);
    }
}

TEST_F(PageViewTest, TheStripIsHeldAtItsEnds) {
    makeView(3);
    drag(30, false);  // rightward on the first page
    EXPECT_EQ(pageX(0), 0);
    finger.up();
    slide();

    turnToPage(2);
    drag(-30, false);  // leftward on the last page
    EXPECT_NEAR(pageX(2), 0, 1e-3);
    EXPECT_NEAR(view->getPages()[2]->getRightBoundary(), 400, 1e-3);
    finger.up();
}

TEST_F(PageViewTest, NullOrRepeatedPagesAndAViewWithoutPagesChangeNothing) {
    makeView(2);
    Layout* first = view->getPages()[0];
    view->addPage(first);
    view->addPage(nullptr);
    EXPECT_EQ(view->getPages().size(), 2u);
    EXPECT_EQ(view->getChildrenCount(), 2);

    scene->removeAllChildren();
    makeView(0);
    drag(-300);
    EXPECT_FALSE(view->isAutoScrolling());
    tick();
    EXPECT_EQ(turnings, 0);
    EXPECT_EQ(view->getCurPageIndex(), 0);
}

TEST_F(PageViewTest, APressInsideAPageLastsUntilTheFingerMovesMoreThan5PointsSideways) {
    makeView(3);
    Widget* button = Widget::create();
    button->setContentSize(Size(100, 100));
    button->setPosition(Vec2(200, 100));
    button->setTouchEnabled(true);
    std::vector<Widget::TouchEventType> events;
    button->addTouchEventListener([&events](Ref*, Widget::TouchEventType type) { events.push_back(type); });
    view->getPages()[0]->addChild(button);
    tick();

    finger.down(Vec2(kViewX + 200, kMidY));
    finger.move(Vec2(kViewX + 195, kMidY));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(pageX(0), 0);
    finger.move(Vec2(kViewX + 194, kMidY));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_NEAR(pageX(0), -1, 0.01);
    finger.up();
    EXPECT_TRUE(view->isAutoScrolling());  // back to the first page
    EXPECT_EQ(events.back(), Widget::TouchEventType::CANCELED);
}

TEST_F(PageViewTest, TheFactoryMakesPageViewsAndClonesKeepPagesAndCallback) {
    Ref* made = ObjectFactory::getInstance()->createObject("PageView");
    auto* fromFactory = dynamic_cast<PageView*>(made);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->getDescription(), "PageView");
    EXPECT_TRUE(fromFactory->isClippingEnabled());
    EXPECT_TRUE(fromFactory->isTouchEnabled());
    fromFactory->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(fromFactory->getLayoutType(), Layout::Type::ABSOLUTE);

    makeView(2);
    view->addChild(Widget::create());  // not a page: not cloned
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPages().size(), 2u);
    EXPECT_EQ(copy->getChildrenCount(), 2);
    scene->addChild(copy);
    tick();
    copy->getPages()[0]->setContentSize(Size(400, 200));
    drag(-300);
    while (copy->isAutoScrolling()) {
        tick();
    }
    EXPECT_EQ(copy->getCurPageIndex(), 1);
    EXPECT_EQ(view->getCurPageIndex(), 0);
    EXPECT_EQ(turnings, 1);
    EXPECT_EQ(lastSender, copy);
}

}  // namespace
}  // namespace lumo2d::ui
