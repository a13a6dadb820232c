// The live picture of a real headless Chromium: while on, pictures come from the screencast's
// frames, but never from a frame older than the last navigation or scroll; frames are decoded
// off the main thread at the size shown, and only when the view is shown or drawn.

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/ReadyPages.h"
#include "platform/web/tests/WebTestSupport.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;
using webtest::nearColour;

constexpr double kLivePageSeconds = 20;  // real time a page may take

// A page on this background whose corner keeps moving, so the screencast keeps sending frames.
std::string liveColourPage(const std::string& background, int height = 768) {
    return "<style>@keyframes liveTurn{to{transform:rotate(360deg)}}"
           "i{position:fixed;left:0;top:0;width:40px;height:40px;background:#000;animation:liveTurn 1s linear "
           "infinite}</style><body style='margin:0;background:" +
           background + "'><div style='height:" + std::to_string(height) + "px'></div><i></i></body>";
}

const uint32_t kLiveBlue = plat::premultipliedPixel(51, 102, 153, 255);
const uint32_t kLiveRed = plat::premultipliedPixel(204, 0, 0, 255);

class ChromiumWebViewLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view->browser());
        view->setDelegate(delegate);
        server.html("/blue.html", liveColourPage("#336699"));
        server.html("/red.html", liveColourPage("#cc0000"));
    }
    void TearDown() override {
        view->close();
        EXPECT_EQ(ChromiumBrowser::timeoutCount(), timeoutsBefore) << "a call to the browser timed out";
        ChromiumBrowser::closeShared();
    }

    void load(const std::string& path) {
        const long finished = delegate->count("finish");
        view->loadRequest(URLRequest(server.url(path)));
        ASSERT_TRUE(
            waitUntil([&] { return delegate->count("finish") > finished && !view->isLoading(); }, kLivePageSeconds));
    }
    uint32_t centre() { return support::pagePicture(*view, 0, kLivePageSeconds).pixel(512, 384); }
    // The view drawn on its own, one pixel a point: its centre.
    uint32_t drawnCentre() {
        plat::beginImageContextWithOptions(view->bounds().size, false, 1);
        view->drawViewHierarchyInRect(view->bounds(), true);
        return plat::takeImageEndingImageContext().pixel(512, 384);
    }
    // Takes a picture after each new frame until one needs no screenshot; each shows `colour`.
    bool waitForPictureFromFrame(uint32_t colour) {
        bool fromFrame = false;
        waitUntil(
            [&] {
                const long frames = view->liveFrameCount();
                if (!waitUntil([&] { return view->liveFrameCount() > frames; }, kLivePageSeconds)) {
                    return true;
                }
                const long screenshots = view->screenshotCount();
                EXPECT_TRUE(nearColour(centre(), colour));
                fromFrame = view->screenshotCount() == screenshots;
                return fromFrame;
            },
            kLivePageSeconds);
        return fromFrame;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    webtest::PageServer server;
    std::shared_ptr<webtest::LoggingWebDelegate> delegate = std::make_shared<webtest::LoggingWebDelegate>();
    long timeoutsBefore = ChromiumBrowser::timeoutCount();
    webtest::ShownChromiumWebView shown;
    std::shared_ptr<plat::ui::Window>& window = shown.window;
    std::shared_ptr<ChromiumWebView>& view = shown.view;
};

TEST_F(ChromiumWebViewLive, PicturesComeFromFramesButNeverFromBeforeANavigation) {
    view->setShowsLivePicture(true);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [path, colour] : {std::pair{"/blue.html", kLiveBlue}, std::pair{"/red.html", kLiveRed}}) {
            load(path);
            EXPECT_TRUE(nearColour(centre(), colour)) << path << " round " << round;
        }
    }

    // The page animates: once its frames are newer than the last screenshot, pictures need none.
    EXPECT_TRUE(waitForPictureFromFrame(kLiveRed));
}

TEST_F(ChromiumWebViewLive, AScrollShowsInTheNextPicture) {
    // Blue above 1000 px, red below.
    server.html("/split.html", liveColourPage("linear-gradient(#336699 1000px, #cc0000 1000px)", 2000));
    view->setShowsLivePicture(true);
    load("/split.html");
    ASSERT_TRUE(waitForPictureFromFrame(kLiveBlue));

    view->scrollView()->setContentOffset({0, 1200});
    EXPECT_TRUE(nearColour(centre(), kLiveRed));
}

// Frames that nothing shows (the view hidden, or in no window) are taken in undecoded; the first
// draw of the view decodes the newest one and shows it.
TEST_F(ChromiumWebViewLive, FramesNothingShowsAreDecodedOnlyWhenDrawn) {
    view->setHidden(true);
    view->setShowsLivePicture(true);
    load("/blue.html");
    ASSERT_TRUE(waitUntil([&] { return view->liveFrameCount() > 0; }, kLivePageSeconds));
    const long decodes = view->liveFrameDecodeCount();
    const long frames = view->liveFrameCount();
    ASSERT_TRUE(waitUntil([&] { return view->liveFrameCount() >= frames + 4; }, kLivePageSeconds));
    view->removeFromSuperview();
    view->setHidden(false);
    ASSERT_TRUE(waitUntil([&] { return view->liveFrameCount() >= frames + 8; }, kLivePageSeconds));
    EXPECT_EQ(view->liveFrameDecodeCount(), decodes);

    // The first draw shows the newest frame; drawing again with no newer frame decodes nothing.
    EXPECT_TRUE(nearColour(drawnCentre(), kLiveBlue));
    EXPECT_TRUE(nearColour(drawnCentre(), kLiveBlue));
    EXPECT_EQ(view->liveFrameDecodeCount(), decodes + 1);
}

// A view shown at a quarter of its size (320x180 on screen) decodes its 1280x720 frames at 1/4: never
// at twice the size shown or more. (As the page takes its new size, the browser may send a frame of
// it at a smaller scale, 1024x576 once: that one is decoded at 1/2.)
TEST_F(ChromiumWebViewLive, FramesAreDecodedAtTheSizeShown) {
    view->setBounds({0, 0, 1280, 720});
    view->setTransform(plat::Transform::scale(0.25, 0.25));
    view->setShowsLivePicture(true);
    load("/blue.html");
    std::shared_ptr<const plat::Image> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = view->layer()->contents();
            return shown && nearColour(shown->pixel(shown->width() / 2, shown->height() / 2), kLiveBlue);
        },
        kLivePageSeconds));
    EXPECT_GE(shown->width(), 320);
    EXPECT_LT(shown->width(), 640);
    EXPECT_GE(shown->height(), 180);
    EXPECT_LT(shown->height(), 360);
    EXPECT_GT(view->liveFrameDecodeCount(), 0);
    EXPECT_TRUE(nearColour(window->snapshot(1).pixel(512, 384), kLiveBlue));
}

// A main queue that is held up gets only a few frames in line behind it: the browser waits for
// their acknowledgement before it sends more (acknowledged as they arrive, 3 s of frames pile up).
TEST_F(ChromiumWebViewLive, FramesDoNotPileUpBehindABusyMainQueue) {
    view->setShowsLivePicture(true);
    load("/blue.html");
    ASSERT_TRUE(waitUntil([&] { return view->liveFrameCount() > 2; }, kLivePageSeconds));

    // A long handler holds this thread for 3 s; the corner turns on meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long before = view->liveFrameCount();
    long waiting = -1;
    plat::DispatchQueue::main().async([&] { waiting = view->liveFrameCount() - before; });
    ASSERT_TRUE(waitUntil([&] { return waiting >= 0; }, kLivePageSeconds));
    EXPECT_LE(waiting, 5);
}

// A closing view has the next page made in its size with its screencast on: a view like it shows
// its page on that page as it is; one of another size or without a live picture changes it first.
TEST_F(ChromiumWebViewLive, PagesMadeAheadTakeTheLookOfTheViewClosedLast) {
    view->setShowsLivePicture(true);
    load("/blue.html");
    const auto readyPage = [] {
        return waitUntil([] { return ReadyPages::hasReadyPage(ChromiumBrowser::shared()); }, kLivePageSeconds);
    };
    const std::string agent = view->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    ASSERT_NE(agent, "");
    view->close();
    ASSERT_TRUE(readyPage());

    const std::pair<plat::ui::Rect, bool> views[] = {
        {{0, 0, 1024, 768}, true}, {{0, 0, 600, 400}, true}, {{0, 0, 1024, 768}, false}, {{0, 0, 1024, 768}, true}};
    for (const auto& [shownIn, live] : views) {
        const plat::ui::Rect bounds = shownIn;
        const std::string size = std::to_string(int(bounds.width())) + "x" + std::to_string(int(bounds.height()));
        auto next = ChromiumWebView::create(bounds);
        // The browser's pages share its agent: a view knows it before its page is handed over.
        EXPECT_EQ(next->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), agent) << size;
        window->addSubview(next);
        next->setShowsLivePicture(live);
        auto seen = std::make_shared<webtest::LoggingWebDelegate>();
        next->setDelegate(seen);
        next->loadRequest(URLRequest(server.url("/red.html")));
        ASSERT_TRUE(waitUntil([&] { return seen->count("finish") > 0 && !next->isLoading(); }, kLivePageSeconds))
            << size;
        EXPECT_EQ(support::pageAnswer(*next, "innerWidth + 'x' + innerHeight"), size);
        EXPECT_TRUE(nearColour(support::pagePicture(*next, 0).pixel(int(bounds.width()) / 2, int(bounds.height()) / 2),
                               kLiveRed))
            << size;
        if (live) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    return nearColour(window->snapshot(1).pixel(int(bounds.width()) / 2, int(bounds.height()) / 2),
                                      kLiveRed);
                },
                kLivePageSeconds))
                << size << ": the window shows the page";
        } else {
            EXPECT_EQ(next->liveFrameCount(), 0);
        }
        next->close();
        next->removeFromSuperview();
        ASSERT_TRUE(readyPage()) << size;
    }

    // The browser draws no window furniture for the pages' windows (its address bar's popups took a
    // renderer of their own, and most of the time a page takes to make).
    plat::Value everything(Json::objectValue);
    everything["filter"].append(plat::Value(Json::objectValue));
    std::optional<plat::Value> targets;
    bool answered = false;
    ChromiumBrowser::shared()->ask("Target.getTargets", everything, "",
                                   [&](std::optional<plat::Value> result, const std::string&) {
                                       targets = std::move(result);
                                       answered = true;
                                   });
    ASSERT_TRUE(waitUntil([&] { return answered; }, kLivePageSeconds));
    ASSERT_TRUE(targets);
    // Nor a page of its own: the one blank page is the one made ahead (an idle renderer each).
    int blank = 0;
    for (const auto& target : (*targets)["targetInfos"]) {
        EXPECT_TRUE(target["type"].asString() == "page" || target["type"].asString() == "tab")
            << target["type"].asString() << " " << target["url"].asString();
        blank += target["type"].asString() == "page" && target["url"].asString() == "about:blank";
    }
    EXPECT_EQ(blank, 1);
}

// A page made ahead as the only open page closes takes its place in its window; one made while
// another is open gets a window of its own: a live page keeps drawing while another opens beside it.
TEST_F(ChromiumWebViewLive, ALivePageKeepsDrawingWhileAnotherOpensBesideIt) {
    const auto open = [&](const std::string& path) {
        auto next = ChromiumWebView::create({0, 0, 1024, 768});
        window->addSubview(next);
        next->setShowsLivePicture(true);
        auto seen = std::make_shared<webtest::LoggingWebDelegate>();
        next->setDelegate(seen);
        next->loadRequest(URLRequest(server.url(path)));
        EXPECT_TRUE(waitUntil([&] { return seen->count("finish") > 0 && !next->isLoading(); }, kLivePageSeconds));
        return next;
    };
    // Its corner turns: a page still drawn sends frame after frame.
    const auto keepsDrawing = [](ChromiumWebView& page) {
        const long frames = page.liveFrameCount();
        return waitUntil([&] { return page.liveFrameCount() >= frames + 3; }, kLivePageSeconds);
    };
    const auto close = [](const std::shared_ptr<ChromiumWebView>& page) {
        page->close();
        page->removeFromSuperview();
    };
    load("/blue.html");
    close(view);
    auto first = open("/red.html");
    auto second = open("/blue.html");
    EXPECT_TRUE(keepsDrawing(*first)) << "the first page, beside the second";
    EXPECT_TRUE(keepsDrawing(*second));
    close(first);
    auto third = open("/red.html");
    EXPECT_TRUE(keepsDrawing(*second)) << "the second page, beside the third";
    EXPECT_TRUE(keepsDrawing(*third));
    close(second);
    close(third);
}

// A page that holds its renderer as it is left (a long pagehide) keeps the next page's document
// from coming in, and the page refuses a screencast asked meanwhile. Going live then still shows
// the new page once it is in.
TEST_F(ChromiumWebViewLive, GoingLiveWhileTheNextDocumentWaitsToComeInShowsIt) {
    server.html("/held.html", webtest::heldPage(liveColourPage("#336699")));
    load("/held.html");
    ASSERT_TRUE(webtest::loadBehindHeldPage(*view, server, "/red.html", kLivePageSeconds));
    view->setShowsLivePicture(true);
    EXPECT_TRUE(waitUntil([&] { return nearColour(window->snapshot(1).pixel(512, 384), kLiveRed); }, kLivePageSeconds));
}

}  // namespace
