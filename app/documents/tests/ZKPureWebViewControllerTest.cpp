// The plain web screen in a window on the manual clock with the scripted web: its bar items for
// the help page and the other kinds, the history items acting on the web view, the page loaded
// again on each appearance, the error alert, leaving a presented feature, and the demo "More" page.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/documents/ZKPureWebViewController.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKRotatableViewController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "platform/web/WebErrors.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tests compare these whole strings with a request's address and with the recorded loads, so
// they must stay in the form absoluteString gives back.
const std::string kHelpPage = "http://127.0.0.1:1/help";
const std::string kOtherPage = "http://127.0.0.1:1/other";

// Each test gets its own clock, scripted web and window, while the storyboard and nib registries
// and the image cache are shared by the process. The constructor therefore registers the screen's
// storyboard, and the destructor empties the shared state so that nothing carries over into the
// next test.
class PureWebScreen : public ::testing::Test {
protected:
    PureWebScreen() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        ZKPureWebViewController::registerStoryboard();
        window->makeKeyAndVisible();
    }
    ~PureWebScreen() override {
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
        plat::ui::clearImageCacheForTesting();
    }

    // The address and the kind are set before the screen goes into a navigation controller, so
    // both are in place when it first appears and loads.
    static std::shared_ptr<ZKPureWebViewController> makeScreen(const std::string& url, int type = 0) {
        auto screen = std::dynamic_pointer_cast<ZKPureWebViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKWebPageScreen::kStoryboardName)
                ->instantiateInitialViewController());
        EXPECT_TRUE(screen);
        screen->setUrl(plat::URL::parse(url));
        screen->setWebViewType(type);
        return screen;
    }
    // Shows the screen as the root of a navigation controller at the window's root.
    std::shared_ptr<ZKPureWebViewController> show(const std::string& url, int type = 0) {
        auto screen = makeScreen(url, type);
        navigation = plat::ui::create<ZKBaseNavigationController>();
        navigation->setNavigationBarHidden(true);
        navigation->setViewControllers({screen});
        window->setRootViewController(navigation);
        // Nothing moves until the manual clock does: this step lets the appearance run, so the
        // first load is already recorded when the caller gets the screen.
        clock.advance(1);
        return screen;
    }

    // Declared first so that it is destroyed last: the window and the controllers below go before
    // the clock and the web they ran on.
    plat::testing::ManualClock clock;
    plat::web::FakeWeb web;
    plat::ui::testing::Driver driver;
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation;
};

// The app's bundle gives the name and the arrows; a bundle without a display name gives "BACK".
TEST_F(PureWebScreen, BarItemsByKind) {
    struct Case {
        int type;
        bool ownBundle;
        const char* backTitle;
    };
    // Kinds 0 and 1 end at the continue below. Kind 4, the help page, runs with both bundles
    // because its arrow images depend on the bundle as well as its back title.
    for (const Case& c :
         {Case{4, false, "Lumora"}, Case{0, false, "Lumora"}, Case{1, true, "BACK"}, Case{4, true, "BACK"}}) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.backTitle);
        // Arrow images cached by the first case could otherwise still be found in the last one,
        // whose bundle has none.
        plat::ui::clearImageCacheForTesting();
        TestHome home;
        // Declared after home, so the bundle goes away before the directory it lies in, at the end
        // of each round.
        std::optional<TestBundle> bundle;
        if (c.ownBundle) {
            bundle.emplace(home.path() / "bundle");
            bundle->addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>1.2</string></dict></plist>
)");
        }
        auto screen = makeScreen(kHelpPage, c.type);
        // A marker set beforehand: the help page has to clear the right side, while the other
        // kinds must leave this very item in place.
        auto kept = plat::ui::BarButtonItem::withTitle("kept", plat::ui::BarButtonItemStyle::Plain, {});
        screen->navigationItem().setRightBarButtonItem(kept);
        navigation = plat::ui::create<ZKBaseNavigationController>();
        // Hidden on purpose, so that the check below proves the screen brings the bar back itself.
        navigation->setNavigationBarHidden(true);
        navigation->setViewControllers({screen});
        window->setRootViewController(navigation);
        clock.advance(1);

        EXPECT_FALSE(navigation->isNavigationBarHidden());
        const auto& left = screen->navigationItem().leftBarButtonItems();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left[0], screen->navigationBackBarButtonItem());
        EXPECT_EQ(left[0]->title(), c.backTitle);
        EXPECT_EQ(left[0]->style(), plat::ui::BarButtonItemStyle::Bordered);
        if (c.type != ZKPureWebViewController::kHelpWebViewType) {
            EXPECT_EQ(left.size(), 1u);
            EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), kept);
            continue;
        }
        EXPECT_TRUE(screen->navigationItem().rightBarButtonItems().empty());
        // One item that leaves the screen, then four pairs of a space and an item: the spaces
        // stand at 1, 3, 5 and 7, and back, forward, refresh and stop at 2, 4, 6 and 8.
        ASSERT_EQ(left.size(), 9u);
        // A copy rather than a reference, so the first space stays alive for the comparison after
        // the second layout and a new one cannot take its address.
        const auto fixed = left[1];
        for (size_t i : {1u, 3u, 5u, 7u}) {
            EXPECT_EQ(left[i], fixed);
        }
        EXPECT_EQ(fixed->systemItem(), plat::ui::BarButtonSystemItem::FixedSpace);
        EXPECT_EQ(fixed->width(), 0);
        EXPECT_EQ(left[2], screen->backBarButtonItem());
        EXPECT_EQ(left[4], screen->forwardBarButtonItem());
        EXPECT_EQ(left[6], screen->refreshBarButtonItem());
        EXPECT_EQ(left[8], screen->stopBarButtonItem());
        for (const auto& arrow : {left[2], left[4]}) {
            EXPECT_EQ(arrow->width(), 18.0);
            EXPECT_EQ(arrow->style(), plat::ui::BarButtonItemStyle::Plain);
            // The bare bundle has no arrow images, yet the items are still made with their width
            // and style.
            EXPECT_EQ(arrow->image() != nullptr, !c.ownBundle);
        }
        EXPECT_EQ(left[6]->systemItem(), plat::ui::BarButtonSystemItem::Refresh);
        EXPECT_EQ(left[8]->systemItem(), plat::ui::BarButtonSystemItem::Stop);

        // A second layout makes a fresh space and keeps the items.
        screen->configureButtons();
        const auto& again = screen->navigationItem().leftBarButtonItems();
        EXPECT_NE(again[1], fixed);
        EXPECT_EQ(again[2], left[2]);
    }
}

// The history items drive the web view itself; the screen's own actions check first.
TEST_F(PureWebScreen, HistoryItemsActOnTheWebView) {
    // Five seconds of the manual clock: advance(6) sees a load through to its end, while a tap
    // with no advance after it leaves the page loading.
    web.addPage(kOtherPage, {.title = "other", .loadDuration = 5});
    auto screen = show(kHelpPage, ZKPureWebViewController::kHelpWebViewType);
    auto webView = screen->webview();
    ASSERT_TRUE(webView);
    EXPECT_EQ(webView->frame(), screen->view()->bounds());
    webView->loadRequest(plat::web::URLRequest(kOtherPage));
    clock.advance(6);

    screen->backBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_EQ(webView->request()->absoluteString(), kHelpPage);
    // The web view is at its first page, so this must add no load; the list at the end would show
    // one.
    screen->goBackward();  // nothing further back
    screen->forwardBarButtonItem()->tap();
    EXPECT_TRUE(webView->isLoading());
    // Stopped before its five seconds are over. The load was started, though, so it still counts
    // in the list at the end.
    screen->stopBarButtonItem()->tap();
    EXPECT_FALSE(webView->isLoading());
    // Loads the other page again, whose load was just stopped, and not the screen's own address.
    screen->refreshBarButtonItem()->tap();
    screen->stopLoad();
    EXPECT_FALSE(webView->isLoading());
    screen->goForward();  // nothing further forward
    // Time enough for an unwanted load to start and be recorded. The five expected are the first
    // showing, loadRequest, back, forward and refresh.
    clock.advance(6);
    EXPECT_EQ(web.loads(), (std::vector<std::string>{kHelpPage, kOtherPage, kHelpPage, kOtherPage, kOtherPage}));
}

// The web view is sent to another page, then the screen is covered and uncovered. Coming back must
// load the screen's own address, not the page the web view was on last.
TEST_F(PureWebScreen, EachAppearanceLoadsTheAddressAgain) {
    auto screen = show(kHelpPage);
    screen->webview()->loadRequest(plat::web::URLRequest(kOtherPage));
    navigation->pushViewController(plat::ui::create<plat::ui::ViewController>(), false);
    clock.advance(1);
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_EQ(web.loads(), (std::vector<std::string>{kHelpPage, kOtherPage, kHelpPage}));
    EXPECT_EQ(screen->webview()->request()->absoluteString(), kHelpPage);
}

// A failed page shows one alert, and only a load the user starts (here the refresh item) shows the
// next: a failure the browser brings by itself shows none, with the alert up or after it.
TEST_F(PureWebScreen, AFailedPageShowsOneErrorAlertAndTheScreenStays) {
    plat::Error failure;
    failure.domain = "WebKitErrorDomain";
    failure.code = 404;
    failure.localizedDescription = "The page could not be found.";
    // The refresh at the end of the test meets this same failure again.
    web.addPage(kHelpPage, {.failure = failure});
    auto screen = show(kHelpPage, ZKPureWebViewController::kHelpWebViewType);
    clock.advance(1);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Error");
    EXPECT_EQ(driver.alerts()[0].message, failure.localizedDescription);
    EXPECT_EQ(navigation->topViewController(), screen);

    // The order matters: the first round needs the alert from the first showing still up, and the
    // second closes it before loading. Both loads go straight to the web view, past the screen's
    // own items, as a load the browser starts would.
    for (const bool alertUp : {true, false}) {
        if (!alertUp) {
            ASSERT_TRUE(driver.tapAlertButton("OK"));
            clock.advance(1);
        }
        screen->webview()->loadRequest(plat::web::URLRequest(kHelpPage));
        clock.advance(1);
        EXPECT_EQ(driver.alerts().size(), alertUp ? 1u : 0u);
    }
    // The same failing address, but through the screen's item, so the count goes from 0 back to 1.
    screen->refreshBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_EQ(driver.alerts().size(), 1u);
}

// Pushed inside a presented feature, leaving closes the feature with it.
TEST_F(PureWebScreen, BackToAppInsideAPresentedFeatureClosesTheFeature) {
    auto root = plat::ui::create<ZKBaseNavigationController>();
    root->setViewControllers({plat::ui::create<ZKBaseViewController>()});
    window->setRootViewController(root);
    auto feature = plat::ui::create<ZKRotatableViewController>();
    feature->setViewControllers({plat::ui::create<ZKBaseViewController>()});
    root->presentViewController(feature, false);
    clock.advance(1);
    // The screen is the second controller in the feature, so merely popping it would leave the
    // feature up and fail the last check.
    auto screen = makeScreen(kHelpPage);
    feature->pushViewController(screen, false);
    clock.advance(1);
    // Without this the last check would also pass if the feature had never been presented.
    ASSERT_EQ(driver.topController(), feature);

    screen->navigationBackBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_EQ(driver.topController(), root);
}

TEST_F(PureWebScreen, TableScreenMoreOpensItOnTheDemoModePage) {
    TestHome home;
    TestBundle bundle{home.path() / "bundle"};
    // The version here must match the "1.2" handed to demoModeSupportURLViaApp below, as the
    // page's address is built from it.
    bundle.addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>1.2</string></dict></plist>
)");
    auto table = plat::ui::create<ZKBaseTableViewController>();
    navigation = plat::ui::create<ZKBaseNavigationController>();
    navigation->setViewControllers({table});
    window->setRootViewController(navigation);
    clock.advance(1);

    table->demoMore();
    clock.advance(1);
    auto page = std::dynamic_pointer_cast<ZKPureWebViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    // Built by the function that makes such addresses, so the test pins the device identifier and
    // the version that go in, not the form of the address.
    const auto expected =
        ZKFunctionURLs::demoModeSupportURLViaApp(plat::ui::Device::currentDevice().identifierForVendor(), "1.2");
    ASSERT_TRUE(expected);
    EXPECT_EQ(page->url(), expected);
    EXPECT_EQ(web.loads(), std::vector<std::string>{expected->absoluteString()});
}

}  // namespace
