// The tap-detecting image view: a single tap waits 0.35 s for a second one, a double tap comes at
// once and cancels it, two fingers lifted together report their midpoint.

#include "platform/ui/TapDetectingImageView.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// Writes each reported tap as its kind and point, such as "single 30,60", so that one comparison
// checks the kind, the place, the order and the number of calls.
class TapLog : public TapDetectingImageViewDelegate {
public:
    std::vector<std::string> taps;
    void tapDetectingImageViewGotSingleTapAtPoint(TapDetectingImageView&, Point p) override { add("single", p); }
    void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView&, Point p) override { add("double", p); }
    void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, Point p) override { add("two", p); }

private:
    void add(const std::string& kind, Point p) {
        // The coordinates are cut to whole numbers, which keeps the text short; the points used in
        // these tests are whole already.
        taps.push_back(kind + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

class TapDetectingImageViewTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        view = TapDetectingImageView::create(std::make_shared<plat::Image>(200, 100));
        // The view stands away from the window's origin, so a point reported in window coordinates
        // would differ from the expected one by 20,40.
        view->setFrame(Rect(20, 40, 200, 100));
        view->setDelegate(log);
        window->addSubview(view);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TapDetectingImageView> view;
    std::shared_ptr<TapLog> log = std::make_shared<TapLog>();
};

TEST_F(TapDetectingImageViewTest, ASingleTapWaitsForASecondOne) {
    EXPECT_TRUE(view->isUserInteractionEnabled());
    driver.tap(view, Point{30, 60});
    // Just short of the 0.35 s limit nothing may be reported; the next wait brings the total to
    // 0.36 s.
    driver.wait(0.34);
    EXPECT_TRUE(log->taps.empty());
    driver.wait(0.02);
    EXPECT_EQ(log->taps, (std::vector<std::string>{"single 30,60"}));
}

TEST_F(TapDetectingImageViewTest, ADoubleTapComesAtOnceAndCancelsTheSingleOne) {
    driver.doubleTap(view, Point{100, 50});
    EXPECT_EQ(log->taps, (std::vector<std::string>{"double 100,50"}));
    // Waits well past the limit, so a single tap still pending from the first touch would show up
    // in the log.
    driver.wait(1);
    EXPECT_EQ(log->taps, (std::vector<std::string>{"double 100,50"}));
}

TEST_F(TapDetectingImageViewTest, TwoFingersLiftedTogetherTapAtTheirMidpoint) {
    // The midpoint is (40 + 80) / 2 = 60 across and (20 + 60) / 2 = 40 down.
    auto touches = driver.touchDown(view, {{40, 20}, {80, 60}});
    driver.liftTouches(touches);
    driver.wait(1);
    EXPECT_EQ(log->taps, (std::vector<std::string>{"two 60,40"}));

    // Lifted one after the other they make no tap.
    log->taps.clear();
    touches = driver.touchDown(view, {{40, 20}, {80, 60}});
    driver.liftTouches({touches[0]});
    driver.liftTouches({touches[1]});
    driver.wait(1);
    EXPECT_TRUE(log->taps.empty());
}

}  // namespace
