// The drawable base screen in a window on the manual clock, over three screens that answer to
// different hooks: one overlay however often drawing is turned on, an empty overlay each time
// with the palette showing the stored settings, the overlay kept below the demo overlay, the
// notifications posted only with their will-hooks, and the picture that is cast.

#include "app/shell/ZKDrawableViewController.h"

#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::Point;

// Records which hooks ran; answers to those it was made with.
class HookedScreen : public ZKDrawableViewController {
public:
    // All off by default, so show({}) gives a screen that answers to none of the four hooks.
    struct Answers {
        bool willEnable = false;
        bool didEnable = false;
        bool willDisable = false;
        bool didDisable = false;
    };
    void answer(Answers answers) { m_answers = answers; }
    std::vector<std::string> hooks;

    // The base asks this before it calls the hook. The hooks below record without looking at the
    // answers, so a hook called without asking leaves an entry that the expected list does not
    // have.
    bool respondsToDrawingViewWillEnable() const override { return m_answers.willEnable; }
    void drawingViewWillEnable() override { hooks.push_back("willEnable"); }
    bool respondsToDrawingViewDidEnable() const override { return m_answers.didEnable; }
    void drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& view) override {
        // By the time of this hook the screen's own drawingView() must already return the view
        // that is passed in; otherwise the entry reads differently and the comparison fails.
        hooks.push_back(view && view == drawingView() ? "didEnable" : "didEnable without the view");
    }
    bool respondsToDrawingViewWillDisable() const override { return m_answers.willDisable; }
    void drawingViewWillDisable(const std::shared_ptr<ZKDrawingView>& view) override {
        // The view still exists when this hook runs, since turning off has not removed it yet.
        hooks.push_back(view ? "willDisable" : "willDisable without the view");
    }
    bool respondsToDrawingViewDidDisable() const override { return m_answers.didDisable; }
    void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& view) override {
        // The opposite of the other hooks: here the plain entry stands for no view, because the
        // overlay has gone by then.
        hooks.push_back(view ? "didDisable with a view" : "didDisable");
    }

private:
    Answers m_answers;
};

// Opaque white all over, so that a stroke composed on top changes pixels that can be told apart
// from the picture.
plat::Image whitePicture(int width, int height) {
    plat::Image image(width, height);
    std::fill_n(image.mutablePixels(), width * height, plat::premultipliedPixel(255, 255, 255, 255));
    return image;
}

class DrawableScreenTest : public ::testing::Test {
protected:
    DrawableScreenTest() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        // The screen's scale is set to 2 so that a picture cast at scale 1 can be told from one
        // that merely follows the screen.
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 2);
        // Stores the default drawing settings before a screen exists, since the palette and the
        // pen start from the stored values.
        ZKAppDelegate::create()->registerUserDefault();
        window->makeKeyAndVisible();
        for (const auto& name : {kZKNotificatoinDrawingViewWillAppear, kZKNotificatoinDrawingViewWillDisppear}) {
            // The observer keeps a bare pointer to this fixture, which is why each token is saved
            // and removed in the destructor.
            tokens.push_back(plat::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const plat::Notification& n) { posted.push_back(n.name); }));
        }
    }
    ~DrawableScreenTest() override {
        // The notification centre outlives the test, so an observer left in it would write into a
        // fixture that no longer exists.
        for (auto token : tokens) {
            plat::NotificationCenter::defaultCenter().removeObserver(token);
        }
        plat::ui::Nib::resetForTesting();
    }
    std::shared_ptr<HookedScreen> show(HookedScreen::Answers answers) {
        auto screen = plat::ui::create<HookedScreen>();
        // Set before the screen enters the window, so the answers are in place for whatever the
        // screen does on appearing.
        screen->answer(answers);
        window->setRootViewController(screen);
        clock.advance(0);
        return screen;
    }
    // A single horizontal line from (100, 100) to (300, 100). The picture test looks at its
    // middle, (200, 100), so move both together.
    void stroke(const std::shared_ptr<ZKDrawingView>& view) {
        auto touches = driver.touchDown(view, {{100, 100}});
        driver.moveTouches(touches, view, {{300, 100}});
        driver.liftTouches(touches);
    }
    // Later children are drawn in front, so a smaller index means further back. The result is -1
    // when the view is not a child of the parent.
    static long indexIn(const std::shared_ptr<plat::ui::View>& parent, const std::shared_ptr<plat::ui::View>& child) {
        const auto& subviews = parent->subviews();
        const auto found = std::find(subviews.begin(), subviews.end(), child);
        return found == subviews.end() ? -1 : static_cast<long>(found - subviews.begin());
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::vector<plat::NotificationCenter::ObserverToken> tokens;
    std::vector<std::string> posted;
};

TEST_F(DrawableScreenTest, TurningDrawingOnAndOffAcrossTheHookSets) {
    struct Case {
        std::string name;
        HookedScreen::Answers answers;
        std::vector<std::string> hooks;
        std::vector<std::string> posted;
    };
    // Each case goes through the same steps: on, on again, off, off again, on. With all hooks that
    // gives one enable pair, one disable pair and a second enable pair, so the repeated calls add
    // nothing. The did-hooks alone post no notification.
    const std::vector<Case> cases = {
        {"all hooks",
         {true, true, true, true},
         {"willEnable", "didEnable", "willDisable", "didDisable", "willEnable", "didEnable"},
         {kZKNotificatoinDrawingViewWillAppear, kZKNotificatoinDrawingViewWillDisppear,
          kZKNotificatoinDrawingViewWillAppear}},
        {"did-hooks only", {false, true, false, true}, {"didEnable", "didDisable", "didEnable"}, {}},
        {"will-enable only",
         {true, false, false, false},
         {"willEnable", "willEnable"},
         {kZKNotificatoinDrawingViewWillAppear, kZKNotificatoinDrawingViewWillAppear}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and is shared by the cases, while the hooks list is new
        // with each screen.
        posted.clear();
        auto screen = show(c.answers);
        screen->enableMarker();
        const auto first = screen->drawingView();
        ASSERT_TRUE(first);
        screen->enableMarker();
        // Turning on what is already on keeps the same overlay, and with it whatever was drawn.
        EXPECT_EQ(screen->drawingView(), first);
        EXPECT_EQ(std::count(screen->view()->subviews().begin(), screen->view()->subviews().end(), first), 1);
        EXPECT_TRUE(first->additionalToolBar()->isHidden());
        const auto palette = screen->toolPalette();
        ASSERT_TRUE(palette);
        EXPECT_EQ(palette->superview(), screen->view());
        // Full width along the lower edge of the window. A palette 100 points high would sit at y
        // = 768 - 100 = 668.
        EXPECT_EQ(palette->frame(),
                  plat::ui::Rect(0, 768 - palette->frame().height(), 1024, palette->frame().height()));

        stroke(first);
        // Makes sure that there is a stroke to lose, so that the empty overlay found later means
        // something.
        ASSERT_EQ(first->subPathCount(), 1);
        screen->radioButtonSetController()->setSelectedIndex(2);
        driver.tap(screen->tools()[2]);  // blue
        screen->widthSlider()->setValue(20);
        // Setting a slider's value in code sends no event, so it is sent by hand, as a finger
        // would cause it; without it the screen would not hear of the new width.
        screen->widthSlider()->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);
        screen->alphaSlider()->setValue(0.5);
        screen->alphaSlider()->sendActionsForControlEvents(plat::ui::ControlEventValueChanged);

        screen->disableMarker();
        EXPECT_FALSE(screen->drawingView());
        EXPECT_FALSE(first->superview());
        EXPECT_FALSE(palette->superview());
        // Must pass without a hook or a notification; the lists compared at the end would show an
        // extra entry.
        screen->disableMarker();  // already off

        screen->enableMarker();
        const auto again = screen->drawingView();
        // The overlay is new each time and so starts empty, while the palette is the same object
        // put back.
        EXPECT_NE(again, first);
        EXPECT_EQ(again->subPathCount(), 0);
        EXPECT_EQ(screen->toolPalette(), palette);
        // The new overlay was never given a colour here, so blue can only have come from the
        // setting kept by the tap before drawing was turned off.
        EXPECT_EQ(again->strokeColor(), plat::Color::blueColor());
        EXPECT_EQ(screen->radioButtonSetController()->selectedIndex(), 2);
        // Exact comparison is fine for these values: 20 and 0.5 have exact binary forms.
        EXPECT_EQ(screen->widthSlider()->value(), 20.0);
        EXPECT_EQ(again->strokeEraserWidth(), 20.0);
        EXPECT_EQ(screen->alphaSlider()->value(), 0.5);

        EXPECT_EQ(screen->hooks, c.hooks);
        EXPECT_EQ(posted, c.posted);
        // Takes the screen out of the window and lets it leave, so that the next case starts with
        // an empty one.
        window->setRootViewController(nullptr);
        clock.advance(0);
    }
}

TEST_F(DrawableScreenTest, TheOverlayAndPaletteStayBelowTheDemoOverlay) {
    auto screen = show({});
    // The demo overlay is shown first on purpose: views added afterwards would normally end up in
    // front of it.
    screen->demoCallback();
    clock.advance(0);
    const auto demo = screen->demoView();
    ASSERT_TRUE(demo);
    screen->enableMarker();
    const auto screenView = screen->view();
    // The last child is the one drawn in front, so the demo text stays readable and its button can
    // be tapped while drawing is on.
    EXPECT_EQ(screenView->subviews().back(), demo);
    EXPECT_LT(indexIn(screenView, screen->drawingView()), indexIn(screenView, demo));
    EXPECT_LT(indexIn(screenView, screen->toolPalette()), indexIn(screenView, demo));
}

TEST_F(DrawableScreenTest, TheCastPictureCarriesTheDrawingOnlyWhileDrawingIsOn) {
    auto screen = show({});
    // Without a picture there is nothing to cast, and the result is empty and not a blank image.
    EXPECT_FALSE(screen->imageToSend());
    // Half the window's size in each direction, so the width of 1024 found later shows that the
    // composed picture takes its size from the screen and not from this picture.
    screen->setCacheImage(whitePicture(512, 384));
    EXPECT_EQ(screen->imageToSend()->pixels(), screen->cacheImage()->pixels());  // the picture itself

    screen->enableMarker();
    stroke(screen->drawingView());
    const auto composed = screen->imageToSend();
    ASSERT_TRUE(composed);
    EXPECT_NE(composed->pixels(), screen->cacheImage()->pixels());
    EXPECT_EQ(composed->width(), 1024);  // scale 1 on a pad, though the screen's scale is 2
    EXPECT_EQ(composed->scale(), 1.0);
    // At scale 1 a point is a pixel, so the middle of the stroke is read at its touch position.
    // Opaque red is the pen's colour when no setting has been changed.
    EXPECT_EQ(composed->pixel(200, 100), plat::premultipliedPixel(255, 0, 0, 255));

    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
    // The same screen now gives 1024 * 2 = 2048 pixels, so the kind of device is looked up at each
    // call and not remembered from the first.
    EXPECT_EQ(screen->imageToSend()->width(), 2048);
}

TEST_F(DrawableScreenTest, PaletteTapsAreLoggedAndChooseTheColour) {
    auto screen = show({});
    screen->enableMarker();
    // Started after drawing was turned on, so it holds only the lines caused by the tap and the
    // stroke.
    plat::LogCapture log;
    driver.tap(screen->tools()[3]);
    EXPECT_TRUE(log.contains("Someone just selected button 3!"));
    EXPECT_EQ(screen->drawingView()->strokeColor(), plat::Color::blackColor());
    stroke(screen->drawingView());
    // HookedScreen does not override the start and end messages, so the base's own versions run
    // and log. The text must match the base letter by letter, its spelling included.
    EXPECT_TRUE(log.contains("subclaas controller should implement this message(drawingViewDidStartDrawing)"));
    EXPECT_TRUE(log.contains("subclaas controller should implement this message(drawingViewDidEndDrawing)"));
}

}  // namespace
