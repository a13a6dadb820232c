// The native edit box over a headless engine view: where the field goes, its margin, the view's
// second shift when the keyboard is already up, and the field seen over the engine's pixels.

#include "engine/host/LMEditBoxImplIOS_objc.h"
#include "engine/host/tests/RecordingEditBoxOwner.h"
#include "engine/platform/GLView.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gl/Context.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GLBackedView.h"
#include "platform/ui/HostCompositor.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumo2d::ui {
namespace {

using testing::RecordingEditBoxOwner;

// Sets an edit box over a headless 320 by 240 engine view. Members are built in this order and
// destroyed in reverse, so the home, clock and driver are there for the view's whole life. The
// edit box holds a plain pointer to owner; each test keeps its box in a local, which goes before
// the fixture does.
class HandsetEditBoxGl : public ::testing::Test {
protected:
    std::shared_ptr<LMEditBoxImplIOS_objc> make(const plat::ui::Rect& frame) {
        auto impl = LMEditBoxImplIOS_objc::create(frame, &owner);
        owner.field = impl->textField();
        return impl;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    // The fixture has its own ManualClock, so the view's is turned off.
    support::EngineView view{320, 240, {.manualClock = false}};
    RecordingEditBoxOwner owner;
};

TEST_F(HandsetEditBoxGl, OpensOnTheEngineViewsHostAndClosesOffIt) {
    auto impl = make(plat::ui::Rect(10, 10, 200, 30));
    // This second reference keeps the field alive past impl.reset(), so what the destructor did to
    // it can be checked.
    auto field = impl->textField();

    impl->openKeyboard();
    EXPECT_EQ(field->superview(), view.eaglView()->hostView());
    EXPECT_TRUE(field->isFirstResponder());

    impl->closeKeyboard();
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_FALSE(field->isFirstResponder());

    // Opened again so that the box is destroyed in the middle of an edit, without closeKeyboard.
    impl->openKeyboard();
    impl.reset();
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_FALSE(field->isFirstResponder());
}

// The shift is seen from outside as one more will-show notification, so the test counts those from
// any sender.
TEST_F(HandsetEditBoxGl, BeginningWhileTheKeyboardIsUpShiftsTheViewOnTheNextPass) {
    LMEAGLView* eagl = view.eaglView();
    eagl->didMoveToWindow();
    auto& center = plat::NotificationCenter::defaultCenter();
    int willShow = 0;
    auto token = center.addObserver(kUIKeyboardWillShowNotification, nullptr,
                                    [&willShow](const plat::Notification&) { ++willShow; });
    // The keyboard rises by its full height of 216: from y 240, just below the view, to y 24,
    // where 24 + 216 reaches the bottom edge again.
    const std::map<std::string, std::any> info = {{kUIKeyboardFrameBeginUserInfoKey, Rect(0, 240, 320, 216)},
                                                  {kUIKeyboardFrameEndUserInfoKey, Rect(0, 24, 320, 216)},
                                                  {kUIKeyboardAnimationDurationUserInfoKey, 0.0}};
    center.post(kUIKeyboardWillShowNotification, nullptr, info);
    center.post(kUIKeyboardDidShowNotification, nullptr, info);
    ASSERT_TRUE(eagl->isKeyboardShown());
    // Drops the count from the post above, leaving only what the edit box causes.
    willShow = 0;

    auto impl = make(plat::ui::Rect(10, 10, 200, 30));
    impl->openKeyboard();
    EXPECT_EQ(willShow, 0);  // not inside the call
    // Runs the work queued on the main queue without moving time on. The later advance by 1 shows
    // that the shift happens once and is not repeated.
    clock.advance(0);
    EXPECT_EQ(willShow, 1);
    clock.advance(1);
    EXPECT_EQ(willShow, 1);
    center.removeObserver(token);
}

// The margin is 1 * 5 / 2 = 2.5 on each side, so 100 by 30 shrinks by 5 both ways to 95 by 25. The
// scale is asserted first because the expected numbers rest on it.
TEST_F(HandsetEditBoxGl, TheTextKeepsFiveEnginePointsFromEachEdge) {
    ASSERT_FLOAT_EQ(view.glView()->getScaleX(), 1.0f);
    view.eaglView()->setContentScaleFactor(2);
    auto impl = make(plat::ui::Rect(0, 0, 100, 30));
    const plat::ui::Rect bounds(0, 0, 100, 30);
    EXPECT_EQ(impl->textField()->textRectForBounds(bounds), plat::ui::Rect(2.5, 2.5, 95, 25));
    EXPECT_EQ(impl->textField()->editingRectForBounds(bounds), plat::ui::Rect(2.5, 2.5, 95, 25));
}

TEST_F(HandsetEditBoxGl, TheOpenFieldShowsOverTheEnginesPixels) {
    LMES2Renderer* renderer = view.eaglView()->renderer();
    const auto& rt = view.eaglView()->context()->renderTarget();
    // Fills the engine's own framebuffer with opaque blue, a colour that neither the white text
    // nor the clear field can be mistaken for.
    rt.glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    plat::gl::api().glClearColor(0, 0, 1, 1);
    plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    view.finish();

    auto window = plat::ui::Window::create(plat::ui::Rect(0, 0, 320, 240));
    auto engineView = plat::ui::GLBackedView::create(plat::ui::Rect(0, 0, 320, 240));
    engineView->setFramebuffer(renderer->defaultFrameBuffer(), 320, 240);
    window->addSubview(engineView);
    window->makeKeyAndVisible();
    // openKeyboard adds the field to the EAGL view's host view, so the host has to be the view
    // inside this window for the field to be part of the flattened picture.
    view.eaglView()->setHostView(engineView);

    auto impl = make(plat::ui::Rect(20, 100, 280, 48));
    // The field is created hidden and openKeyboard does not change that.
    impl->textField()->setHidden(false);
    impl->openKeyboard();
    driver.type("WWWWW");
    ASSERT_EQ(impl->textField()->superview(), engineView);
    EXPECT_TRUE(plat::ui::HostCompositor::hasViewsOverGL(*window));

    plat::ui::HostCompositor compositor(rt);
    const plat::Image picture = compositor.flatten(*window, 1);
    auto rgb = [&picture](int x, int y) {
        const uint32_t p = picture.pixel(x, y);
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored.
        return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    };
    EXPECT_EQ(rgb(10, 10), (std::array<int, 3>{0, 0, 255}));  // the engine, away from the field
    int white = 0;
    // Scans exactly the field's frame, x 20 to 299 and y 100 to 147. The threshold of 200 per
    // channel lets slightly blended glyph edges count, while pure blue fails on red and green.
    for (int y = 100; y < 148; ++y) {
        for (int x = 20; x < 300; ++x) {
            const auto c = rgb(x, y);
            white += c[0] > 200 && c[1] > 200 && c[2] > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50);                                       // the field's white text over the engine's blue
    // This point is inside the field, 5 from its right edge at 300 and halfway down, well past the
    // five letters typed from the left.
    EXPECT_EQ(rgb(295, 124), (std::array<int, 3>{0, 0, 255}));  // clear background: the engine shows through
}

}  // namespace
}  // namespace lumo2d::ui
