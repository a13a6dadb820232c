/*
 * Turns the device and checks who may refuse the turn, which callbacks follow and in what order.
 * The controllers write their callbacks to the fixture's one list, and the tests step the clock to
 * read it partway through the turn and at its end. The screen is pinned before a root is shown, so
 * each test starts in landscape.
 */
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plat::ui::InterfaceOrientation;
using plat::ui::Rect;
using plat::ui::Size;

class RotatingController : public RecordingController {
public:
    RotatingController(std::string name, Lines& lines, unsigned mask)
        : RecordingController(std::move(name), lines), m_mask(mask) {}

    unsigned supportedInterfaceOrientations() override { return m_mask; }
    void viewWillTransitionToSize(Size size, plat::ui::TransitionCoordinator& coordinator) override {
        add("willTransitionToSize " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        // Both closures hold a bare `this`, so the controller has to live until the turn is over.
        coordinator.animateAlongsideTransition([this] { add("alongside"); }, [this] { add("alongside done"); });
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        add("willRotate " + std::to_string(int(orientation)));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override {
        add("didRotate from " + std::to_string(int(from)));
    }
    void didReceiveMemoryWarning() override { add("memoryWarning"); }

private:
    unsigned m_mask;
};

class RotationTest : public ScreenFixture {
protected:
    void SetUp() override {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        // Has the same 1024 by 768 shape as the window that showRoot makes.
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 2);
    }
    std::shared_ptr<RotatingController> rotating(const std::string& name, unsigned mask) {
        return plat::ui::create<RotatingController>(name, lines, mask);
    }
};

TEST_F(RotationTest, LandscapeOnlyControllerRefusesPortraitWithoutCallbacks) {
    auto root = rotating("R", plat::ui::InterfaceOrientationMaskLandscape);
    showRoot(root);
    EXPECT_FALSE(driver.rotate(InterfaceOrientation::Portrait));
    // Waits a whole second, longer than a turn takes, so that a late callback would show up too.
    after(1);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(plat::ui::Screen::mainScreen().bounds(), Rect(0, 0, 1024, 768));
}

TEST_F(RotationTest, AllowedTurnTellsEveryControllerAndTurnsTheBounds) {
    auto root = rotating("R", plat::ui::InterfaceOrientationMaskLandscape);
    auto top = rotating("T", plat::ui::InterfaceOrientationMaskAll);
    // The root allows landscape only. The turn below still succeeds, because `top` covers it and
    // allows every orientation.
    showRoot(root);
    root->presentViewController(top, false);  // the top full-screen controller decides
    // Lets the presentation settle and throws its lines away, since after() empties the list it
    // returns.
    after(0);

    EXPECT_TRUE(driver.rotate(InterfaceOrientation::Portrait));
    // The turn takes 0.3 seconds. At 0.29 the announcements and the alongside blocks have run, and
    // the last 0.01 brings the completions and didRotate. Each step reaches R, the presenting
    // controller, before T. The 1 is portrait and the 3 is the landscape it came from.
    EXPECT_EQ(after(0.29), (Lines{"R willTransitionToSize 768x1024", "T willTransitionToSize 768x1024",
                                  "R willRotate 1", "T willRotate 1", "R alongside", "T alongside"}));
    EXPECT_EQ(after(0.01), (Lines{"R alongside done", "T alongside done", "R didRotate from 3", "T didRotate from 3"}));
    EXPECT_EQ(plat::ui::Screen::mainScreen().bounds(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(window->bounds(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(top->view()->frame(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(plat::ui::Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);

    driver.memoryWarning();
    // Reads the list with no clock step, so the warning must reach both controllers within the
    // call.
    EXPECT_EQ(lines, (Lines{"R memoryWarning", "T memoryWarning"}));
}

}  // namespace
