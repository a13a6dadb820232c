// Listener kinds on their own: which may be registered, how they route, what a clone keeps; and
// the touch and acceleration records.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Touch.h"
#include "engine/base/tests/DirectorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

// Turns a point into a list so that ElementsAre can check both coordinates at once and print them
// on failure.
std::vector<float> xy(const Vec2& p) {
    return {p.x, p.y};
}

// No director runs here to drain the pool frame by frame, so each test empties it by hand to let
// go of the listeners and clones it created.
class Listeners : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(Listeners, AvailabilityOfEachKind) {
    auto* single = EventListenerTouchOneByOne::create();
    single->onTouchMoved = [](Touch*, Event*) {};
    single->onTouchEnded = [](Touch*, Event*) {};
    // Moved and ended callbacks don't make the listener usable: without onTouchBegan nothing could
    // claim a touch.
    EXPECT_FALSE(single->checkAvailable());
    single->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(single->checkAvailable());

    auto* multi = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(multi->checkAvailable());
    // The all-at-once kind has no claiming step, so a single callback is enough, even the one for
    // cancelling.
    multi->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    EXPECT_TRUE(multi->checkAvailable());

    auto* keyboard = EventListenerKeyboard::create();
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
    EXPECT_TRUE(keyboard->checkAvailable());

    // The kinds differ on a null callback: an acceleration listener still counts as available, a
    // custom one doesn't.
    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable());

    // Created unregistered, paused and enabled.
    EXPECT_FALSE(single->isRegistered());
    EXPECT_TRUE(single->isPaused());
    EXPECT_TRUE(single->isEnabled());
    EXPECT_EQ(single->getListenerID(), "__cc_touch_one_by_one");
    EXPECT_EQ(multi->getListenerID(), "__cc_touch_all_at_once");
    EXPECT_EQ(keyboard->getListenerID(), "__cc_keyboard");
}

TEST_F(Listeners, AKeyReachesOnlyTheCallbackOfItsDirection) {
    std::vector<std::string> heard;
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { heard.push_back("released"); };

    // The listener has just the release callback at this point, so the press must pass without a
    // call.
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ENTER, true);
    keyboard->getOnEvent()(&press);
    EXPECT_TRUE(heard.empty());  // no fall-through to the release callback

    // A callback set after create() is honoured by the events that follow.
    keyboard->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { heard.push_back("pressed"); };
    EventKeyboard release(EventKeyboard::KeyCode::KEY_ENTER, false);
    keyboard->getOnEvent()(&press);
    keyboard->getOnEvent()(&release);
    EXPECT_THAT(heard, ElementsAre("pressed", "released"));
}

TEST_F(Listeners, ClonesKeepCallbacksAndClaimsButStartUnregistered) {
    Touch a;
    Touch b;
    auto* single = EventListenerTouchOneByOne::create();
    single->onTouchBegan = [](Touch*, Event*) { return true; };
    single->setSwallowTouches(true);
    single->claimedTouches() = {&a, &b};
    // These three flags are set to the opposite of a new listener's values, so a clone that copied
    // them would differ from what is expected below.
    single->setRegistered(true);
    single->setPaused(false);
    single->setEnabled(false);

    auto* copy = single->clone();
    // The clone holds the same touch pointers, not copies of the touches.
    EXPECT_THAT(copy->claimedTouches(), ElementsAre(&a, &b));
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());

    int calls = 0;
    auto* custom = EventListenerCustom::create("name", [&](EventCustom*) { ++calls; });
    auto* customCopy = custom->clone();
    EventCustom event("name");
    customCopy->getOnEvent()(&event);
    EXPECT_EQ(customCopy->getListenerID(), "name");
    // The callback is shared: calling the clone raises the counter captured by the original's
    // function.
    EXPECT_EQ(calls, 1);
}

TEST_F(Listeners, AnAccelerationEventKeepsItsOwnSample) {
    Acceleration sample;
    sample.x = 0.5;
    EventAcceleration event(sample);
    // Changed after the event was built; the listener must still read 0.5, which shows that the
    // event holds a copy. The value is exact in binary, so it can be compared without a tolerance.
    sample.x = 2;

    double heard = 0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* acc, Event*) { heard = acc->x; });
    listener->getOnEvent()(&event);
    EXPECT_EQ(heard, 0.5);
    EXPECT_EQ(listener->clone()->getListenerID(), "__cc_acceleration");
}

// Needs the director, unlike the tests above, because converting to GL coordinates depends on its
// window size and projection.
class TouchRecord : public DirectorFixture {};

TEST_F(TouchRecord, KeepsItsStartAndPreviousPointsAndConvertsToGL) {
    director->setProjection(Director::Projection::_2D);
    Touch touch;
    touch.setTouchInfo(3, 10, 20);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_THAT(xy(touch.getLocationInView()), ElementsAre(10, 20));
    EXPECT_THAT(xy(touch.getStartLocationInView()), ElementsAre(10, 20));
    // After the first call there is no earlier position, so the previous point is still the
    // initial (0, 0), while the start point is already set.
    EXPECT_THAT(xy(touch.getPreviousLocationInView()), ElementsAre(0, 0));

    // The second call moves the current point into the previous one and leaves the start at (10,
    // 20), so the start is recorded once per touch.
    touch.setTouchInfo(3, 15, 25);
    EXPECT_THAT(xy(touch.getLocationInView()), ElementsAre(15, 25));
    EXPECT_THAT(xy(touch.getPreviousLocationInView()), ElementsAre(10, 20));
    EXPECT_THAT(xy(touch.getStartLocationInView()), ElementsAre(10, 20));
    // View coordinates have y pointing down, so y is flipped by the window height: 320 - 25 = 295
    // here and 320 - 20 = 300 for the previous point.
    EXPECT_THAT(xy(touch.getLocation()),
                ElementsAre(FloatNear(15, 1e-3), FloatNear(295, 1e-3)));  // a 480x320 window, y up
    EXPECT_THAT(xy(touch.getPreviousLocation()), ElementsAre(FloatNear(10, 1e-3), FloatNear(300, 1e-3)));
}

}  // namespace
}  // namespace lumo2d::testing
