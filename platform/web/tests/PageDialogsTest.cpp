// A page's dialogs never trap the person: the app's moves take a dialog down while it shows, a page
// that asks again at once offers to stop its dialogs, and a move that brings no new document
// leaves the page its dialogs.

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/PageDialogs.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;

constexpr double kDialogPageSeconds = 20;  // real time a page may take
constexpr const char* kStopDialogs = "Stop dialogs";

// Alerts every 5 ms once alertAlways() is called; its title counts the alerts answered. Told once
// the page is loaded: an alert before the load event holds the load (no load event runs while a
// dialog shows), which is not what the moves test.
constexpr const char* kAlertLoopOnCall =
    "<title>0</title><script>let n = 0; function alertAlways() {"
    " setInterval(() => { alert('again'); document.title = String(++n); }, 5); }</script>";
// The same page starting at once.
const std::string kAlertLoop = std::string(kAlertLoopOnCall) + "<script>alertAlways();</script>";

// Whether Back can act when the delegate hears a load finished (the screens set their Back then).
class BackAtFinish : public webtest::LoggingWebDelegate {
public:
    std::vector<bool> canGoBack;
    void webViewDidFinishLoad(WebView& view) override {
        LoggingWebDelegate::webViewDidFinishLoad(view);
        canGoBack.push_back(view.canGoBack());
    }
};

class PageDialogsWeb : public ::testing::Test {
protected:
    void TearDown() override { ChromiumBrowser::closeShared(); }

    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition, kDialogPageSeconds); }
    std::string title() { return view->stringByEvaluatingJavaScriptFromString("document.title"); }
    void load(const std::string& path) {
        delegate->take();
        view->loadRequest(URLRequest(server.url(path)));
        ASSERT_TRUE(waitFor([&] { return delegate->count("finish") > 0 && !view->isLoading(); })) << path;
        delegate->take();
    }
    // The page asks confirm(): the person sees it and taps OK, and the page hears true.
    void confirmIsSeen(const std::string& move) {
        clock.advance(PageDialogs::kAgainWithin);  // not at once after the last dialog
        auto heard = std::make_shared<std::optional<std::string>>();
        view->evaluateJavaScript("String(confirm('sure?'))",
                                 [heard](const std::string& answer, const auto&) { *heard = answer; });
        ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); })) << move;
        EXPECT_EQ(driver.alerts().back(), (plat::ui::testing::ShownAlert{"", "sure?", {"Cancel", "OK"}})) << move;
        ASSERT_TRUE(driver.tapAlertButton("OK")) << move;
        ASSERT_TRUE(waitFor([&] { return heard->has_value(); })) << move;
        EXPECT_EQ(**heard, "true") << move;
    }

    plat::testing::ManualClock clock;  // every dialog comes "at once" after the last
    plat::ui::testing::Driver driver;
    TestHome home;
    webtest::PageServer server;
    std::shared_ptr<BackAtFinish> delegate = std::make_shared<BackAtFinish>();
    webtest::ShownChromiumWebView shown;
    std::shared_ptr<ChromiumWebView>& view = shown.view;
};

// A page that alerts every 5 ms holds an alert on screen all the time; Back, reload and a new
// address each act at once: the alert is taken down and the move is made. Back can act from the
// moment the page is told finished.
TEST_F(PageDialogsWeb, BackReloadAndANewAddressLeaveAPageThatAlertsAllTheTime) {
    server.html("/first.html", "<title>First</title>");
    server.html("/alerts.html", kAlertLoopOnCall);
    server.html("/next.html", "<title>Next</title>");
    view->setDelegate(delegate);
    struct Move {
        const char* name;
        std::function<void()> make;
        std::function<bool()> acted;  // the page left, or asked again
    };
    const auto servedAlerts = [&] {
        const auto paths = server.paths();
        return std::count(paths.begin(), paths.end(), "/alerts.html");
    };
    long served = 0;
    const std::vector<Move> moves{
        {"back", [&] { view->goBack(); },
         [&] { return view->request()->absoluteString() == server.url("/first.html"); }},
        {"reload", [&] { view->reload(); }, [&] { return servedAlerts() > served; }},
        {"new address", [&] { view->loadRequest(URLRequest(server.url("/next.html"))); },
         [&] { return view->request()->absoluteString() == server.url("/next.html"); }},
    };
    for (const auto& move : moves) {
        ASSERT_NO_FATAL_FAILURE(load("/first.html")) << move.name;
        delegate->canGoBack.clear();
        ASSERT_NO_FATAL_FAILURE(load("/alerts.html")) << move.name;
        EXPECT_TRUE(delegate->canGoBack.back()) << move.name;  // told with the page's history
        view->evaluateJavaScript("alertAlways()", [](const std::string&, const auto&) {});
        ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); })) << move.name;
        served = servedAlerts();
        const double start = plat::Clock::realNow();
        move.make();
        ASSERT_TRUE(waitFor(move.acted)) << move.name;
        EXPECT_LT(plat::Clock::realNow() - start, 1.0) << move.name;
        ASSERT_TRUE(waitFor([&] { return !view->isLoading(); })) << move.name;
        EXPECT_TRUE(driver.alerts().empty()) << move.name;
    }
}

// The second alert of a page that alerts at once offers to stop its dialogs; taken, the page goes
// on with its alerts answered unseen until it is left, and its next page's dialogs show.
TEST_F(PageDialogsWeb, StoppingAPagesDialogsLastsUntilThePageIsLeft) {
    server.html("/alerts.html", kAlertLoop);
    server.html("/ask.html", "<title>Ask</title>");
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(server.url("/alerts.html")));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"", "again", {"OK"}}}));
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"", "again", {"OK", kStopDialogs}}}));

    ASSERT_TRUE(driver.tapAlertButton(kStopDialogs));
    ASSERT_TRUE(waitFor([&] { return std::stoi(title()) > 20; })) << "the page goes on";
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(view->dialogAlert());

    load("/ask.html");
    confirmIsSeen("the next page");
}

// Moves that bring no new document: the page keeps its dialogs, and its confirm() asks the person.
TEST_F(PageDialogsWeb, AMoveWithoutANewDocumentLeavesThePageItsDialogs) {
    server.html("/page.html", "<title>Page</title>");
    server.html("/other.html", "<title>Other</title>");
    server.stall("/never.html");
    server.redirect("/away.html", server.url("/refused.html"));
    server.html("/file.bin", "bytes", "application/octet-stream");
    delegate->allow = [&](const std::string& url) { return url != server.url("/refused.html"); };
    view->setDelegate(delegate);
    struct Move {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Move> moves{
        {"a pushState undone by Back",
         [&] {
             view->stringByEvaluatingJavaScriptFromString("history.pushState({}, '', '/routed')");
             ASSERT_TRUE(waitFor([&] { return view->canGoBack(); }));
             view->goBack();
             ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/page.html"); }));
         }},
        {"Back to the page the browser kept",
         [&] {
             load("/other.html");
             view->goBack();
             ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/page.html"); }));
         }},
        {"a load stopped before its answer",
         [&] {
             view->loadRequest(URLRequest(server.url("/never.html")));
             ASSERT_TRUE(waitFor([&] { return delegate->count("start") > 0; }));
             view->stopLoading();
         }},
        {"a redirect the delegate refuses",
         [&] {
             view->loadRequest(URLRequest(server.url("/away.html")));
             ASSERT_TRUE(waitFor([&] { return delegate->count("ask " + server.url("/refused.html")) > 0; }));
         }},
        {"a load the browser makes a download",
         [&] {
             view->loadRequest(URLRequest(server.url("/file.bin")));
             ASSERT_TRUE(waitFor([&] { return delegate->count("start") > 0; }));
         }},
    };
    for (const auto& move : moves) {
        load("/page.html");
        move.make();
        ASSERT_TRUE(waitFor([&] { return !view->isLoading(); })) << move.name;
        EXPECT_EQ(view->request()->absoluteString(), server.url("/page.html")) << move.name;
        confirmIsSeen(move.name);
    }
}

}  // namespace
