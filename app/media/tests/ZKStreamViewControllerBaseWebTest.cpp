// The sending web browser over a real headless Chromium, on a page of four coloured quadrants
// served on 127.0.0.1: the first timer cast is a JPEG of the whole web view at the device's
// scale whose quadrants keep their colours, and the same cast reaches a projector through the
// dongle transmitter. The page variables reach a real page as the values they are, and a page's
// own callback navigation opens the player and, once it ends, the cloud's played-video record.

#include "app/cloud/ZKSchemaPushController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/tests/StreamBrowserFixture.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/WebErrors.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/Subprocess.h"
#include "tests/support/ThreadSwitches.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"
#include "tests/support/peers/MockCloud.h"

#include <signal.h>

#include <algorithm>

namespace {

constexpr const char* kQuadrantsPage = R"page(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><style>
html, body { margin: 0; height: 100%; overflow: hidden; }
div { position: fixed; width: 50%; height: 50%; }
</style></head><body>
<div style="left:0;top:0;background:rgb(200,40,40)"></div>
<div style="left:50%;top:0;background:rgb(40,200,40)"></div>
<div style="left:0;top:50%;background:rgb(40,40,200)"></div>
<div style="left:50%;top:50%;background:rgb(220,220,60)"></div>
</body></html>)page";

// A green band along the page's top, white below.
constexpr const char* kBandPage = R"page(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: rgb(255,255,255); }
div { position: fixed; left: 0; top: 0; width: 100%; height: 12px; background: rgb(40,160,90); }
</style></head><body><div></div></body></html>)page";

// Counts the dialogs a script would open.
constexpr const char* kAlertsPage = R"page(<!DOCTYPE html>
<html><head><script>
window.dialogs = 0;
window.alert = window.confirm = window.prompt = function () { window.dialogs++; };
</script></head><body>page</body></html>)page";

// Hands a video to the app the way the detection script does, once the page has first loaded
// (the app reloads the page when the player ends).
constexpr const char* kCallbackPage = R"page(<!DOCTYPE html>
<html><head><title>Dog videos</title></head><body>page<script>
window.addEventListener('load', function () {
  if (sessionStorage.getItem('sent')) return;
  sessionStorage.setItem('sent', '1');
  setTimeout(function () {
    location.href = 'zk-kv-callback:' +
        encodeURIComponent(JSON.stringify({src: 'http://127.0.0.1:8/v.mp4', title: document.title}));
  }, 0);
});
</script></body></html>)page";

// Goes on to the quadrants by itself as its load ends.
constexpr const char* kHopPage = R"page(<!DOCTYPE html>
<html><head><title>Hop</title></head><body>hop<script>
window.addEventListener('load', function () { location.replace('/quadrants.html'); });
</script></body></html>)page";

// Text on red, still until a click turns it blue.
constexpr const char* kRestPage = R"page(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: rgb(200,40,40); font: 40px sans-serif; }
</style></head><body onclick="document.body.style.background = 'rgb(40,40,200)'">
<p>A page at rest</p></body></html>)page";

// A tap on the page keeps its script busy for 3 s.
constexpr const char* kBusyPage = R"page(<!DOCTYPE html>
<html><head><title>Busy</title><style>html, body { margin: 0; height: 100%; }</style></head>
<body onclick="const end = Date.now() + 3000; while (Date.now() < end) {} document.title = 'Rested';">
busy</body></html>)page";

// Red and still, until it turns green by itself five seconds after its load.
constexpr const char* kLaterPage = R"page(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: rgb(200,40,40); }
</style></head><body><script>
addEventListener('load', () => setTimeout(() => { document.body.style.background = 'rgb(40,160,90)'; }, 5000));
</script></body></html>)page";

class StreamBrowserWeb : public StreamBrowserFixture {
protected:
    ~StreamBrowserWeb() override {
        close();
        if (screen && screen->webview()) {
            screen->webview()->close();
        }
        EXPECT_EQ(plat::web::ChromiumBrowser::timeoutCount(), timeoutsBefore) << "a call to the browser timed out";
        plat::web::ChromiumBrowser::closeShared();
    }
    // Opens the page, waits for it and for its first cast.
    void openAndCastOnce(int kind = 0) {
        open(kind, pages.baseURL() + "/quadrants.html");
        waitForPage();
        castNext();
    }
    // Five ticks of the cast timer, each given a moment to cast.
    void tickFiveTimes() {
        for (int tick = 0; tick < 5; ++tick) {
            clock.advance(1.0);
            plat::RunLoop::main().runFor(0.05);
        }
    }
    void waitForPage() {
        ASSERT_TRUE(plat::testing::waitUntil(
            [this] { return screen->webview()->request() && !screen->webview()->isLoading(); }, 30));
        clock.advance(0);
    }
    // One tick of the cast timer casts: a picture it asks the page for is cast when it comes.
    void castNext() {
        const size_t before = casts();
        clock.advance(1.0);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return casts() > before; }, 30));
        EXPECT_EQ(casts(), before + 1);
    }
    // Whether the window shows the quadrants where the web view lies.
    bool windowShowsQuadrants() const {
        const plat::ui::Rect page = screen->webview()->convertRectToView(screen->webview()->bounds(), nullptr);
        const plat::Image shown = window->snapshot(1);
        const auto near = [&](double x, double y, int red, int green, int blue) {
            return isColour(shown, int(page.x() + x * page.width()), int(page.y() + y * page.height()), red, green,
                            blue);
        };
        return near(0.25, 0.25, 200, 40, 40) && near(0.75, 0.25, 40, 200, 40) && near(0.25, 0.75, 40, 40, 200) &&
               near(0.75, 0.75, 220, 220, 60);
    }
    static void expectQuadrants(const plat::Image& image) {
        const int w = image.width();
        const int h = image.height();
        expectColour(image, w / 4, h / 4, 200, 40, 40);
        expectColour(image, 3 * w / 4, h / 4, 40, 200, 40);
        expectColour(image, w / 4, 3 * h / 4, 40, 40, 200);
        expectColour(image, 3 * w / 4, 3 * h / 4, 220, 220, 60);
    }
    std::string identify(const plat::Data& jpeg) const {
        const auto file = home.path() / "cast.jpg";
        EXPECT_TRUE(plat::files::writeFileAtomically(file, jpeg));
        return support::runProcess({"identify", "-format", "%m %w %h", file.string()}).out;
    }

    support::LoopbackHttpService pages{[](const support::RecordedRequest& request) {
        if (request.path == "/alerts.html") {
            return support::LoopbackHttpService::text(kAlertsPage, 200, "text/html");
        }
        if (request.path == "/busy.html") {
            return support::LoopbackHttpService::text(kBusyPage, 200, "text/html");
        }
        if (request.path == "/rest.html") {
            return support::LoopbackHttpService::text(kRestPage, 200, "text/html");
        }
        if (request.path == "/later.html") {
            return support::LoopbackHttpService::text(kLaterPage, 200, "text/html");
        }
        if (request.path == "/band.html") {
            return support::LoopbackHttpService::text(kBandPage, 200, "text/html");
        }
        if (request.path == "/hop.html") {
            return support::LoopbackHttpService::text(kHopPage, 200, "text/html");
        }
        if (request.path == "/page.php") {
            return support::LoopbackHttpService::text("<?php echo 'hello'; ?>", 200, "application/x-httpd-php");
        }
        if (request.path == "/callback.html") {
            return support::LoopbackHttpService::text(kCallbackPage, 200, "text/html");
        }
        return request.path == "/quadrants.html" ? support::LoopbackHttpService::text(kQuadrantsPage, 200, "text/html")
                                                 : nullptr;
    }};
    long timeoutsBefore = plat::web::ChromiumBrowser::timeoutCount();
};

TEST_F(StreamBrowserWeb, TheFirstTimerCastIsTheWholePageAtTheDevicesScale) {
    openAndCastOnce();
    EXPECT_FALSE(screen->backBarButtonItem()->isEnabled()) << "the first page has none to go back to";
    EXPECT_NE(screen->userAgent().find("Mozilla/"), std::string::npos) << screen->userAgent();
    // The web view lies between the navigation bar and the toolbar.
    EXPECT_EQ(identify(transmitter->calls("sendImageWithData").back().data), "JPEG 1024 680");
    expectQuadrants(lastCast());
    close();

    useScreen(plat::UserInterfaceIdiom::phone, 320, 568, 2);
    openAndCastOnce();
    EXPECT_EQ(identify(transmitter->calls("sendImageWithData").back().data), "JPEG 640 960");
    expectQuadrants(lastCast());
}

// The page's first rows show just below the navigation bar, and are the first rows the receiver
// gets.
TEST_F(StreamBrowserWeb, ThePagesTopShowsBelowTheNavigationBar) {
    open(0, pages.baseURL() + "/band.html");
    waitForPage();
    castNext();
    const int below = int(plat::ui::NavigationBar::kHeight);
    // The window draws the page's first frame as it comes, which may be after the tick's picture.
    plat::testing::waitUntil([&] { return isColour(window->snapshot(1), 100, below + 4, 40, 160, 90); }, 5);
    const plat::Image shown = window->snapshot(1);
    expectColour(shown, 100, below + 4, 40, 160, 90);
    expectColour(shown, 100, below + 30, 255, 255, 255);
    const plat::Image cast = lastCast();
    expectColour(cast, 100, 4, 40, 160, 90);
    expectColour(cast, 100, 30, 255, 255, 255);
}

// A page at rest costs the window nothing: the receiver gets its picture at every tick, and the
// window draws nothing for it (nor for the frame the picture makes the page draw). A click that
// changes the page reaches the window (its frames, or a tick's picture).
TEST_F(StreamBrowserWeb, APageAtRestIsNotDrawnAgainAndItsChangesShow) {
    open(0, pages.baseURL() + "/rest.html");
    waitForPage();
    const auto page = std::dynamic_pointer_cast<plat::web::ChromiumWebView>(screen->webview());
    ASSERT_TRUE(page);
    const auto windowShows = [&](int red, int green, int blue) {
        const plat::ui::Rect shown = page->convertRectToView(page->bounds(), nullptr);
        return isColour(window->lastRender(), int(shown.midX()), int(shown.maxY()) - 20, red, green, blue);
    };
    // A tick's cast, then the frame its picture has the page draw, where one comes.
    const auto tick = [&] {
        const long frames = page->liveFrameCount();
        castNext();
        plat::testing::waitUntil([&] { return page->liveFrameCount() > frames; }, 2);
        clock.advance(0);
    };
    tick();
    ASSERT_TRUE(tickUntil([&] { return windowShows(200, 40, 40); }));
    tick();

    const unsigned long renders = window->renderCount();
    const size_t cast = casts();
    const long screenshots = page->screenshotCount();
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    EXPECT_EQ(casts(), cast + 3);
    EXPECT_EQ(window->renderCount(), renders);
    EXPECT_EQ(page->screenshotCount(), screenshots) << "a still page was asked for its picture";
    expectColour(lastCast(), 512, 600, 200, 40, 40);

    // The page changes itself: once its frames show the change, the window and every cast after
    // it show it, never the picture from before.
    const auto snapshotShowsBlue = [&] {
        const plat::ui::Rect shown = page->convertRectToView(page->bounds(), nullptr);
        return isColour(window->snapshot(1), int(shown.midX()), int(shown.maxY()) - 20, 40, 40, 200);
    };
    driver.tap(page, plat::ui::Point{512, 400});
    ASSERT_TRUE(plat::testing::waitUntil(snapshotShowsBlue, 30));
    for (int i = 0; i < 3; ++i) {
        tick();
        expectColour(lastCast(), 512, 600, 40, 40, 200);
        EXPECT_TRUE(snapshotShowsBlue()) << "tick " << i;
    }
    EXPECT_TRUE(tickUntil([&] { return windowShows(40, 40, 200); }));
    EXPECT_GT(window->renderCount(), renders);
}

// A page that changes by itself after a quiet spell, with no tap or key: the change reaches the
// window from the page's own frames, and the TV from the next tick.
TEST_F(StreamBrowserWeb, APageChangingByItselfAfterAQuietSpellReachesTheWindowAndTheTV) {
    open(0, pages.baseURL() + "/later.html");
    waitForPage();
    const auto page = screen->webview();
    const auto windowShows = [&](int red, int green, int blue) {
        const plat::ui::Rect shown = page->convertRectToView(page->bounds(), nullptr);
        return isColour(window->snapshot(1), int(shown.midX()), int(shown.midY()), red, green, blue);
    };
    castNext();
    castNext();
    expectColour(lastCast(), 512, 400, 200, 40, 40);
    EXPECT_TRUE(windowShows(200, 40, 40));

    ASSERT_TRUE(plat::testing::waitUntil([&] { return windowShows(40, 160, 90); }, 30)) << "the window missed it";
    castNext();
    expectColour(lastCast(), 512, 400, 40, 160, 90);
}

// The browser killed under a cast page: the screen says so, and the TV gets nothing more from the
// dead page, tick after tick; the toolbar's reload brings the page back in a new browser, and it
// casts again.
TEST_F(StreamBrowserWeb, ABrowserEndedUnderTheCastPageSendsNothingMoreUntilReloadBringsItBack) {
    openAndCastOnce();
    castNext();
    const auto page = std::dynamic_pointer_cast<plat::web::ChromiumWebView>(screen->webview());
    ASSERT_TRUE(page && page->browser());
    const pid_t pid = page->browser()->pid();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !driver.alerts().empty(); }, 30));
    EXPECT_FALSE(page->browser());
    const std::string ended = plat::web::browserEndedLoadError("").localizedDescription;
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"Error", ended, {"OK"}}}));
    EXPECT_EQ(page->signText(), ended);
    const size_t dead = casts();
    tickFiveTimes();
    EXPECT_EQ(casts(), dead);

    ASSERT_TRUE(driver.tapAlertButton("OK"));
    driver.tapBarItem(navigation->toolbar(), screen->refreshBarButtonItem());
    waitForPage();
    ASSERT_TRUE(page->browser());
    EXPECT_NE(page->browser()->pid(), pid);
    castNext();
    expectQuadrants(lastCast());
    EXPECT_TRUE(driver.alerts().empty());
}

// A start page the browser would save (a script served as what it is): the screen says it cannot
// be shown here, and the TV gets no picture of the empty page, tick after tick.
TEST_F(StreamBrowserWeb, AStartPageTheBrowserWouldSaveIsSaidAndCastsNothing) {
    open(0, pages.baseURL() + "/page.php");
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !driver.alerts().empty(); }, 30));
    const std::string notShown = plat::web::notShownLoadError("").localizedDescription;
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"Error", notShown, {"OK"}}}));
    EXPECT_EQ(screen->webview()->signText(), notShown);
    EXPECT_FALSE(screen->webview()->isLoading());
    const size_t before = casts();
    tickFiveTimes();
    EXPECT_EQ(casts(), before);
}

// Back acts at once while the app's browser still starts (its first opening) and on a later
// opening alike: the window draws the screen below in its next frame, well within 0.3 s, and the
// page coming up meanwhile never brings the web screen back.
TEST_F(StreamBrowserWeb, BackActsAtOnceAlsoWhileTheBrowserStarts) {
    root->view()->setBackgroundColor(plat::Color::greenColor());
    const auto windowShowsTheScreenBelow = [&](plat::ui::Point point) {
        return isColour(window->lastRender(), int(point.x), int(point.y), 0, 255, 0);
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            plat::web::ChromiumBrowser::closeShared();
        }
        open(0, pages.baseURL() + "/quadrants.html");
        const auto page = screen->webview();
        EXPECT_TRUE(page->showsLoadingSign()) << round;
        const auto back = screen->logoutItem();
        ASSERT_NE(std::find(screen->navigationItem().leftBarButtonItems().begin(),
                            screen->navigationItem().leftBarButtonItems().end(), back),
                  screen->navigationItem().leftBarButtonItems().end());
        const plat::ui::Rect shown = page->convertRectToView(page->bounds(), nullptr);
        const plat::ui::Point pageCentre{shown.midX(), shown.midY()};
        // Real time less the time a busy machine kept the main thread from a processor.
        const double start = support::runningSecondsOfThisThread();
        const auto since = [&] { return support::runningSecondsOfThisThread() - start; };
        const auto renders = window->renderCount();
        driver.tapNavigationItem(navigation, back);
        EXPECT_LT(since(), 0.3) << round << ": the tap waited";
        clock.advance(1 / plat::ui::Window::kMaxRendersPerSecond);
        EXPECT_GT(window->renderCount(), renders) << round;
        EXPECT_TRUE(windowShowsTheScreenBelow(pageCentre)) << round << ": the page still shows";
        EXPECT_TRUE(windowShowsTheScreenBelow({pageCentre.x, 10})) << round << ": the bar still shows";
        EXPECT_LT(since(), 0.3) << round << ": the screen below came late";
        clock.advance(0.3);
        EXPECT_EQ(root->presentedViewController(), nullptr) << round;
        EXPECT_FALSE(page->window()) << round;
        plat::testing::waitUntil([&] { return !pages.requests().empty(); }, 5);
        clock.advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr) << round;
        screen.reset();
    }
}

// While the page's script keeps it busy, the screen answers its taps at once: the quality toggle
// (which hands the page its new parameters) shows its new icon, the page gets them once its script
// is done, and Back closes the screen.
TEST_F(StreamBrowserWeb, ABusyPageNeverHoldsTheScreensTaps) {
    open(0, pages.baseURL() + "/busy.html");
    waitForPage();
    const auto page = screen->webview();
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("document.title"), "Busy");
    driver.tap(page);
    const bool wasLow = screen->isVideoQualityLow();

    double start = plat::Clock::realNow();
    driver.tapBarItem(navigation->toolbar(), screen->videoQualityBarButtonItem());
    EXPECT_LT(plat::Clock::realNow() - start, 0.3) << "the quality tap waited";
    const bool low = screen->isVideoQualityLow();
    EXPECT_NE(low, wasLow);
    EXPECT_EQ(screen->videoQualityBarButtonItem()->image(), plat::ui::imageNamed(low ? "video_lq" : "video_hq"));
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("document.title"), "Busy") << "the page is still busy";
    EXPECT_EQ(support::pageAnswer(*page, "String(ZK_VIDEO_QUALITY_PREFERENCE)"), low ? "0" : "1");
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("document.title"), "Rested");

    driver.tap(page);
    start = plat::Clock::realNow();
    driver.tapNavigationItem(navigation, screen->logoutItem());
    EXPECT_LT(plat::Clock::realNow() - start, 0.3) << "Back waited";
    clock.advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The address edited as a person does: a click into its middle, the arrows, typing, select-all and
// a new address, Return. The typed page loads and its picture reaches the projector.
TEST_F(StreamBrowserWeb, AnAddressEditedInTheFieldLoadsAndReachesTheReceiver) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);
    const std::string first = pages.baseURL() + "/alerts.html";
    open(0, first);
    ASSERT_TRUE(plat::testing::waitUntil(
        [this] { return screen->webview()->request() && !screen->webview()->isLoading(); }, 30));
    clock.advance(0);
    const auto field = screen->addressField();
    ASSERT_EQ(field->text(), first);

    // Into the middle, where "127.0.0.1" is: the caret goes to the boundary nearest the click.
    const size_t middle = first.find("0.0");
    const plat::ui::Rect text = field->editingRectForBounds(field->bounds());
    driver.tap(field, plat::ui::Point{text.x() + field->xOfOffset(middle) + 1, field->bounds().midY()});
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->selectedRange(), (plat::ui::Range{long(middle), 0}));
    for (auto key : {plat::ui::View::EditKey::right, plat::ui::View::EditKey::right, plat::ui::View::EditKey::left}) {
        driver.pressKey(key);
    }
    driver.type("9");
    EXPECT_EQ(field->text(), first.substr(0, middle + 1) + "9" + first.substr(middle + 1));
    driver.pressKey(plat::ui::View::EditKey::end);
    driver.backspace();
    EXPECT_EQ(field->text().back(), 'm');  // "…alerts.htm"

    const std::string typed = pages.baseURL() + "/quadrants.html";
    driver.pressKey(plat::ui::View::EditKey::selectAll);
    driver.type(typed);
    EXPECT_EQ(field->text(), typed);
    driver.pressReturn();
    EXPECT_FALSE(field->isEditing());
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] {
            const auto request = screen->webview()->request();
            return request && request->absoluteString() == typed && !screen->webview()->isLoading();
        },
        30));
    // The page is the last thing asked for, but for the icon the browser may ask for after it.
    const auto requests = pages.requests();
    const auto page = std::find_if(requests.rbegin(), requests.rend(),
                                   [](const support::RecordedRequest& r) { return r.path != "/favicon.ico"; });
    ASSERT_NE(page, requests.rend());
    EXPECT_EQ(page->path, "/quadrants.html");

    const plat::Image projected = waitForProjectedPicture(host.projector(), [](const plat::Image& picture) {
        return ((picture.pixel(picture.width() / 4, picture.height() / 4) >> 16) & 0xff) > 180;
    });
    ASSERT_FALSE(projected.isEmpty());
    expectQuadrants(projected);
    dongle->stopWifiDisplay();
}

TEST_F(StreamBrowserWeb, ThePageReachesAProjectorThroughTheDongle) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);

    open(0, pages.baseURL() + "/quadrants.html");
    waitForPage();

    constexpr uint32_t kPictureTag = 2;
    ASSERT_TRUE(tickUntil([&] { return host.projector().framesWithTag(kPictureTag).size() >= 2; }));
    const auto last = host.projector().framesWithTag(kPictureTag).back();
    const auto decoded = plat::decodeImage(last.payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 1024);
    expectQuadrants(*decoded);
    dongle->stopWifiDisplay();
}

}  // namespace

TEST_F(StreamBrowserWeb, HostileReceiverNamesStayTextInThePage) {
    const std::string hostName = "a\";alert(1);//\u2028</script>\\";
    auto remote = ZKRemoteHost::create();
    remote->setIpAddress("127.0.0.1");
    remote->setHostName(hostName);
    remote->setParameters(ZKPrototypeDevice::StringDictionary{{"deviceid", "'); alert(2); ('"}});
    std::dynamic_pointer_cast<ZKGenericDevice>(transmitter->connectedDevice())->setRemoteHost(remote);

    open(0, pages.baseURL() + "/alerts.html");
    ASSERT_TRUE(plat::testing::waitUntil(
        [this] { return screen->webview()->request() && !screen->webview()->isLoading(); }, 30));
    clock.advance(0);
    auto& view = *screen->webview();
    EXPECT_EQ(support::pageAnswer(view, "ZK_DONGLE_SSID"), hostName);
    EXPECT_EQ(support::pageAnswer(view, "ZK_DONGLE_MAC"), "'); alert(2); ('");
    EXPECT_EQ(support::pageAnswer(view, "String(ZK_VIDEO_QUALITY_PREFERENCE)"), "1");
    EXPECT_EQ(support::pageAnswer(view, "String(window.dialogs)"), "0");
}

TEST_F(StreamBrowserWeb, APagesCallbackOpensThePlayerAndItsEndIsReportedWithTheBrowsersAgent) {
    support::MockCloud cloud;
    const std::string key = "31415926535897932384626433832795";
    plat::Value settings(Json::objectValue);
    settings["schemaPushHost"] = cloud.host();
    settings["schemaPushKey"] = key;
    home.writeConfig(settings);
    ZKSchemaPushController::resetForTesting();
    ZKSchemaPushController::sharedInstance()->setDeviceHost(transmitter->connectedDevice());

    const std::string page = pages.baseURL() + "/callback.html";
    open(0, page);
    std::shared_ptr<ZKMediaPlayerViewController> player;
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] {
            auto shown = std::dynamic_pointer_cast<plat::ui::NavigationController>(screen->presentedViewController());
            player =
                shown ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(shown->topViewController()) : nullptr;
            return player != nullptr;
        },
        30));
    EXPECT_EQ(player->mediaURL()->absoluteString(), "http://127.0.0.1:8/v.mp4");
    EXPECT_EQ(player->displayFileName(), "Dog videos");
    ASSERT_TRUE(screen->webview()->request());
    EXPECT_EQ(screen->webview()->request()->absoluteString(), page);  // the page stays

    clock.advance(1);  // the presentation ends
    ASSERT_TRUE(transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.totalTime", int64_t(60)));
    clock.advance(0);
    player->dismissModal();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return cloud.requestsTo("/webvideo_rx.php").size() == 1; }));
    const auto record = support::MockCloud::openedRecord(cloud.requestsTo("/webvideo_rx.php")[0], key);
    ASSERT_TRUE(record);
    EXPECT_NE((*record)["user_agent"].asString().find("Mozilla/"), std::string::npos) << plat::writeJson(*record);
    EXPECT_EQ((*record)["web_video"][0]["web_page_url"], page);
    EXPECT_EQ((*record)["web_video"][0]["duration"], "60");
    clock.advance(1);
    transmitter->forgetBlocks();
    ZKSchemaPushController::resetForTesting();
}

// The Web tile's browser (kind 0) and help (kind 1) open a page that goes on by itself as its load
// ends, while the screen changes size under it; then a sheet comes over the page. The page shows
// in the window and reaches the receiver throughout, and no call to the browser times out (the
// fixture checks).
TEST_F(StreamBrowserWeb, APageThatGoesOnByItselfShowsAndCastsThroughResizesAndASheet) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        open(kind, pages.baseURL() + "/hop.html");
        const plat::ui::Rect full = navigation->view()->frame();
        navigation->view()->setFrame({0, 0, full.width(), full.height() - 100});
        const std::string quadrants = pages.baseURL() + "/quadrants.html";
        ASSERT_TRUE(plat::testing::waitUntil(
            [&] {
                const auto request = screen->webview()->request();
                return request && request->absoluteString() == quadrants && !screen->webview()->isLoading();
            },
            30));
        navigation->view()->setFrame(full);
        castNext();
        expectQuadrants(lastCast());
        EXPECT_TRUE(tickUntil([&] { return windowShowsQuadrants(); }));

        auto sheet = plat::ui::ViewController::create();
        sheet->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
        navigation->presentViewController(sheet, false);
        clock.advance(0);
        sheet->dismissViewControllerAnimated(false);
        clock.advance(0);
        castNext();
        expectQuadrants(lastCast());
        EXPECT_TRUE(tickUntil([&] { return windowShowsQuadrants(); }));
        close();
    }
}
