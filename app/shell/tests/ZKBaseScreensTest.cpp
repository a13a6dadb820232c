// The base screens in a window on the manual clock: the demo overlay of the plain base (shown once
// from the sending thread, never moved), its "More" link to the plain web screen, the progress
// displays a plain screen removes on leaving and a table screen keeps, and dismiss.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "app/shell/ZKBaseTabbarViewController.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKWebPageScreen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ContrastCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The plain web screen as the storyboard gives it: it keeps the address it is given.
class WebPage : public plat::ui::ViewController, public ZKWebPageScreen {
public:
    // The address is moved in whole, an empty one included, so the last call decides what the test
    // reads back.
    void setUrl(std::optional<plat::URL> url) override { shownURL = std::move(url); }
    // Empty until something opens the page with an address, which lets a test tell a page opened
    // without one from a page opened with a wrong one.
    std::optional<plat::URL> shownURL;
};

// Members are built in declaration order before the constructor body, so the body can already
// write to the bundle and use the window. The destructor body runs while they still exist and
// clears only what was registered process-wide.
class BaseScreens : public ::testing::Test {
protected:
    BaseScreens() {
        // The version given here is the "1.2" that the test of the "More" link expects in the
        // page's address; change both together.
        bundle.addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>1.2</string></dict></plist>
)");
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        // The factory builds a new WebPage at each call, so an address kept by one page cannot
        // turn up in another.
        plat::ui::Storyboard::registerStoryboard(ZKWebPageScreen::kStoryboardName,
                                                 {"page", {{"page", [] { return plat::ui::create<WebPage>(); }}}});
        window->makeKeyAndVisible();
    }
    // Storyboards and nibs are registered for the whole process, so they are reset here or the
    // next test would find this fixture's page.
    ~BaseScreens() override {
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }
    // Shows the screen in a navigation controller at the window's root.
    template <typename Screen>
    std::shared_ptr<Screen> show() {
        auto screen = plat::ui::create<Screen>();
        navigation = plat::ui::create<ZKBaseNavigationController>();
        navigation->setViewControllers({screen});
        window->setRootViewController(navigation);
        // Runs the work that is due now without letting time pass, so the screen is laid out
        // before the test looks at it.
        clock.advance(0);
        return screen;
    }

    // Declared first because the bundle's path is built from it; reordering these members would
    // use the home before it exists. Destruction goes the other way, so the home outlives the
    // bundle.
    TestHome home;
    TestBundle bundle{home.path() / "bundle"};
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation;
};

TEST_F(BaseScreens, DemoOverlayOnceFromTheSendingThreadAndNotMovedByAResize) {
    auto screen = show<ZKBaseViewController>();
    auto sender = plat::DispatchQueue::serial("sender");
    // Two calls in a row from a serial queue, before the main side has had a turn. An overlay made
    // for each call would show up in the count of subviews below.
    sender.async([screen] {
        screen->demoCallback();
        screen->demoCallback();
    });
    // One turn of the clock covers both the queue's block and the work it hands on to the screen.
    clock.advance(0);
    auto overlay = screen->demoView();
    ASSERT_TRUE(overlay);
    const auto bounds = screen->view()->bounds();
    // Centred across, with the overlay's lower edge 50 points above the bottom of the view. For a
    // view of 1024 by 768 and an overlay 100 high the centre is at x = 512 and y = 768 - 50 - 50 =
    // 668.
    const plat::ui::Point placed{bounds.size.width / 2, bounds.size.height - overlay->bounds().size.height / 2 - 50};
    EXPECT_EQ(overlay->center(), placed);

    // The new size would give another centre (x = 300 instead of half the old width), so placing
    // the overlay again on the next callback would be noticed.
    screen->view()->setFrame({0, 0, 600, 400});
    screen->demoCallback();
    clock.advance(0);
    EXPECT_EQ(overlay->center(), placed);
    // Counts the overlay among the children after three callbacks in all; finding it at all would
    // not show that it was added just once.
    EXPECT_EQ(std::count(screen->view()->subviews().begin(), screen->view()->subviews().end(), overlay), 1);
    EXPECT_EQ(screen->demoMoreButton()->currentTitle(), "More");
    EXPECT_EQ(screen->demoLabel2()->text(), "Selected multimedia will play on TV with Lumora dongles/devices");
}

// The overlay's sentences and its "More" can be read whatever lies under it: a dark plain screen,
// a light one, a table. The sentences wrap rather than being cut.
TEST_F(BaseScreens, TheDemoOverlayCanBeReadOverDarkAndLightScreens) {
    // Each case builds its own screen and returns it as the overlay's owner, the one interface the
    // loop needs from plain and table screens alike.
    const struct {
        std::string name;
        std::function<std::shared_ptr<ZKDemoViewOwner>()> show;
    } cases[] = {
        {"dark",
         [&] {
             auto screen = show<ZKBaseViewController>();
             screen->view()->setBackgroundColor(plat::Color{0.1, 0.1, 0.12, 1});
             return screen;
         }},
        {"light",
         [&] {
             auto screen = show<ZKBaseViewController>();
             screen->view()->setBackgroundColor(plat::Color::whiteColor());
             return screen;
         }},
        {"table", [&] { return show<ZKBaseTableViewController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.show();
        // The owner interface is not the one that receives the callback, so the same object is
        // cast across to its delegate side.
        std::dynamic_pointer_cast<ZKDemoDataTransmitterDelegate>(screen)->demoCallback();
        clock.advance(0);
        ASSERT_TRUE(screen->demoView());
        // Zero lines means no limit on the number of lines, so a long sentence wraps instead of
        // ending in dots.
        for (const auto& label : {screen->demoLabel1(), screen->demoLabel2()}) {
            EXPECT_EQ(label->numberOfLines(), 0) << "wraps";
        }
        const auto findings = support::measureContrast(*screen->demoView(), window->snapshot(1));
        // The two sentences and the "More" title. Without this count an overlay in which no text
        // was found would also give an empty list of unreadable texts and pass.
        EXPECT_EQ(findings.size(), 3u);
        EXPECT_EQ(support::unreadable(findings), "");
    }
}

TEST_F(BaseScreens, MoreOpensTheDemoModePageForThisDeviceAndVersion) {
    auto screen = show<ZKBaseViewController>();
    screen->demoCallback();
    clock.advance(0);
    driver.tap(screen->demoMoreButton());
    // A full second lets the push finish, so the page is the top controller when it is looked up.
    clock.advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto page = std::dynamic_pointer_cast<WebPage>(navigation->topViewController());
    ASSERT_TRUE(page);
    // Built with the same function the app has for this address, so the test checks which device
    // identifier and version go in, not how the address is spelled.
    const auto expected = ZKFunctionURLs::demoModeSupportURLViaApp(plat::DeviceInfo::shared().vendorUUID(), "1.2");
    // Both sides of the comparison are optional, and two empty ones would be equal; this makes
    // sure that there is an address to compare with.
    ASSERT_TRUE(expected);
    EXPECT_EQ(page->shownURL, expected);
}

// A plain screen leaving takes its own and its navigation controller's progress displays away; a
// table screen leaves them.
TEST_F(BaseScreens, PlainScreensRemoveTheirProgressDisplaysOnLeavingTableScreensKeepThem) {
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "table");
        std::shared_ptr<plat::ui::ViewController> screen;
        if (plain) {
            screen = show<ZKBaseViewController>();
        } else {
            screen = show<ZKBaseTableViewController>();
        }
        // One display on the screen's own view and one on the navigation controller's, because a
        // plain screen has to clear both.
        plat::ui::ProgressHUD::showHUDAddedTo(screen->view(), false);
        plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), false);
        // Pushing another screen makes this one disappear while it stays in the navigation stack,
        // so its view can still be searched for displays afterwards.
        navigation->pushViewController(plat::ui::create<plat::ui::ViewController>(), false);
        clock.advance(1);
        // The expected number for each of the two views: none after a plain screen, the one that
        // was added after a table screen.
        const size_t kept = plain ? 0 : 1;
        EXPECT_EQ(driver.huds(screen->view()).size(), kept);
        EXPECT_EQ(driver.huds(navigation->view()).size(), kept);
    }
}

TEST_F(BaseScreens, DismissTakesAPresentedScreenAwayAndTabsFollowTheAppRule) {
    auto root = show<ZKBaseViewController>();
    auto presented = plat::ui::create<ZKBaseViewController>();
    root->presentViewController(presented, false);
    clock.advance(1);
    EXPECT_EQ(driver.topController(), presented);
    presented->dismiss();
    clock.advance(1);
    // The top is now the navigation controller and not the root screen, since the window's root is
    // the navigation controller that holds it.
    EXPECT_EQ(driver.topController(), navigation);

    auto tabs = plat::ui::create<ZKBaseTabbarViewController>();
    EXPECT_TRUE(tabs->shouldAutorotate());
    // The same mask is expected of the tab bar, the navigation controller and the plain screen;
    // whichever of them is the container, the allowed orientations do not change.
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), 24u);
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), 24u);
    EXPECT_EQ(root->supportedInterfaceOrientations(), 24u);
}

}  // namespace
