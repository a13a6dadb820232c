#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/ReadyPages.h"
#include "platform/web/tests/WebTestSupport.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;
using webtest::LoggingWebDelegate;
using webtest::PageServer;

constexpr double kBrowserSeconds = 20;  // real time a page may take

bool sameColor(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 1) {
            return false;
        }
    }
    return true;
}

// Whether any process still runs with this text in its command line.
bool processMentions(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class ScrollLog : public plat::ui::ScrollViewDelegate {
public:
    std::vector<std::string> events;
    void scrollViewWillBeginDragging(plat::ui::ScrollView&) override { events.push_back("will-begin-dragging"); }
    void scrollViewDidEndDragging(plat::ui::ScrollView&, bool) override { events.push_back("did-end-dragging"); }
};

// Every web test drives a real headless Chromium against pages served on 127.0.0.1 (also named
// localhost, another site to the browser), and fails if the page asks for anything off that address.
class ChromiumWebViewWeb : public ::testing::Test {
protected:
    void SetUp() override {
        timeoutsBefore = ChromiumBrowser::timeoutCount();
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1.0);
        ChromiumWebView::setRequestMonitor([this](const std::string& url) { requested.push_back(url); });
        window = plat::ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        view = WebView::create({0, 0, 1024, 768});
        ASSERT_TRUE(std::dynamic_pointer_cast<ChromiumWebView>(view));
        window->addSubview(view);
        view->setDelegate(delegate);
    }

    void TearDown() override {
        view->close();
        EXPECT_EQ(ChromiumBrowser::timeoutCount(), timeoutsBefore) << "a call to the browser timed out";
        ChromiumBrowser::closeShared();
        ChromiumWebView::setRequestMonitor(nullptr);
        WebView::setDocumentResolver(nullptr);
        for (const auto& url : requested) {
            if (url.rfind("http", 0) == 0) {
                EXPECT_TRUE(url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://localhost:", 0) == 0) << url;
            }
        }
    }

    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition, kBrowserSeconds); }
    bool waitForEvent(const std::string& event, long times = 1) {
        return waitFor([&] { return delegate->count(event) >= times; });
    }
    // Loads a page of the server and waits until every frame has finished.
    void load(const std::string& path) {
        view->loadRequest(URLRequest(server.url(path)));
        ASSERT_TRUE(waitFor([&] { return delegate->count("finish") > 0 && !view->isLoading(); }));
    }
    // The page's answer, once it has come.
    std::string eval(const std::string& script) { return support::pageAnswer(*view, script, kBrowserSeconds); }
    // What the view answers at once.
    std::string reported(const std::string& script) { return view->stringByEvaluatingJavaScriptFromString(script); }
    // The page's layout reaches the scroll view once the page has answered.
    bool waitForContentWidth(double width) {
        return waitFor([&] { return view->scrollView()->contentSize().width == width; });
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    PageServer server;
    std::vector<std::string> requested;
    std::shared_ptr<LoggingWebDelegate> delegate = std::make_shared<LoggingWebDelegate>();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<WebView> view;
    long timeoutsBefore = 0;
};

// The page's answers come on the main queue. The synchronous call answers at once from what the
// page reported (its title as it changes, its user agent, its address); any other script runs in
// the page unanswered.
TEST_F(ChromiumWebViewWeb, EvaluatesScriptsInThePage) {
    server.html("/title.html", "<title>Hello</title><body>text</body>");
    load("/title.html");

    const std::pair<const char*, const char*> cases[] = {
        {"document.title", "Hello"}, {"6*7", "42"}, {"0.5", "0.5"}, {"1 < 2", "true"}, {"({a: 1})", ""},
        {"undefined", ""},           {"null", ""},
    };
    for (const auto& [script, answer] : cases) {
        EXPECT_EQ(eval(script), answer) << script;
    }
    EXPECT_EQ(eval("throw new Error('x')").rfind("<error> Error: x", 0), 0u);

    EXPECT_EQ(reported("document.title"), "Hello");
    EXPECT_NE(reported("navigator.userAgent"), "");
    EXPECT_EQ(reported("navigator.userAgent"), eval("navigator.userAgent"));
    EXPECT_EQ(reported("location.href"), server.url("/title.html"));
    EXPECT_EQ(reported("6*7"), "");
    EXPECT_EQ(reported("document.title = 'Set'"), "");
    EXPECT_TRUE(waitFor([&] { return reported("document.title") == "Set"; }));
}

// A browser's first page comes without the view's bindings and report script. Its renderer,
// kept busy here, takes them only after the load has committed, unless the view waits for them:
// the page's title must still reach the view.
TEST_F(ChromiumWebViewWeb, APageMadeBareReportsItsFirstDocument) {
    server.html("/title.html", "<title>Hello</title><body>text</body>");
    view->close();
    ChromiumBrowser::closeShared();
    ReadyPages::expectLook({});
    auto browser = ChromiumBrowser::shared();
    ASSERT_TRUE(browser);
    ReadyPages::prepare(browser);
    ASSERT_TRUE(waitFor([&] { return ReadyPages::hasReadyPage(browser); }));

    std::string blank;
    browser->ask("Target.getTargets", {}, "", [&](std::optional<plat::Value> targets, const std::string&) {
        for (const auto& target : targets ? (*targets)["targetInfos"] : plat::Value()) {
            if (target["type"].asString() == "page" && target["url"].asString() == "about:blank") {
                blank = target["targetId"].asString();
            }
        }
    });
    ASSERT_TRUE(waitFor([&] { return !blank.empty(); }));
    plat::Value attach(Json::objectValue);
    attach["targetId"] = blank;
    attach["flatten"] = true;
    std::string session;
    browser->ask("Target.attachToTarget", attach, "", [&](std::optional<plat::Value> attached, const std::string&) {
        session = attached ? (*attached)["sessionId"].asString() : "-";
    });
    ASSERT_TRUE(waitFor([&] { return !session.empty(); }));
    browser->send("Runtime.evaluate",
                  ChromiumBrowser::evaluateParams("const end = Date.now() + 1500; while (Date.now() < end) {}"),
                  session);

    view = WebView::create({0, 0, 1024, 768});
    window->addSubview(view);
    view->setDelegate(delegate);
    load("/title.html");
    EXPECT_EQ(reported("document.title"), "Hello");
    EXPECT_EQ(reported("location.href"), server.url("/title.html"));
}

TEST_F(ChromiumWebViewWeb, EachFrameSendsItsOwnLoadEvents) {
    server.html("/outer.html", "<title>Outer</title><iframe src='/inner.html'></iframe>");
    server.html("/inner.html", "<p>inner</p>");
    load("/outer.html");
    ASSERT_TRUE(waitForEvent("finish", 2));

    EXPECT_EQ(delegate->count("start"), 2);
    EXPECT_EQ(delegate->count("finish"), 2);
    EXPECT_EQ(delegate->count("ask " + server.url("/inner.html")), 1);
    EXPECT_FALSE(view->isLoading());
}

// Private-scheme callbacks, written by a script or reached through a redirect, reach the delegate
// with their exact text; the page stays and nothing fails.
TEST_F(ChromiumWebViewWeb, PrivateSchemeNavigationsReachTheDelegateAndLoadNothing) {
    const std::string callback = "zk-kv-callback:%7B%22src%22%3A%22http%3A%2F%2F127.0.0.1%2Fa.mp4%22%7D";
    server.html("/stay.html", "<title>Stay</title>");
    server.redirect("/jump", "lumora://lumora.app/back");
    load("/stay.html");

    eval("location.href = '" + callback + "'");
    EXPECT_TRUE(waitForEvent("ask " + callback));
    eval("location.href = '/jump'");
    EXPECT_TRUE(waitForEvent("ask lumora://lumora.app/back"));
    EXPECT_TRUE(waitFor([&] { return !view->isLoading(); }));

    EXPECT_EQ(eval("document.title"), "Stay");
    EXPECT_TRUE(delegate->errors.empty());
}

// A refused link keeps the page and never reaches the server; an allowed media document is
// taken by the browser's player and reported as a plug-in hand-over.
TEST_F(ChromiumWebViewWeb, MediaLinksAskTheDelegateFirst) {
    server.html("/media.html", "<title>Media</title><a id='v' href='/v.mp4'>video</a>");
    server.html("/v.mp4", "not really a movie", "video/mp4");
    load("/media.html");
    delegate->allow = [](const std::string& url) { return url.find(".mp4") == std::string::npos; };

    eval("document.getElementById('v').click()");
    EXPECT_TRUE(waitForEvent("ask " + server.url("/v.mp4")));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(eval("document.title"), "Media");
    EXPECT_TRUE(delegate->errors.empty());
    auto paths = server.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v.mp4"), 0);

    delegate->allow = [](const std::string&) { return true; };
    eval("document.getElementById('v').click()");
    EXPECT_TRUE(waitForEvent("fail WebKitErrorDomain 204"));
}

// The app's own load goes without waiting on the delegate, which it has answered already; where
// that load is sent on, the delegate is asked for the new address, and a refused one never shows.
// A link to the address the app loaded is asked as any other.
TEST_F(ChromiumWebViewWeb, TheAppsOwnLoadsRedirectsAndLaterLinksAreAsked) {
    server.redirect("/jump", "/b.html");
    server.html("/b.html", "<title>B</title><a id='self' href='/b.html'>again</a>");
    server.redirect("/refused", "/c.html");
    server.html("/c.html", "<title>C</title>");
    load("/jump");
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"ask " + server.url("/jump"), "start",
                                                          "ask " + server.url("/b.html"), "finish"}));
    EXPECT_EQ(eval("document.title"), "B");
    EXPECT_EQ(view->request()->absoluteString(), server.url("/b.html"));

    delegate->allow = [&](const std::string& url) { return url != server.url("/c.html"); };
    view->loadRequest(URLRequest(server.url("/refused")));
    EXPECT_TRUE(waitForEvent("ask " + server.url("/c.html")));
    EXPECT_TRUE(waitFor([&] { return !view->isLoading(); }));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(eval("document.title"), "B");
    EXPECT_TRUE(delegate->errors.empty());

    delegate->allow = [](const std::string&) { return false; };
    delegate->take();
    eval("document.getElementById('self').click()");
    EXPECT_TRUE(waitForEvent("ask " + server.url("/b.html")));
    EXPECT_EQ(eval("document.title"), "B");
}

// A slow page's address is the one loading from its start, while the page before still shows.
TEST_F(ChromiumWebViewWeb, StoppingASlowLoadReportsCancelled) {
    server.html("/first.html", "<title>First</title>");
    load("/first.html");
    server.stall("/slow.html");
    view->loadRequest(URLRequest(server.url("/slow.html")));
    ASSERT_TRUE(waitForEvent("start", 2));
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->loadingURL(), server.url("/slow.html"));
    EXPECT_EQ(view->request()->absoluteString(), server.url("/first.html"));

    view->stopLoading();
    EXPECT_TRUE(waitForEvent("fail NSURLErrorDomain -999"));
    EXPECT_TRUE(waitFor([&] { return !view->isLoading(); }));
}

// A second address given before the first one answered replaces it: the view finishes with the
// second page and stops loading, however close the two come.
TEST_F(ChromiumWebViewWeb, AnAddressGivenWhileTheLastIsOnItsWayReplacesIt) {
    server.html("/first.html", "<title>First</title>");
    server.html("/second.html", "<title>Second</title>");
    load("/first.html");
    for (int spacing : {0, 1, 3, 10}) {  // ms between the two addresses
        delegate->take();
        view->loadRequest(URLRequest(server.url("/first.html")));
        const double start = plat::Clock::realNow();
        waitUntil([&] { return plat::Clock::realNow() - start >= spacing / 1000.0; }, 1);
        view->loadRequest(URLRequest(server.url("/second.html")));
        ASSERT_TRUE(waitFor([&] { return delegate->count("finish") > 0 && !view->isLoading(); })) << spacing;
        EXPECT_EQ(view->request()->absoluteString(), server.url("/second.html")) << spacing;
        EXPECT_EQ(eval("document.title"), "Second") << spacing;
    }
}

// The empty page goes at the end of the turn: a stop given in the same turn (as a closing screen
// gives it) cancels it, and the page stays as it was; otherwise it loads.
TEST_F(ChromiumWebViewWeb, AnEmptyPageStoppedInItsTurnIsNeverLoaded) {
    server.html("/first.html", "<title>First</title>");
    load("/first.html");
    delegate->take();
    view->loadHTMLString("");
    EXPECT_TRUE(view->isLoading());
    view->stopLoading();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"start", "fail NSURLErrorDomain -999"}));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(eval("location.href"), server.url("/first.html"));

    view->loadHTMLString("");
    ASSERT_TRUE(waitForEvent("finish"));
    EXPECT_EQ(eval("location.href"), "about:blank");
    EXPECT_EQ(view->request()->absoluteString(), "about:blank");
}

TEST_F(ChromiumWebViewWeb, PicturesShowThePageAtTheAskedScale) {
    server.html("/blue.html", "<body style='margin:0;background:#336699'></body>");
    load("/blue.html");

    // At once: the newest picture the page gave. None has come yet: one is asked for, and a later
    // call has it.
    EXPECT_TRUE(view->pictureWithScale(0).isEmpty());
    ASSERT_TRUE(waitFor([&] { return !view->pictureWithScale(0).isEmpty(); }));
    plat::Image picture = view->pictureWithScale(0);
    ASSERT_EQ(picture.width(), 1024);
    ASSERT_EQ(picture.height(), 768);
    EXPECT_TRUE(sameColor(picture.pixel(512, 384), plat::premultipliedPixel(51, 102, 153, 255)));

    plat::Image doubled = view->pictureWithScale(2);
    EXPECT_EQ(doubled.width(), 2048);
    EXPECT_EQ(doubled.height(), 1536);
    EXPECT_TRUE(sameColor(doubled.pixel(1024, 768), plat::premultipliedPixel(51, 102, 153, 255)));

    // For casting, without waiting: nothing until the page's picture has come, nothing while the
    // next is on its way (the caller hears when it has come), then the newest.
    auto chromium = std::dynamic_pointer_cast<ChromiumWebView>(view);
    view->scrollView()->setContentOffset({0, 0});  // a change: older pictures no longer stand for the page
    EXPECT_TRUE(view->newestPictureWithScale(1).isEmpty());
    EXPECT_TRUE(chromium->pictureOnItsWay());
    bool arrived = false;
    EXPECT_TRUE(view->newestPictureWithScale(1, [&] { arrived = true; }).isEmpty());
    ASSERT_TRUE(waitFor([&] { return arrived; }));
    EXPECT_FALSE(chromium->pictureOnItsWay());
    plat::Image newest = view->newestPictureWithScale(1);
    ASSERT_EQ(newest.width(), 1024);
    EXPECT_TRUE(sameColor(newest.pixel(512, 384), plat::premultipliedPixel(51, 102, 153, 255)));

    // Without waiting at all: the picture comes on the main queue; a view closed first gives none.
    std::optional<plat::Image> later;
    view->pictureWithScale(2, [&](plat::Image shown) { later = std::move(shown); });
    ASSERT_TRUE(waitFor([&] { return later.has_value(); }));
    ASSERT_EQ(later->width(), 2048);
    EXPECT_TRUE(sameColor(later->pixel(1024, 768), plat::premultipliedPixel(51, 102, 153, 255)));
    later.reset();
    view->pictureWithScale(1, [&](plat::Image shown) { later = std::move(shown); });
    view->close();
    ASSERT_TRUE(waitFor([&] { return later.has_value(); }));
    EXPECT_TRUE(later->isEmpty());
}

// A page that goes on by itself as its load ends is held by the browser until the delegate has
// answered, on this thread: what the delegate does meanwhile (a script, a resize, a picture) never
// waits for the page, and the new size reaches the page once it is let go.
TEST_F(ChromiumWebViewWeb, NothingWaitsOnAPageHeldForTheDelegate) {
    server.html("/hop.html", "<title>Hop</title><script>onload = () => { location.href = '/red.html'; };</script>");
    server.html("/red.html",
                "<title>Red</title><body style='margin:0;background:#cc0000'>"
                "<div style='height:2000px'></div></body>");
    std::string evaluated = "unset";
    bool asked = false;
    double heldFor = -1;
    delegate->allow = [&](const std::string& url) {
        if (url == server.url("/red.html")) {
            const double start = plat::Clock::realNow();
            evaluated = reported("6*7");
            view->evaluateJavaScript("6*7", [&](const std::string&, const auto&) { asked = true; });
            view->setFrame({0, 0, 800, 600});
            view->pictureWithScale(1);
            heldFor = plat::Clock::realNow() - start;
        }
        return true;
    };
    view->loadRequest(URLRequest(server.url("/hop.html")));
    ASSERT_TRUE(waitFor([&] {
        return view->request() && view->request()->absoluteString() == server.url("/red.html") && !view->isLoading();
    }));
    EXPECT_EQ(evaluated, "");
    EXPECT_TRUE(waitFor([&] { return asked; })) << "the script asked meanwhile is answered once the page goes on";
    EXPECT_GE(heldFor, 0);
    EXPECT_LT(heldFor, 1.0);
    EXPECT_TRUE(waitForContentWidth(800));
    EXPECT_EQ(eval("document.title"), "Red");
    EXPECT_EQ(eval("innerWidth"), "800");
}

TEST_F(ChromiumWebViewWeb, ScrollViewIsBoundToThePage) {
    server.html("/tall.html", "<body style='margin:0'><div style='height:3000px'></div></body>");
    load("/tall.html");
    auto scroll = view->scrollView();
    EXPECT_EQ(scroll->contentSize(), (plat::ui::Size{1024, 3000}));  // the layout comes before did-finish

    scroll->setContentOffset({0, 500});
    EXPECT_EQ(eval("window.scrollY"), "500");

    auto log = std::make_shared<ScrollLog>();
    scroll->setDelegate(log);
    driver.drag(scroll, {512, 600}, {512, 400}, false);
    EXPECT_EQ(log->events, (std::vector<std::string>{"will-begin-dragging", "did-end-dragging"}));
    EXPECT_GT(scroll->contentOffset().y, 600);
    EXPECT_EQ(eval("window.scrollY"), std::to_string(int(scroll->contentOffset().y)));
}

TEST_F(ChromiumWebViewWeb, ScalingToFitFollowsThePagesViewport) {
    server.html("/wide.html",
                "<meta name='viewport' content='width=2048'><body style='margin:0'>"
                "<div style='width:2048px;height:400px'></div></body>");
    view->setScalesPageToFit(true);
    load("/wide.html");

    ASSERT_TRUE(waitFor([&] { return view->scrollView()->zoomScale() == 0.5; }));
    EXPECT_DOUBLE_EQ(view->scrollView()->contentSize().width, 1024);

    // Resized in place, the page fits the new width, growing and shrinking alike; the last page
    // metrics stay until the page has taken the new size.
    for (double width : {2048.0, 1024.0, 512.0}) {
        const double before = view->scrollView()->contentSize().width;
        view->setFrame({0, 0, width, 400});
        EXPECT_DOUBLE_EQ(view->scrollView()->contentSize().width, before) << width;
        EXPECT_TRUE(waitForContentWidth(width)) << width;
        EXPECT_DOUBLE_EQ(view->scrollView()->zoomScale(), width / 2048) << width;
    }
}

// A file the browser cannot show is turned into a page first: did-start at once, did-finish
// once the resolved page has loaded, and a failed conversion is one did-fail with its error.
TEST_F(ChromiumWebViewWeb, ResolvedDocumentsLoadLikeAnyPage) {
    server.html("/slides.html", "<title>Slides</title>");
    std::string page = server.url("/slides.html");
    WebView::setDocumentResolver([page](const plat::URL& file, WebView::ResolvedDocument done) {
        bool broken = file.lastPathComponent() == "Broken.docx";
        plat::DispatchQueue::main().after(2.0, [done, broken, page] {
            if (broken) {
                done(std::nullopt, plat::Error{"ZKConverter", 3, "conversion timed out", {}});
            } else {
                done(plat::URL::parse(page), std::nullopt);
            }
        });
    });

    view->loadRequest(URLRequest("file:///docs/Talk.pptx"));
    EXPECT_EQ(delegate->count("start"), 1);
    clock.advance(2);
    ASSERT_TRUE(waitForEvent("finish"));
    EXPECT_EQ(delegate->count("start"), 1);
    EXPECT_EQ(eval("document.title"), "Slides");

    delegate->take();
    view->loadRequest(URLRequest("file:///docs/Broken.docx"));
    clock.advance(2);
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"ask file:///docs/Broken.docx", "start", "fail ZKConverter 3"}));
}

TEST_F(ChromiumWebViewWeb, HistoryAndClosing) {
    server.html("/one.html", "<title>One</title>");
    server.html("/two.html", "<title>Two</title>");
    load("/one.html");
    EXPECT_FALSE(view->canGoBack()) << "the first page has none to go back to";
    view->goBack();
    clock.advance(0);
    EXPECT_EQ(view->request()->absoluteString(), server.url("/one.html"));
    delegate->take();
    load("/two.html");
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());

    delegate->take();
    view->goBack();
    ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/one.html"); }));
    EXPECT_EQ(eval("document.title"), "One");
    // As the page reports its history (before the load's did-finish).
    EXPECT_TRUE(waitFor([&] { return view->canGoForward() && !view->isLoading(); }));
    view->goForward();
    ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/two.html"); }));

    // Every web view is a page of the app's one browser; closing one leaves the browser to the
    // others, and the app's end closes it.
    auto chromium = std::dynamic_pointer_cast<ChromiumWebView>(view);
    auto browser = chromium->browser();
    std::filesystem::path folder = browser->folder();
    // The browser's one-instance socket lives in a folder of the system's temporary folder.
    const std::filesystem::path singleton =
        std::filesystem::read_symlink(folder / "profile" / "SingletonSocket").parent_path();
    EXPECT_TRUE(std::filesystem::exists(singleton));
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    view->close();
    auto next = std::dynamic_pointer_cast<ChromiumWebView>(WebView::create({0, 0, 320, 240}));
    ASSERT_TRUE(next && next->browser());
    EXPECT_EQ(next->browser()->pid(), browser->pid());
    next->setDelegate(delegate);
    delegate->take();
    next->loadRequest(URLRequest(server.url("/one.html")));
    ASSERT_TRUE(waitForEvent("finish"));
    EXPECT_EQ(support::pageAnswer(*next, "document.title"), "One");
    next->close();
    browser.reset();
    ChromiumBrowser::closeShared();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(singleton));
    EXPECT_TRUE(waitFor([&] { return !processMentions(folder.string()); }));
}

// A page of another site comes in as a new document, which gives its history only once it is in:
// Back is known while the page still loads (an image of it never comes).
TEST_F(ChromiumWebViewWeb, BackIsKnownWhileAPageOfAnotherSiteLoads) {
    server.html("/one.html", "<title>One</title>");
    server.html("/slow.html", "<img src='/never.png'>");
    server.stall("/never.png");
    load("/one.html");
    std::string other = server.url("/slow.html");
    other.replace(0, std::string("http://127.0.0.1").size(), "http://localhost");
    view->loadRequest(URLRequest(other));
    EXPECT_TRUE(waitFor([&] { return view->canGoBack(); }));
    EXPECT_TRUE(view->isLoading());
}

}  // namespace

// While a held page keeps the next page's document from coming in, the page refuses what needs its
// document: a stop, a reload, Back and a picture asked then act once the new document is in.
TEST_F(ChromiumWebViewWeb, WhatIsAskedWhileTheNextDocumentWaitsToComeInIsDone) {
    server.html("/held.html", webtest::heldPage("<title>Held</title>"));
    server.html("/next.html", "<body style='background:#c00'>");
    server.html("/other.html", "<body style='background:#00c'>");
    server.html("/slow.html", "<img src='/never.png'>");
    server.stall("/never.png");
    size_t served = 0;
    std::optional<plat::Image> picture;
    struct Case {
        const char* name;
        const char* next;  // the page whose document waits
        std::function<void()> ask;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"stop", "/slow.html", [&] { view->stopLoading(); },
         [&] {
             return eval("location.pathname + ' ' + document.readyState") == "/slow.html complete" &&
                    !view->isLoading();
         }},
        {"reload", "/next.html", [&] { view->reload(); },
         [&] {
             const auto paths = server.paths();
             return std::count(paths.begin() + long(served), paths.end(), "/next.html") == 2;
         }},
        {"back", "/other.html", [&] { view->goBack(); },  // to the reload's page
         [&] { return reported("location.href") == server.url("/next.html"); }},
        {"picture", "/next.html",
         [&] { view->pictureWithScale(0, [&](plat::Image taken) { picture = std::move(taken); }); },
         [&] { return picture && !picture->isEmpty(); }},
    };
    for (const auto& [name, next, ask, done] : cases) {
        ASSERT_TRUE(support::loadPage(*view, URLRequest(server.url("/held.html")))) << name;
        served = server.paths().size();
        ASSERT_TRUE(webtest::loadBehindHeldPage(*view, server, next, kBrowserSeconds)) << name;
        ask();
        EXPECT_TRUE(waitFor(done)) << name;
        ASSERT_TRUE(waitFor([&] { return !view->isLoading(); })) << name;
    }
}
