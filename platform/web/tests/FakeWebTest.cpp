/*
 * Drives a WebView against pages scripted in a FakeWeb and checks what its delegate hears. Time is
 * a ManualClock: a test registers pages, creates a view and gives it the delegate, asks for a
 * load, then advances the clock so that due work runs, and compares the events logged since the
 * last take(). Office files take a detour through a resolver that answers later on the main queue,
 * driven by the same clock.
 */
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/web/FakeWeb.h"
#include "platform/web/WebErrors.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::web;
using webtest::LoggingWebDelegate;
using Events = std::vector<std::string>;

// Members are built in the order declared and destroyed in reverse, so the web goes before the
// clock and the home directory it was built after.
class FakeWebTest : public ::testing::Test {
protected:
    // The resolver is set on the class, not on one view, so it would outlive the test that set it
    // and answer for the next one.
    void TearDown() override { WebView::setDocumentResolver(nullptr); }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeWeb web;
    std::shared_ptr<LoggingWebDelegate> delegate = std::make_shared<LoggingWebDelegate>();
};

// What a screen sees of a page: its load events on the clock, script answers and the page's own
// "ios-log:" navigation, which is asked about and loads nothing.
TEST_F(FakeWebTest, GivesAScreenLoadEventsScriptAnswersAndScriptedNavigations) {
    const std::string page = "http://127.0.0.1/page.html";
    FakeWebPage scripted;
    scripted.title = "Page";
    // Two frames give two start and two finish events for one load.
    scripted.frames = 2;
    scripted.loadDuration = 1.0;
    scripted.answers = {{"6*7", "42"}};
    scripted.navigations = {{3.0, "ios-log:hello:#iOS#world"}};
    web.addPage(page, scripted);
    auto view = WebView::create({0, 0, 320, 480});
    view->setDelegate(delegate);

    // A refused load leaves the question alone in the log, even after five seconds, which is
    // longer than the page's load takes.
    delegate->allow = [](const std::string&) { return false; };
    view->loadRequest(URLRequest(page));
    clock.advance(5);
    EXPECT_EQ(delegate->take(), Events{"ask " + page});
    EXPECT_TRUE(web.loads().empty());

    delegate->allow = [](const std::string&) { return true; };
    view->loadRequest(URLRequest(page));
    clock.advance(0);
    EXPECT_EQ(delegate->take(), (Events{"ask " + page, "start", "start"}));
    EXPECT_TRUE(view->isLoading());
    clock.advance(1);
    EXPECT_EQ(delegate->take(), (Events{"finish", "finish"}));
    EXPECT_FALSE(view->isLoading());

    // As a Chromium web view: at once only what the page reports, the page's answers on the main
    // queue, and none for a view closed first.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Page");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.href"), page);
    // The page has an answer for this script, yet the synchronous call gives an empty string; the
    // same script asked below with a callback gives 42.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("6*7"), "");
    Events answers;
    // Errors go in the same list as answers, so one comparison checks both outcome and order.
    auto keep = [&](const std::string& answer, const std::optional<plat::Error>& error) {
        answers.push_back(error ? "error " + std::to_string(error->code) : answer);
    };
    view->evaluateJavaScript("6*7", keep);
    view->evaluateJavaScript("unknown()", keep);
    EXPECT_TRUE(answers.empty());
    clock.advance(0);
    EXPECT_EQ(answers, (Events{"42", ""}));
    EXPECT_EQ(web.scripts(), (Events{"document.title", "location.href", "6*7", "6*7", "unknown()"}));

    // Four seconds after the load began and three after it finished, the scripted navigation is
    // due. The delegate allows it, so the unchanged loads and request do not come from a refusal.
    clock.advance(3);
    EXPECT_EQ(delegate->take(), Events{"ask ios-log:hello:#iOS#world"});
    EXPECT_EQ(web.loads(), Events{page});
    EXPECT_EQ(view->request()->absoluteString(), page);

    // The view closes before the main queue runs, so the pending callback is still called, but
    // with an error instead of 42.
    view->evaluateJavaScript("6*7", keep);
    view->close();
    clock.advance(0);
    EXPECT_EQ(answers.back(), "error " + std::to_string(kWKErrorUnknown));
}

TEST_F(FakeWebTest, HistoryStopAndScrollFollowThePage) {
    FakeWebPage tall;
    tall.documentSize = {320, 2000};
    web.addPage("http://127.0.0.1/one", tall);
    FakeWebPage slow;
    // Long enough that the load is still under way when it is stopped after one second.
    slow.loadDuration = 10;
    web.addPage("http://127.0.0.1/slow", slow);
    auto view = WebView::create({0, 0, 320, 480});
    view->setDelegate(delegate);
    view->loadRequest(URLRequest("http://127.0.0.1/one"));
    clock.advance(0);
    EXPECT_EQ(view->scrollView()->contentSize(), (plat::ui::Size{320, 2000}));

    view->loadRequest(URLRequest("http://127.0.0.1/slow"));
    clock.advance(1);
    // Drops the events so far, leaving just what stopLoading() reports, which it does without the
    // clock moving.
    delegate->take();
    view->stopLoading();
    EXPECT_EQ(delegate->take(), Events{"fail NSURLErrorDomain -999"});
    // The stopped page still counts in the history: Back returns to the first page, and Forward
    // then becomes possible.
    EXPECT_TRUE(view->canGoBack());
    view->goBack();
    clock.advance(0);
    EXPECT_EQ(view->request()->absoluteString(), "http://127.0.0.1/one");
    EXPECT_TRUE(view->canGoForward());
}

// An office file goes through the resolver: did-start at once, then the converted page loads
// and finishes with no second did-start; a failed conversion is one did-fail with its error.
TEST_F(FakeWebTest, ResolvesOfficeFilesBeforeLoading) {
    const std::string converted = "http://127.0.0.1/converted.html";
    web.addPage(converted, FakeWebPage());
    WebView::setDocumentResolver([converted](const plat::URL& file, WebView::ResolvedDocument done) {
        bool broken = file.lastPathComponent() == "Broken.docx";
        // The answer comes after the resolver has returned, so the lambda holds copies of what it
        // needs.
        plat::DispatchQueue::main().after(2.0, [done, broken, converted] {
            if (broken) {
                done(std::nullopt, plat::Error{"ZKConverter", 7, "conversion failed", {}});
            } else {
                done(plat::URL::parse(converted), std::nullopt);
            }
        });
    });
    auto view = WebView::create({0, 0, 320, 480});
    view->setDelegate(delegate);

    view->loadRequest(URLRequest("file:///docs/Talk.PPTX"));
    EXPECT_EQ(delegate->take(), (Events{"ask file:///docs/Talk.PPTX", "start"}));
    EXPECT_TRUE(view->isLoading());
    // At 1.9 of the 2 seconds nothing is reported; the last 0.1 brings the converted address, and
    // its page finishes in the same advance.
    clock.advance(1.9);
    EXPECT_TRUE(delegate->take().empty());
    clock.advance(0.1);
    EXPECT_EQ(delegate->take(), Events{"finish"});
    EXPECT_EQ(web.loads(), Events{converted});

    view->loadRequest(URLRequest("file:///docs/Broken.docx"));
    clock.advance(2);
    EXPECT_EQ(delegate->take(), (Events{"ask file:///docs/Broken.docx", "start", "fail ZKConverter 7"}));
    EXPECT_EQ(delegate->errors.back().localizedDescription, "conversion failed");
    EXPECT_FALSE(view->isLoading());
}

}  // namespace
