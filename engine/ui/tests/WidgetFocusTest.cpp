// Keyboard focus: who is told of a change and in what order, the user's choice of the next widget,
// and the arrow-key navigator's life with the focused widget.

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventFocus.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerIds.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/ui/tests/FocusListener.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

std::string nameOf(const Widget* widget) {
    return widget != nullptr ? widget->getName() : "none";
}

using testing::FocusListener;

class WidgetFocus : public testing::WidgetFixture {
protected:
    Widget* named(const std::string& name) {
        Widget* widget = Widget::create();
        widget->setName(name);
        scene->addChild(widget);
        return widget;
    }
    // Logs "<widget> told <lost> -> <gained>", then changes the focus as a widget does.
    void logFocusChanges(Widget* widget) {
        widget->onFocusChanged = [this, widget](Widget* lost, Widget* gained) {
            log.push_back(widget->getName() + " told " + nameOf(lost) + " -> " + nameOf(gained));
            widget->onFocusChange(lost, gained);
        };
    }
    void press(EventKeyboard::KeyCode key) {
        EventKeyboard event(key, true);
        dispatcher()->dispatchEvent(&event);
    }
    EventDispatcher* dispatcher() const { return director->getEventDispatcher(); }
    size_t keyboardListeners() const { return dispatcher()->getListenerCount(EventListenerKeyboard::LISTENER_ID); }

    Log log;
};

TEST_F(WidgetFocus, AChangeTellsTheGainingThenTheLosingWidgetThenTheListeners) {
    Widget* a = named("a");
    Widget* b = named("b");
    logFocusChanges(a);
    logFocusChanges(b);
    dispatcher()->addEventListenerWithFixedPriority(
        FocusListener::create([this](EventFocus* event) {
            log.push_back("event " + nameOf(event->getWidgetLoseFocus()) + " -> " + nameOf(event->getWidgetGetFocus()));
        }),
        1);
    a->setFocused(true);

    a->dispatchFocusEvent(a, b);
    EXPECT_THAT(log, ElementsAre("b told a -> b", "a told a -> b", "event a -> b"));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());

    // An unfocused loser stands for the focused widget, here the gainer itself: nothing happens.
    log.clear();
    a->dispatchFocusEvent(a, b);
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetFocus, TheUsersChoiceIsAskedTwiceAndTheSecondAnswerGetsTheFocus) {
    Widget* a = named("a");
    Widget* b = named("b");
    Widget* c = named("c");
    a->setFocused(true);
    std::vector<Widget::FocusDirection> asked;
    a->onNextFocusedWidget = [&](Widget::FocusDirection direction) {
        asked.push_back(direction);
        return asked.size() == 1 ? b : c;
    };

    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), c);
    EXPECT_THAT(asked, ElementsAre(Widget::FocusDirection::RIGHT, Widget::FocusDirection::RIGHT));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(b->isFocused());
}

TEST_F(WidgetFocus, ArrowKeysMoveTheFocusUntilTheFocusedWidgetIsDestroyed) {
    Widget* a = named("a");
    Widget* b = named("b");
    tick();  // the scene holds the only references
    a->setFocused(true);
    Widget::enableDpadNavigation(true);
    EXPECT_EQ(keyboardListeners(), 1u);
    a->onNextFocusedWidget = [b](Widget::FocusDirection direction) {
        return direction == Widget::FocusDirection::DOWN ? b : nullptr;
    };

    press(EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    b->removeFromParent();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    EXPECT_EQ(keyboardListeners(), 0u);
}

TEST_F(WidgetFocus, TheNavigatorForgetsADestroyedWidgetItWouldStartFrom) {
    Widget* a = named("a");
    Widget* b = named("b");
    tick();
    a->setFocused(true);
    Widget::enableDpadNavigation(true);
    // No one takes the focus on a change: the navigator moves on to b, the focus stays with a.
    a->onFocusChanged = nullptr;
    b->onFocusChanged = nullptr;
    a->onNextFocusedWidget = [b](Widget::FocusDirection) { return b; };
    press(EventKeyboard::KeyCode::KEY_LEFT_ARROW);

    b->removeFromParent();
    press(EventKeyboard::KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    EXPECT_EQ(keyboardListeners(), 1u);
}

TEST_F(WidgetFocus, AFocusListenerMayDestroyTheFocusedWidgetDuringAnArrowPress) {
    Widget* a = named("a");
    Widget* b = named("b");
    tick();
    a->setFocused(true);
    Widget::enableDpadNavigation(true);
    a->onFocusChanged = nullptr;  // the focus stays with a until it goes
    b->onFocusChanged = nullptr;
    a->onNextFocusedWidget = [b](Widget::FocusDirection) { return b; };
    dispatcher()->addEventListenerWithFixedPriority(FocusListener::create([a](EventFocus*) { a->removeFromParent(); }),
                                                    1);

    press(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);  // a goes, and with it the navigator
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    EXPECT_EQ(keyboardListeners(), 0u);
}

// The gaining widget's callback removes the losing one from the scene before the losing one is told.
TEST_F(WidgetFocus, AFocusCallbackMayRemoveTheOtherWidget) {
    Widget* a = named("a");
    Widget* b = named("b");
    tick();
    a->setFocused(true);
    logFocusChanges(a);
    b->onFocusChanged = [a](Widget*, Widget*) { a->removeFromParent(); };

    a->dispatchFocusEvent(a, b);
    EXPECT_THAT(log, ElementsAre("a told a -> b"));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
}

}  // namespace
}  // namespace lumo2d::ui
