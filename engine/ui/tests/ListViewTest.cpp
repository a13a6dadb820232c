// The list view on the recording GL, ticked at 1/60 s: the refresh that spaces, orders and fits
// the items, what runs no refresh, the selection events of a press inside an item, cloning and the
// factory.

#include "engine/base/ObjectFactory.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/ListView.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using testing::wh;
using ListEvent = ListView::EventType;

// Builds a list from items of given extents, lets a frame lay it out, then reads back container
// size, margins, draw order and positions. Margin and gravity changes show after the next tick, so
// the tests call a setter, tick, and then check. Positions are in the inner container, with y
// growing upward, and give the middle of an item. The tests share `list`: makeList replaces it,
// and the item helpers read whichever list it holds at that moment. The press test fills `list`
// itself, since it needs panels that can hold a button.
class ListViewTest : public testing::WidgetFixture {
protected:
    static constexpr float kListX = 40;
    static constexpr float kListY = 10;

    // A list of the given size with one plain item per extent (its height in a vertical list, its
    // width in a horizontal one), laid out by one frame.
    ListView* makeList(Size size, std::initializer_list<float> extents, float margin = 10,
                       ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        list = ListView::create();
        list->setDirection(direction);
        list->setContentSize(size);
        list->setPosition(Vec2(kListX, kListY));
        list->setItemsMargin(margin);
        list->addEventListener([this](Ref* sender, ListEvent type) {
            EXPECT_EQ(sender, list);
            selections.push_back(type);
        });
        for (float extent : extents) {
            Widget* item = Widget::create();
            // Without this the item would not keep the size set on the next line, and the expected
            // positions rest on that size.
            item->ignoreContentAdaptWithSize(false);
            item->setContentSize(direction == ScrollView::Direction::VERTICAL ? Size(60, extent) : Size(extent, 30));
            // The same order for each item, and wrong on purpose: a refresh has to overwrite it
            // with the item's index.
            item->setLocalZOrder(7);
            list->pushBackCustomItem(item);
        }
        scene->addChild(list);
        // The list must be in the scene before this frame, which runs the first refresh. Until
        // then the items have no places to check.
        tick();
        return list;
    }

    Widget* item(size_t index) const { return list->getItems()[index]; }
    // The item must already hold a layout rule, as there is no null check. The reference points
    // into that rule, so read it again after a change.
    const Margin& margin(size_t index) const { return item(index)->getLayoutParameter()->getMargin(); }
    std::vector<float> itemYs() const {
        std::vector<float> ys;
        for (Widget* widget : list->getItems()) {
            ys.push_back(widget->getPosition().y);
        }
        return ys;
    }

    ListView* list = nullptr;
    std::vector<ListEvent> selections;
};

TEST_F(ListViewTest, AVerticalListSpacesOrdersAndFitsItsItems) {
    makeList(Size(120, 100), {40, 60, 50});
    // 40 + 60 + 50 for the items plus two gaps of 10 makes 170, which is more than the 100 of the
    // view.
    EXPECT_EQ(wh(list->getInnerContainerSize()), wh(Size(120, 170)));
    // The gap is the top margin of the later item, so the first one has none and touches the
    // container's top edge.
    EXPECT_THAT((std::vector{margin(0).top, margin(1).top, margin(2).top}), ElementsAre(0, 10, 10));
    EXPECT_THAT(itemYs(), ElementsAre(150, 90, 25));  // top to bottom, anchors in the middle
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(item(i)->getLocalZOrder(), static_cast<int>(i));
        EXPECT_EQ(item(i)->getParent(), list->getInnerContainer());
    }
    EXPECT_EQ(list->getInnerContainer()->getTopBoundary(), 100);  // the first item shows
}

TEST_F(ListViewTest, TheContainerIsNeverSmallerThanTheView) {
    struct Case {
        float height;
        std::initializer_list<float> items;
        float container;
    };
    // In the first case the items need 170, less than the view's 200, so the container takes 200.
    // In the second there are no items, and it takes the view's 100.
    for (const Case& c : {Case{200, {40, 60, 50}, 200}, Case{100, {}, 100}}) {
        SCOPED_TRACE(c.height);
        makeList(Size(120, c.height), c.items);
        EXPECT_EQ(wh(list->getInnerContainerSize()), wh(Size(120, c.container)));
    }
}

TEST_F(ListViewTest, AMarginChangePlacesTheItemsAtTheNextFrameEvenWhenTheContainerKeepsItsSize) {
    makeList(Size(120, 200), {40, 60, 50});
    // The container is 200 high, so the first item is centred at 200 - 20 = 180. The second has
    // its top at 200 - 40 - 10 = 150 and its middle at 120.
    EXPECT_THAT(itemYs(), ElementsAre(180, 120, 55));
    list->setItemsMargin(20);
    tick();
    // With gaps of 20 the items need 190, still under 200. The container's size does not change,
    // so the new places cannot come from a resize.
    EXPECT_EQ(wh(list->getInnerContainerSize()), wh(Size(120, 200)));
    EXPECT_THAT(itemYs(), ElementsAre(180, 110, 35));
}

TEST_F(ListViewTest, UnchangedValuesAndOtherDirectionsRunNoRefresh) {
    makeList(Size(120, 100), {40, 60, 50});
    item(0)->setLocalZOrder(9);  // undone by the next refresh only
    // The margin is 10 already. If this call or the next one asked for a refresh, the tick would
    // put item 0 back to order 0.
    list->setItemsMargin(10);
    list->setGravity(ListView::Gravity::CENTER_VERTICAL);
    tick();
    EXPECT_EQ(item(0)->getLocalZOrder(), 9);

    // A list runs along one axis, so both of these values must be dropped, leaving direction and
    // layout type as they were.
    list->setDirection(ScrollView::Direction::NONE);
    list->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(list->getLayoutType(), Layout::Type::VERTICAL);

    // A real change this time: the refresh restores the z-order and writes the gravity into each
    // item's linear rule.
    list->setGravity(ListView::Gravity::RIGHT);
    tick();
    EXPECT_EQ(item(0)->getLocalZOrder(), 0);
    auto* rule = dynamic_cast<LinearLayoutParameter*>(item(0)->getLayoutParameter());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
    // The item is 60 wide and ends at the list's right edge, 120, so its middle is at 120 - 30 =
    // 90.
    EXPECT_EQ(item(0)->getPosition().x, 90);
}

TEST_F(ListViewTest, AHorizontalListPlacesItemsLeftToRightWithLeftMargins) {
    makeList(Size(100, 120), {40, 60, 50}, 10, ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(wh(list->getInnerContainerSize()), wh(Size(170, 120)));
    EXPECT_THAT((std::vector{margin(0).left, margin(1).left, margin(2).left}), ElementsAre(0, 10, 10));
    // Middles from the left: 40 / 2 = 20, then 40 + 10 + 30 = 80, then 110 + 10 + 25 = 145.
    EXPECT_THAT((std::vector{item(0)->getPosition().x, item(1)->getPosition().x, item(2)->getPosition().x}),
                ElementsAre(20, 80, 145));
}

TEST_F(ListViewTest, RemovingTheFirstItemRefitsTheRest) {
    makeList(Size(120, 100), {40, 60, 50});
    // Kept before the removal, as the indices shift down by one after it.
    Widget* second = item(1);
    list->removeChild(item(0));
    tick();
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(item(0), second);
    // This item had a top margin of 10 while it was second. Now that it is first the margin must
    // go, and the container fits 60 + 10 + 50 = 120.
    EXPECT_EQ(margin(0).top, 0);
    EXPECT_EQ(wh(list->getInnerContainerSize()), wh(Size(120, 120)));

    // Checked without a tick: the item array and the container's children must both be empty at
    // once, not after a refresh.
    list->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0);
}

TEST_F(ListViewTest, APressInsideAnItemReportsItsIndexAndADragTakesTheEndAway) {
    list = ListView::create();
    list->setContentSize(Size(120, 100));
    list->setPosition(Vec2(kListX, kListY));
    list->setItemsMargin(10);
    list->addEventListener([this](Ref*, ListEvent type) { selections.push_back(type); });
    Widget* button = Widget::create();
    for (float height : {40, 60, 50}) {
        Layout* panel = Layout::create();
        panel->setContentSize(Size(120, height));
        list->pushBackCustomItem(panel);
    }
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 30));
    // In item 1's own space, where the button covers 20 to 50 of the height. Item 1 starts at 0 in
    // the window, so the press at 35 hits its middle.
    button->setPosition(Vec2(60, 35));
    button->setTouchEnabled(true);
    item(1)->addChild(button);
    scene->addChild(list);
    tick();

    const Vec2 onButton(kListX + 60, kListY + 25);  // item 1 spans 0..60 of the window, cut at 10
    finger.down(onButton);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    finger.up();
    EXPECT_THAT(selections, ElementsAre(ListEvent::ON_SELECTED_ITEM_START, ListEvent::ON_SELECTED_ITEM_END));

    selections.clear();
    finger.down(onButton);
    // A move of 6 ends at 41, still on the button. The highlight therefore goes because the list
    // takes the touch over for scrolling, not because the finger left the button.
    finger.move(Vec2(onButton.x, onButton.y + 6));
    EXPECT_FALSE(button->isHighlighted());
    finger.up();
    // The start was reported at the press, before the drag was known. No end follows, so a
    // listener must not count on getting one for each start.
    EXPECT_THAT(selections, ElementsAre(ListEvent::ON_SELECTED_ITEM_START));
}

TEST_F(ListViewTest, TheFactoryMakesListViewsAndClonesKeepItemsMarginAndGravity) {
    Ref* made = ObjectFactory::getInstance()->createObject("ListView");
    auto* fromFactory = dynamic_cast<ListView*>(made);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->getDescription(), "ListView");
    EXPECT_TRUE(fromFactory->isTouchEnabled());
    EXPECT_EQ(fromFactory->getLayoutType(), Layout::Type::VERTICAL);

    makeList(Size(120, 100), {40, 60, 50});
    list->setGravity(ListView::Gravity::RIGHT);
    list->setItemModel(Widget::create());
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 3u);
    // Three and not six: an item is both an entry of the list and a child of the container, and
    // cloning must copy it once.
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 3);
    EXPECT_EQ(copy->getItemsMargin(), 10);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    // The same pointer: the copy shares the item model, while the items themselves are its own.
    EXPECT_EQ(copy->getItemModel(), list->getItemModel());
    scene->addChild(copy);
    // The copy needs a frame of its own in the scene before its container fits the items.
    tick();
    EXPECT_EQ(wh(copy->getInnerContainerSize()), wh(Size(120, 170)));
}

}  // namespace
}  // namespace lumo2d::ui
