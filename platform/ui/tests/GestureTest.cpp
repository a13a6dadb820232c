/*
 * Sends synthetic touches to a view that fills the window and checks both what the view receives
 * and what its gesture recognizers report. Recognizers made by the fixture write their name and
 * state into the test's log, while the view keeps its own list of touch phases; side by side the
 * two show who got a touch. A delegate with plain switches decides whether a recognizer may
 * receive, begin or share. Time moves only by the driver and the clock, and waits of a second keep
 * one tap from counting as a continuation of the last.
 */
#include "platform/core/Clock.h"
#include "platform/ui/Create.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// Records each delivery: phase, number of touches, first tap count, clock time.
class TouchLog : public View {
public:
    using View::View;
    struct Entry {
        std::string phase;
        size_t touches;
        long tapCount;
        double time;
    };
    std::vector<Entry> entries;

    void touchesBegan(const Touches& t, const Event&) override { record("began", t); }
    void touchesMoved(const Touches& t, const Event&) override { record("moved", t); }
    void touchesEnded(const Touches& t, const Event&) override { record("ended", t); }
    void touchesCancelled(const Touches& t, const Event&) override { record("cancelled", t); }
    std::vector<std::string> phases() const {
        std::vector<std::string> p;
        for (const auto& e : entries) {
            p.push_back(e.phase);
        }
        return p;
    }

private:
    // Copies the values out at delivery instead of keeping the touches, so an entry stays as it
    // was when the call came. It reads the first touch and therefore needs a non-empty list.
    void record(const char* phase, const Touches& t) {
        entries.push_back({phase, t.size(), t.front()->tapCount(), plat::Clock::now()});
    }
};

// The defaults let a recognizer receive and begin but not share a touch with another one. Tests
// flip the public switches before driving touches.
class Refuser : public GestureRecognizerDelegate {
public:
    bool receive = true;
    bool begin = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                             GestureRecognizer&) override {
        return together;
    }
};

class Gesture : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        // The view starts at the window's origin with the window's size, so a point has the same
        // coordinates in both.
        view = create<TouchLog>(Rect(0, 0, 320, 480));
        window->addSubview(view);
    }
    template <class R>
    std::shared_ptr<R> recognizer(std::vector<std::string>& log, const std::string& name) {
        // The callback keeps a reference to the log but its own copy of the name. The log must
        // outlive the last callback, which is why tests with a log per loop pass remove the
        // recognizer before the pass ends.
        auto r = std::make_shared<R>([&log, name](GestureRecognizer& g) {
            // Indexed by the state's numeric value, so the order and length of this list must
            // match the state enum.
            static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            log.push_back(name + " " + names[int(g.state())]);
        });
        view->addGestureRecognizer(r);
        return r;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> view;
};

TEST_F(Gesture, DoubleTapIsTwoSequencesWithRisingTapCountsAndTwoFingerTapOneSequence) {
    driver.doubleTap(view);
    ASSERT_EQ(view->phases(), (std::vector<std::string>{"began", "ended", "began", "ended"}));
    // Entries 0 and 2 are the two "began" phases. The tap count rises from 1 to 2 between them,
    // and the second finger-down comes 0.1 s after the first.
    EXPECT_EQ(view->entries[0].tapCount, 1);
    EXPECT_EQ(view->entries[2].tapCount, 2);
    EXPECT_DOUBLE_EQ(view->entries[2].time - view->entries[0].time, 0.1);

    view->entries.clear();
    driver.wait(1);  // too late to count as a third tap
    driver.twoFingerTap(view);
    // Both fingers arrive in one call carrying two touches, not in two calls with one each.
    ASSERT_EQ(view->phases(), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(view->entries[0].touches, 2u);
    EXPECT_EQ(view->entries[1].touches, 2u);
    EXPECT_EQ(view->entries[1].tapCount, 1);
}

TEST_F(Gesture, TapRecognizersMatchTapsAndFingers) {
    std::vector<std::string> log;
    recognizer<TapGestureRecognizer>(log, "single");
    recognizer<TapGestureRecognizer>(log, "double")->setNumberOfTapsRequired(2);
    recognizer<TapGestureRecognizer>(log, "two")->setNumberOfTouchesRequired(2);
    auto delegate = std::make_shared<Refuser>();
    // Three recognizers sit on the same view. Allowing them to share lets "single" and "double"
    // both fire on the second tap.
    delegate->together = true;
    for (const auto& r : view->gestureRecognizers()) {
        r->setDelegate(delegate);
    }
    driver.doubleTap(view);
    driver.wait(1);
    driver.twoFingerTap(view);
    driver.wait(1);
    driver.drag(view, {100, 100}, {100, 200}, false);  // moved: no tap
    // The double tap gives "single" twice and "double" once, on the second tap. The two-finger tap
    // reaches only "two", and the drag of 100 points adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"single ended", "single ended", "double ended", "two ended"}));
}

TEST_F(Gesture, LongPressBeginsWhenItsDurationHasPassedOnTheClock) {
    std::vector<std::string> log;
    recognizer<LongPressGestureRecognizer>(log, "press")->setMinimumPressDuration(3.0);
    auto touches = driver.touchDown(view, {{100, 100}});
    // The press is one tenth short of its 3.0 s here; the next step brings it to 2.9 + 0.1 and it
    // begins while the finger is still down.
    clock.advance(2.9);
    EXPECT_TRUE(log.empty());
    clock.advance(0.1);
    EXPECT_EQ(log, std::vector<std::string>{"press began"});
    EXPECT_EQ(view->phases(), (std::vector<std::string>{"began", "cancelled"}));  // the view gives way
    // Lifting the finger ends the press for the recognizer; the view had its sequence cancelled
    // when the press began.
    driver.liftTouches(touches);
    EXPECT_EQ(log, (std::vector<std::string>{"press began", "press ended"}));

    log.clear();
    // 2.9 s is below the 3.0 s minimum. Five more seconds carry the clock well past the moment
    // when the timer would have been due.
    driver.longPress(view, 2.9);  // lifted too soon: its old timer must not fire later
    clock.advance(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(Gesture, ARefusedRecognizerDoesNotFireAndTheViewGetsTheTouches) {
    struct Case {
        bool receive;
        bool begin;
        bool fires;
    };
    // One case allows everything, and each of the others turns off a single switch, so either
    // refusal alone is shown to be enough.
    for (const auto& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        std::vector<std::string> log;
        auto tap = recognizer<TapGestureRecognizer>(log, "tap");
        auto delegate = std::make_shared<Refuser>();
        delegate->receive = c.receive;
        delegate->begin = c.begin;
        tap->setDelegate(delegate);
        view->entries.clear();
        driver.tap(view);
        EXPECT_EQ(!log.empty(), c.fires);
        // The view's last phase mirrors the outcome: "cancelled" when the tap recognizer takes the
        // touch, "ended" when it is refused.
        EXPECT_EQ(view->phases(), (std::vector<std::string>{"began", c.fires ? "cancelled" : "ended"}));
        // The recognizer still refers to this pass's log and would also fire in the next pass. The
        // wait after it keeps the next tap from counting as a second tap.
        view->removeGestureRecognizer(tap);
        driver.wait(1);
    }
}

TEST_F(Gesture, OneRecognizerWinsUnlessBothMayRecognizeTogether) {
    for (bool together : {false, true}) {
        std::vector<std::string> log;
        auto pan = recognizer<PanGestureRecognizer>(log, "pan");
        auto swipe = recognizer<SwipeGestureRecognizer>(log, "swipe");
        swipe->setDirection(SwipeDirectionLeft);
        auto delegate = std::make_shared<Refuser>();
        delegate->together = together;
        // Only the pan has the delegate, so consent from one side decides whether the swipe may
        // join it.
        pan->setDelegate(delegate);
        driver.swipe(view, SwipeDirectionLeft);
        // Looks for the swipe's line anywhere in the log, because the pan writes lines of its own.
        // The pan begins first in both passes, so without consent it shuts the swipe out.
        bool swiped = std::find(log.begin(), log.end(), "swipe ended") != log.end();
        EXPECT_EQ(swiped, together);
        EXPECT_EQ(log.front(), "pan began");
        view->removeGestureRecognizer(pan);
        view->removeGestureRecognizer(swipe);
        driver.wait(1);
    }
}

TEST_F(Gesture, TouchesOnAnInertViewReachTheViewBelow) {
    auto top = create<TouchLog>(Rect(0, 0, 320, 480));
    top->setUserInteractionEnabled(false);
    // Added last, so it lies in front of the logging view and covers it fully. With interaction
    // off, a tap aimed at it passes through to the view behind.
    window->addSubview(top);
    driver.tap(top);
    EXPECT_TRUE(top->entries.empty());
    EXPECT_EQ(view->phases(), (std::vector<std::string>{"began", "ended"}));
}

}  // namespace
