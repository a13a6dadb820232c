// The sending web browser over the scripted web, with the scripted transmitter standing for the
// selected receiver, on the manual clock: when the page is cast (idle, loading, after a load, a
// drag and a fling, with drawing on), the bars of each page kind, typed addresses, load failures,
// and what stops casting.

#include "app/media/ZKStreamViewControllerBase.h"
#include "app/media/tests/StreamBrowserFixture.h"
#include "app/photos/ZKDrawingView.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "platform/web/WebErrors.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kEntryPage = "http://127.0.0.1:8080/entry/";

plat::Image pagePicture(uint8_t red, uint8_t green, uint8_t blue) {
    return streamTestPicture(1024, 768, red, green, blue);
}

// Remembers which of the two end events reached it.
class OriginalScrollDelegate : public plat::ui::ScrollViewDelegate {
public:
    // The responds methods return true because the callbacks of a scroll view delegate are
    // optional, and one that is not announced may be skipped by the sender.
    void scrollViewDidEndDragging(plat::ui::ScrollView&, bool) override { events.push_back("didEndDragging"); }
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView&) override { events.push_back("didEndDecelerating"); }
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }
    // Recorded as well, so that the full comparison in the drag test would notice it: the list
    // expected there holds end events only.
    void scrollViewWillBeginDragging(plat::ui::ScrollView&) override { events.push_back("willBeginDragging"); }
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    std::vector<std::string> events;
};

// Besides the scripted page, every web view gets a scroll delegate of its own before the screen
// receives it. The drag test can then see whether that delegate still hears the events the screen
// also listens to.
class StreamBrowserTest : public StreamBrowserFixture {
protected:
    StreamBrowserTest() {
        // The document is 4000 high, far more than the 768 of its picture, so there is room to
        // drag and fling.
        web.addPage(kEntryPage, {.documentSize = {1024, 4000}, .picture = pagePicture(40, 160, 90)});
        // The lambda reads previousFactory when a view is made, not now, and by then the
        // assignment has stored the factory it wraps.
        previousFactory = plat::web::WebView::setFactory([this](const plat::ui::Rect& frame) {
            auto view = previousFactory(frame);
            view->scrollView()->setDelegate(originalDelegate);
            return view;
        });
    }
    ~StreamBrowserTest() override {
        // The browser is closed while the wrapped factory is still in place. The old factory must
        // then come back, because the lambda holds a pointer to this fixture.
        close();
        plat::web::WebView::setFactory(previousFactory);
    }
    std::shared_ptr<ZKStreamViewControllerBase> open(int kind, const std::string& url = kEntryPage) {
        return StreamBrowserFixture::open(kind, url);
    }

    plat::web::FakeWeb web;
    plat::web::WebView::Factory previousFactory;
    std::shared_ptr<OriginalScrollDelegate> originalDelegate = std::make_shared<OriginalScrollDelegate>();
};

TEST_F(StreamBrowserTest, AnIdlePageIsCastOnceASecondAfterTheStartImage) {
    open(0);
    // One cast at time 0, before the page has been captured; its blue tells it apart from the
    // page's green picture.
    ASSERT_EQ(casts(), 1u);  // the start image
    expectColour(lastCast(), 10, 10, 0, 0, 255);
    clock.advance(10.0);
    // Eleven casts: the start image at 0 and then the page at each full second, with none doubled
    // and none left out in ten seconds.
    const std::vector<double> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(castTimes(), expected);
    expectColour(lastCast(), 500, 400, 40, 160, 90);
}

TEST_F(StreamBrowserTest, ALoadingPageIsNotCastUntilItsLoadEnds) {
    // A thousand seconds is far beyond the ten waited below, so this load cannot end during the
    // test.
    web.addPage("http://127.0.0.1:8080/endless/", {.loadDuration = 1000});
    web.addPage("http://127.0.0.1:8080/slow/", {.loadDuration = 2.5});
    open(0, "http://127.0.0.1:8080/endless/");
    clock.advance(10.0);
    EXPECT_EQ(casts(), 1u);
    close();

    open(0, "http://127.0.0.1:8080/slow/");
    clock.advance(4.0);
    // The timer ticks at 1 and 2 s find the page loading, and the one at 3 s comes only 0.5 s
    // after the cast at 2.5. The tick at 4 s is 1.5 s after it and casts again.
    const std::vector<double> expected = {0, 2.5, 4};  // at once when the load ends, then the timer
    EXPECT_EQ(castTimes(), expected);
}

TEST_F(StreamBrowserTest, ADragStopsCastingAndTheRestingPageIsCastWithTheHudOnce) {
    open(0);
    const auto webView = screen->webview();
    const size_t before = casts();
    // The finger stays down over the next steps, so the state during the drag can be checked
    // before it ends.
    auto touches = driver.touchDown(webView, {{500, 600}});
    driver.moveTouches(touches, webView, {{500, 500}});
    EXPECT_FALSE(screen->hasCastingTimer());
    EXPECT_TRUE(screen->shouldShowHud());
    // Five seconds would bring about five casts from a running timer; none may arrive while the
    // finger is down.
    clock.advance(5.0);
    EXPECT_EQ(casts(), before);
    driver.moveTouches(touches, webView, {{500, 400}});
    // Resting before the lift takes the speed out of the movement, so the drag ends without a
    // deceleration.
    driver.wait(0.1);
    driver.liftTouches(touches);
    // The HUD appears with the lift, but the cast follows a moment later, so the user sees the
    // notice before the page is captured.
    const auto huds = driver.huds(navigation->view());
    ASSERT_EQ(huds.size(), 1u);
    EXPECT_EQ(huds.front()->labelText(), "Sending...");
    EXPECT_EQ(casts(), before);
    // The cast comes within 0.05 s of the lift, and the HUD is gone once it has been sent.
    clock.advance(0.05);
    EXPECT_EQ(casts(), before + 1);
    EXPECT_TRUE(driver.huds(navigation->view()).empty());
    clock.advance(2.0);  // the tick 0.95 s after that cast is too soon, the next one casts
    // The ticks fall 1 and 2 s after the lift and the cast came 0.05 s after it, so these 2 s
    // bring one more cast, which shows no HUD.
    EXPECT_EQ(casts(), before + 2);
    EXPECT_TRUE(driver.huds(navigation->view()).empty());

    // A fling: the cast waits for the end of the deceleration.
    driver.drag(webView, {500, 600}, {500, 100}, true);
    EXPECT_TRUE(screen->webview()->scrollView()->isDecelerating());
    const size_t flung = casts();
    // The same 0.05 s that was enough after the resting drag must send nothing here, because the
    // page is still moving.
    clock.advance(0.05);
    EXPECT_EQ(casts(), flung);
    clock.advance(5.0);
    EXPECT_GT(casts(), flung);
    // The delegate that was there first still gets both end events: one end of dragging for each
    // of the two drags, and one end of deceleration for the fling.
    EXPECT_EQ(originalDelegate->events,
              (std::vector<std::string>{"didEndDragging", "didEndDragging", "didEndDecelerating"}));
}

TEST_F(StreamBrowserTest, DrawingFreezesThePageAndResendsItWithEachStroke) {
    open(0);
    clock.advance(1.0);
    const size_t before = casts();
    // Turning the marker on stops the timer, hides the toolbar and replaces the address field with
    // a title; from then on the strokes decide when something is sent.
    screen->enableMarker();
    EXPECT_EQ(casts(), before + 1);  // the page with the empty overlay
    EXPECT_FALSE(screen->hasCastingTimer());
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(screen->navigationItem().title(), "Sketch");
    EXPECT_EQ(screen->navigationItem().titleView(), nullptr);
    // auto makes a copy of the pixels, so the later comparison is with the picture as it was now.
    const auto frozen = screen->cacheImage()->pixels();

    auto touches = driver.touchDown(screen->drawingView(), {{100, 100}});
    driver.moveTouches(touches, screen->drawingView(), {{300, 100}});
    driver.liftTouches(touches);
    // The whole stroke, from touch to lift, adds a single cast.
    EXPECT_EQ(casts(), before + 2);
    EXPECT_EQ(screen->cacheImage()->pixels(), frozen);  // no new screenshot
    expectColour(lastCast(), 200, 100, 255, 0, 0, 24);  // the marker is not quite opaque
    // A point away from the stroke still has the page's colour, so the cast is the frozen page
    // with the drawing on top and not the drawing alone.
    expectColour(lastCast(), 500, 400, 40, 160, 90);
    // With the timer stopped, the time that passes adds no cast.
    clock.advance(5.0);
    EXPECT_EQ(casts(), before + 2);

    screen->disableMarker();
    clock.advance(0);
    EXPECT_EQ(casts(), before + 3);  // the last stroke went out more than 1.0 s ago
    EXPECT_TRUE(screen->hasCastingTimer());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(screen->navigationItem().title(), "");
    EXPECT_EQ(screen->navigationItem().titleView(), screen->addressField());
    // The restarted timer is back to one cast a second.
    clock.advance(1.0);
    EXPECT_EQ(casts(), before + 4);
}

TEST_F(StreamBrowserTest, TheEntryPageToolbarFollowsLoadingAndHistory) {
    // Two seconds of loading leave time to see the Stop item before Refresh returns.
    web.addPage("http://127.0.0.1:8080/second/", {.loadDuration = 2});
    open(0);
    using System = plat::ui::BarButtonSystemItem;
    const auto systemItems = [this] {
        std::vector<System> items;
        for (const auto& item : screen->toolbarItems()) {
            items.push_back(item->systemItem());
        }
        return items;
    };
    // Listed in the order they take in the toolbar, at positions 3, 5, 7, 9 and 10, which the
    // checks below rely on.
    const std::vector<std::shared_ptr<plat::ui::BarButtonItem>> named = {
        screen->backBarButtonItem(), screen->forwardBarButtonItem(), screen->videoQualityBarButtonItem(),
        screen->airPlayBarButton(), screen->webVideoReportBarButtonItem()};
    const auto& items = screen->toolbarItems();
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(std::vector(items.begin() + 3, items.begin() + 4), std::vector{named[0]});
    EXPECT_EQ(items[5], named[1]);
    EXPECT_EQ(items[7], named[2]);
    EXPECT_EQ(items[9], named[3]);
    EXPECT_EQ(items[10], named[4]);
    // Items that are not system items report None. This gives the spacers and Refresh their
    // places, while the checks above tell the None entries apart.
    EXPECT_EQ(systemItems(),
              (std::vector<System>{System::FlexibleSpace, System::Refresh, System::FlexibleSpace, System::None,
                                   System::FlexibleSpace, System::None, System::FlexibleSpace, System::None,
                                   System::FlexibleSpace, System::None, System::None}));
    for (const auto& item : {named[0], named[1], named[2], named[4]}) {
        EXPECT_TRUE(item->image());
    }
    // The high-quality image goes with a stored false, the default of the key used for receivers
    // that are not music devices.
    EXPECT_EQ(named[2]->image(), plat::ui::imageNamed("video_hq"));
    EXPECT_FALSE(plat::UserDefaults::standard().boolForKey(ZKStreamViewControllerBase::kQualityPreferenceKey));
    EXPECT_TRUE(
        plat::UserDefaults::standard().boolForKey(ZKStreamViewControllerBase::kMusicDeviceQualityPreferenceKey));
    EXPECT_FALSE(screen->backBarButtonItem()->isEnabled());
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(screen->navigationItem().titleView(), screen->addressField());

    screen->addressField()->setText("http://127.0.0.1:8080/second/");
    // Called directly, as the text field would do at the end of editing; that is what starts the
    // load of the typed address.
    screen->textFieldDidEndEditing(*screen->addressField());
    clock.advance(0);
    // Position 1 holds Stop during a load and Refresh otherwise. The items are fetched again for
    // each check, because the change may replace them.
    EXPECT_EQ(screen->toolbarItems()[1]->systemItem(), System::Stop);
    clock.advance(2.0);
    EXPECT_EQ(screen->toolbarItems()[1]->systemItem(), System::Refresh);
    EXPECT_TRUE(screen->backBarButtonItem()->isEnabled());
    EXPECT_FALSE(screen->forwardBarButtonItem()->isEnabled());
    EXPECT_EQ(screen->addressField()->text(), "http://127.0.0.1:8080/second/");
    // Going back loads the entry page again and leaves the second page ahead in the history, which
    // is what enables the forward item.
    driver.tapBarItem(navigation->toolbar(), screen->backBarButtonItem());
    clock.advance(1.0);
    EXPECT_TRUE(screen->forwardBarButtonItem()->isEnabled());
}

TEST_F(StreamBrowserTest, EachPageKindLaysOutItsBars) {
    struct Case {
        // addedLeft counts the items beyond the screen's own leftItems, so the table does not
        // depend on how many of those there are.
        int kind;
        size_t addedLeft;
        bool keepsRight;
        bool hidesBar;
    };
    const std::vector<Case> cases = {{1, 8, false, false}, {2, 8, false, false}, {3, 8, false, false},
                                     {4, 4, false, false}, {5, 0, true, true},   {6, 0, false, false},
                                     {7, 0, false, false}, {9, 0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        open(c.kind);
        auto& item = screen->navigationItem();
        const size_t baseLeft = screen->leftItems().size();
        EXPECT_EQ(item.leftBarButtonItems().size(), baseLeft + c.addedLeft);
        // Validating again must lay the bar out afresh and not append: kind 1 stays at eight added
        // items and does not grow to sixteen.
        screen->validateButtons();
        EXPECT_EQ(item.leftBarButtonItems().size(), baseLeft + c.addedLeft);
        EXPECT_EQ(item.rightBarButtonItems().empty(), !c.keepsRight);
        EXPECT_EQ(navigation->isNavigationBarHidden(), c.hidesBar);
        EXPECT_TRUE(screen->toolbarItems().empty());
        if (c.addedLeft > 0) {
            // The first added position belongs to another item, so the back item is the second one
            // after the screen's own.
            EXPECT_EQ(item.leftBarButtonItems()[baseLeft + 1], screen->backBarButtonItem());
        }
        close();
    }
}

TEST_F(StreamBrowserTest, TypedAddressesAndLoadFailures) {
    open(0);
    for (const auto& [typed, loaded] :
         std::vector<std::pair<std::string, std::string>>{{"127.0.0.1:8080/page", "http://127.0.0.1:8080/page/"},
                                                          {"https://x.test/", "https://x.test/"},
                                                          {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"}}) {
        screen->addressField()->setText(typed);
        screen->textFieldDidEndEditing(*screen->addressField());
        clock.advance(0);
        EXPECT_EQ(web.loads().back(), loaded);
    }

    struct Failure {
        plat::Error error;
        bool alerts;
    };
    // A cancelled load and one taken over by a plug-in are no failures to the user, so they stay
    // silent. The network error comes last because its alert stays up for the steps after the
    // loop.
    const std::vector<Failure> failures = {
        {plat::web::cancelledLoadError("http://127.0.0.1:8080/f1/"), false},
        {plat::web::plugInHandledLoadError("http://127.0.0.1:8080/f2/"), false},
        {plat::web::networkLoadError("net::ERR_CONNECTION_REFUSED", "http://127.0.0.1:8080/f3/"), true},
    };
    int page = 0;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.error.code);
        // Counts from 1, so the pages are f1 to f3 and match the addresses inside the three
        // errors.
        const std::string url = "http://127.0.0.1:8080/f" + std::to_string(++page) + "/";
        web.addPage(url, {.failure = f.error});
        const std::string shown = screen->addressField()->text();
        const size_t before = casts();
        screen->addressField()->setText(url);
        screen->textFieldDidEndEditing(*screen->addressField());
        clock.advance(0);
        const auto alerts = driver.alerts();
        // The silent failures need a check for zero alerts, and front() below needs one to exist,
        // so a wrong count ends the test.
        ASSERT_EQ(alerts.size(), f.alerts ? 1u : 0u);
        if (f.alerts) {
            EXPECT_EQ(alerts.front().title, "Error");
            EXPECT_EQ(alerts.front().message, f.error.localizedDescription);
        }
        clock.advance(1.0);
        EXPECT_GT(casts(), before);  // casting goes on
    }

    // While the alert is up, further failures add none; once it is closed, the next one shows.
    auto failAt = [&](const std::string& url) {
        // The page is registered with its failure before the address is typed; advancing by zero
        // is then enough for the load to fail.
        web.addPage(url, {.failure = plat::web::networkLoadError("net::ERR_CONNECTION_REFUSED", url)});
        screen->addressField()->setText(url);
        screen->textFieldDidEndEditing(*screen->addressField());
        clock.advance(0);
    };
    // The alert of f3 is still up from the loop, so neither f4 nor f5 may add another.
    failAt("http://127.0.0.1:8080/f4/");
    failAt("http://127.0.0.1:8080/f5/");
    EXPECT_EQ(driver.alerts().size(), 1u);
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    clock.advance(1);
    EXPECT_TRUE(driver.alerts().empty());
    failAt("http://127.0.0.1:8080/f6/");
    EXPECT_EQ(driver.alerts().size(), 1u);

    // A failure that no load of the user's asked for (the browser trying again by itself) shows
    // nothing, nor over an alert; the next typed address is the user's again.
    for (const bool alertUp : {true, false}) {
        if (!alertUp) {
            ASSERT_TRUE(driver.tapAlertButton("OK"));
            clock.advance(1);
        }
        // Goes to the web view directly and past the address field, so the screen has no request
        // of the user's to match the failure with.
        screen->webview()->loadRequest(plat::web::URLRequest("http://127.0.0.1:8080/f6/"));
        clock.advance(1);
        EXPECT_EQ(driver.alerts().size(), alertUp ? 1u : 0u);
    }
    failAt("http://127.0.0.1:8080/f7/");
    EXPECT_EQ(driver.alerts().size(), 1u);
}

TEST_F(StreamBrowserTest, LeavingPresentingAndTheBackgroundStopCasting) {
    const std::vector<std::string> ways = {"leave", "present", "background"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way);
        open(0);
        clock.advance(1.0);
        if (way == "leave") {
            root->dismissViewControllerAnimated(false);
        } else if (way == "present") {
            screen->presentViewController(plat::ui::ViewController::create(), false);
        } else {
            // Posted with the application as its sender, as the platform would do, so an observer
            // registered for that sender receives it too.
            plat::NotificationCenter::defaultCenter().post(plat::ui::UIApplicationDidEnterBackgroundNotification,
                                                           &plat::ui::Application::shared());
        }
        // Work already due is finished before the count is taken, so that a cast still pending
        // from before is not blamed on the ten seconds that follow.
        clock.advance(0);
        const size_t before = casts();
        clock.advance(10.0);
        EXPECT_EQ(casts(), before);
        EXPECT_FALSE(screen->hasCastingTimer());
        // Only the background stops the local server. After leaving or presenting it still runs,
        // although casting has ended in all three cases.
        EXPECT_EQ(screen->httpServer()->isRunning(), way != "background");
        // Leaving has already dismissed the browser. The other two ways leave it up, so it is
        // dismissed here before the next round presents a new one.
        if (way != "leave") {
            root->dismissViewControllerAnimated(false);
            clock.advance(0);
        }
    }
}

TEST_F(StreamBrowserTest, TheServerRunsFromCreationAndItsAddressIsReadyBeforeTheView) {
    ZKStreamViewControllerBase::registerStoryboard();
    auto browser = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(
        plat::ui::Storyboard::storyboardWithName(ZKStreamScreen::kIdentifier)->instantiateInitialViewController());
    ASSERT_TRUE(browser);
    // Checked before anything asks for the view, which would load it; the server and its address
    // must not depend on that.
    EXPECT_FALSE(browser->isViewLoaded());
    EXPECT_TRUE(browser->httpServer()->isRunning());
    // The port is chosen when the server starts, so finding it in the address shows that the
    // address belongs to the running server.
    EXPECT_NE(browser->getServerUrl().find(":" + std::to_string(browser->httpServer()->listeningPort())),
              std::string::npos);
    // The registration is shared by the whole process and is removed so that later tests start
    // without it.
    plat::ui::Storyboard::resetForTesting();
}

}  // namespace
