// Focus moving among a panel's children: along the layout direction with and without looping,
// over children that take no focus, into a child panel (nearest or farthest child by where the
// focus comes from) and out of it, the focus events each move sends, a panel whose children all
// refuse the focus, and the accumulated size the search measures panels by.

#include "engine/base/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "engine/ui/tests/FocusListener.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using Direction = Widget::FocusDirection;
using testing::wh;

// A panel whose looping the test chooses; panels have no setter of their own for it.
class FocusPanel : public Layout {
public:
    static FocusPanel* create(Type type, Size size, bool loop = false) {
        auto* panel = new FocusPanel();
        panel->init();
        panel->autorelease();
        panel->setLayoutType(type);
        panel->setContentSize(size);
        panel->m_loopFocus = loop;
        return panel;
    }
};

class LayoutFocus : public testing::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        director->getEventDispatcher()->addEventListenerWithFixedPriority(
            testing::FocusListener::create([this](EventFocus* event) {
                events.push_back(nameOf(event->getWidgetLoseFocus()) + " -> " + nameOf(event->getWidgetGetFocus()));
            }),
            1);
    }

    static std::string nameOf(const Widget* widget) { return widget != nullptr ? widget->getName() : "none"; }

    Widget* button(Node* parent, const std::string& name, Vec2 position = Vec2::ZERO) {
        Widget* widget = Widget::create();
        widget->setName(name);
        widget->setContentSize(Size(20, 20));
        widget->setPosition(position);
        parent->addChild(widget);
        return widget;
    }

    // Focuses `from`, moves once and names where the focus went.
    std::string move(Widget* from, Direction direction) {
        from->setFocused(true);
        events.clear();
        Widget* to = from->findNextFocusedWidget(direction, from);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), to);
        return nameOf(to);
    }

    std::vector<std::string> events;
};

TEST_F(LayoutFocus, FocusStepsAlongThePanelSkipsChildrenWithoutFocusAndLoopsWhereAsked) {
    struct Case {
        bool loop;
        bool middleTakesFocus;
        int from;
        bool forward;
        std::string to;
    };
    const std::vector<Case> cases = {
        {false, true, 1, true, "b2"},  {false, true, 2, true, "b2"},  {true, true, 2, true, "b0"},
        {true, true, 0, false, "b2"},  {false, false, 0, true, "b2"}, {false, true, 1, false, "b0"},
        {false, true, 0, false, "b0"},
    };
    for (Layout::Type type : {Layout::Type::VERTICAL, Layout::Type::HORIZONTAL}) {
        const bool vertical = type == Layout::Type::VERTICAL;
        for (const Case& c : cases) {
            SCOPED_TRACE((vertical ? "vertical, " : "horizontal, ") + std::to_string(c.from) +
                         (c.forward ? " forward" : " back") + (c.loop ? ", looping" : ""));
            scene->removeAllChildren();
            Widget::resetFocusForTesting();
            auto* panel = FocusPanel::create(type, Size(200, 200), c.loop);
            scene->addChild(panel);
            std::vector<Widget*> buttons;
            for (int i = 0; i < 3; ++i) {
                buttons.push_back(button(panel, "b" + std::to_string(i)));
            }
            buttons[1]->setFocusEnabled(c.middleTakesFocus);
            const Direction direction = c.forward ? (vertical ? Direction::DOWN : Direction::RIGHT)
                                                  : (vertical ? Direction::UP : Direction::LEFT);

            const std::string from = "b" + std::to_string(c.from);
            EXPECT_EQ(move(buttons[static_cast<size_t>(c.from)], direction), c.to);
            if (c.to == from) {
                EXPECT_TRUE(events.empty());
            } else {
                EXPECT_THAT(events, ElementsAre(from + " -> " + c.to));
            }
            // Across the panel the focus stays: no panel around it runs that way.
            EXPECT_EQ(move(buttons[0], vertical ? Direction::RIGHT : Direction::DOWN), "b0");
        }
    }
}

TEST_F(LayoutFocus, FocusPassesIntoANestedPanelAndOutAtItsEnd) {
    auto* outer = FocusPanel::create(Layout::Type::VERTICAL, Size(100, 400));
    scene->addChild(outer);
    Widget* a = button(outer, "a");
    auto* inner = FocusPanel::create(Layout::Type::VERTICAL, Size(50, 100));
    inner->setName("inner");
    outer->addChild(inner);
    button(inner, "b1");
    Widget* b2 = button(inner, "b2");
    Widget* c = button(outer, "c");
    tick();  // lays the panels out, top down

    EXPECT_EQ(move(a, Direction::DOWN), "b1");
    EXPECT_THAT(events, ElementsAre("a -> b1"));
    EXPECT_EQ(move(b2, Direction::DOWN), "c");
    EXPECT_THAT(events, ElementsAre("b2 -> c"));
    // Coming up from below, the nearest child of the panel takes the focus.
    EXPECT_EQ(move(c, Direction::UP), "b2");
    EXPECT_THAT(events, ElementsAre("c -> b2"));
}

// Moving left into a panel: from its right the child nearest the focused widget is taken; from its
// left (looping round) the farthest. Both are the panel's rightmost child.
TEST_F(LayoutFocus, FocusEnteringFromTheLeftTakesTheNearestChildFromTheRightElseTheFarthest) {
    for (const bool panelFirst : {true, false}) {
        SCOPED_TRACE(panelFirst ? "panel left of the button" : "button left of the panel, looping");
        scene->removeAllChildren();
        Widget::resetFocusForTesting();
        auto* row = FocusPanel::create(Layout::Type::HORIZONTAL, Size(400, 100), !panelFirst);
        scene->addChild(row);
        auto* inner = FocusPanel::create(Layout::Type::ABSOLUTE, Size(150, 100));
        Widget* a = Widget::create();
        a->setName("a");
        a->setContentSize(Size(20, 20));
        row->addChild(panelFirst ? static_cast<Widget*>(inner) : a);
        row->addChild(panelFirst ? a : static_cast<Widget*>(inner));
        for (int i = 0; i < 3; ++i) {
            button(inner, "p" + std::to_string(i), Vec2(10.0f + 50.0f * static_cast<float>(i), 50));
        }
        tick();
        ASSERT_EQ(a->getPositionX() > inner->getPositionX(), panelFirst);

        EXPECT_EQ(move(a, Direction::LEFT), "p2");
        EXPECT_THAT(events, ElementsAre("a -> p2"));
    }
}

TEST_F(LayoutFocus, OfTwoChildrenAtEqualDistanceTheEarlierTakesTheFocus) {
    for (const float firstOffset : {-30.0f, 30.0f}) {
        SCOPED_TRACE(firstOffset);
        scene->removeAllChildren();
        Widget::resetFocusForTesting();
        auto* row = FocusPanel::create(Layout::Type::HORIZONTAL, Size(400, 200));
        scene->addChild(row);
        auto* inner = FocusPanel::create(Layout::Type::ABSOLUTE, Size(150, 200));
        row->addChild(inner);
        Widget* a = button(row, "a");
        tick();
        // Both children straight left of a, one above and one below it.
        const float y = a->convertToWorldSpace(Vec2(10, 10)).y - inner->convertToWorldSpace(Vec2::ZERO).y;
        button(inner, "first", Vec2(100, y + firstOffset));
        button(inner, "second", Vec2(100, y - firstOffset));

        EXPECT_EQ(move(a, Direction::LEFT), "first");
    }
}

// With every child refusing the focus, the lookup by index leads back to children already tried.
TEST_F(LayoutFocus, APanelWhoseChildrenAllRefuseTheFocusKeepsItWhereItIs) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "down" : "up");
        scene->removeAllChildren();
        Widget::resetFocusForTesting();
        auto* panel = FocusPanel::create(Layout::Type::VERTICAL, Size(100, 300));
        scene->addChild(panel);
        if (!forward) {
            panel->addChild(Node::create());
        }
        std::vector<Widget*> buttons;
        for (int i = 0; i < 5; ++i) {
            buttons.push_back(button(panel, "b" + std::to_string(i)));
            buttons.back()->setFocusEnabled(false);
        }
        if (forward) {
            panel->addChild(Node::create());
        }
        Widget* from = forward ? buttons.front() : buttons.back();

        EXPECT_EQ(move(from, forward ? Direction::DOWN : Direction::UP), from->getName());
        EXPECT_TRUE(events.empty());
    }
}

// A panel whose only child is a panel with nothing to focus: passing the focus down comes back up
// to the same choice.
TEST_F(LayoutFocus, FocusHandedToNestedPanelsWithNothingToFocusStaysWhereItIs) {
    auto* row = FocusPanel::create(Layout::Type::HORIZONTAL, Size(400, 100));
    scene->addChild(row);
    Widget* x = button(row, "x");
    auto* outer = FocusPanel::create(Layout::Type::VERTICAL, Size(100, 100));
    row->addChild(outer);
    auto* inner = FocusPanel::create(Layout::Type::VERTICAL, Size(100, 100));
    outer->addChild(inner);
    button(inner, "refuses")->setFocusEnabled(false);
    tick();

    EXPECT_EQ(move(x, Direction::RIGHT), "x");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(move(x, Direction::RIGHT), "x");  // and again: nothing left half-set
}

TEST_F(LayoutFocus, TheAccumulatedSizeSpreadsChildrenAlongTheLayoutDirection) {
    struct Case {
        Layout::Type type;
        int children;
        std::pair<float, float> size;
    };
    // Two 20x20 children with margins of 10 on every side add 30x30 each.
    for (const Case& c : {Case{Layout::Type::VERTICAL, 2, {30, 60}}, Case{Layout::Type::HORIZONTAL, 2, {60, 30}},
                          Case{Layout::Type::ABSOLUTE, 2, {40, 40}}, Case{Layout::Type::VERTICAL, 0, {0, 0}},
                          Case{Layout::Type::HORIZONTAL, 0, {0, 0}}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto* panel = FocusPanel::create(c.type, Size(300, 300));
        for (int i = 0; i < c.children; ++i) {
            Widget* child = button(panel, "c");
            if (LayoutParameter* parameter = child->getLayoutParameter()) {
                parameter->setMargin(Margin(10, 10, 10, 10));
            }
        }
        // A child panel adds its own accumulated size: nothing, when empty.
        panel->addChild(FocusPanel::create(Layout::Type::VERTICAL, Size(50, 50)));
        EXPECT_EQ(wh(panel->getLayoutAccumulatedSize()), c.size);
    }
}

}  // namespace
}  // namespace lumo2d::ui
