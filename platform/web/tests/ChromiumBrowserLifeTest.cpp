// The browser is a child the app outlives: killed under a shown page, stopped while the app writes
// to it, or held by a page's dialog, it never ends, blocks or stalls the app, and a page's dialogs
// never hold the page.

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Driver.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/PageDialogs.h"
#include "platform/web/WebErrors.h"
#include "platform/web/tests/WebTestSupport.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/ThreadSwitches.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;
using webtest::renderersOf;

constexpr double kBrowserLifeSeconds = 20;  // real time a page may take

// SIGPIPE as a program that never thought of it has it: a write to a gone reader would end it.
class DefaultSigpipe {
public:
    DefaultSigpipe() { m_old = signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigpipe() { signal(SIGPIPE, m_old); }

private:
    sighandler_t m_old;
};

// Seconds a thread has waited for a processor while runnable: a busy machine's delay, not one of
// the thread's own waits.
double runQueueSeconds(const std::filesystem::path& schedstat) {
    return support::runTimesOf(schedstat).waiting;
}

// Seconds a thread has run or waited for a processor: what is left of a stretch of real time is
// the time it slept, waiting on something.
double runOrRunnableSeconds(const std::filesystem::path& schedstat) {
    const auto times = support::runTimesOf(schedstat);
    return times.onCpu + times.waiting;
}

// The same for the main thread and for the scheduler's thread, which wakes the main thread for its
// timers: on a busy machine a timer is late by both threads' waits.
double mainQueueSeconds() {
    double seconds = runQueueSeconds("/proc/thread-self/schedstat");
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "plat.scheduler") {
            seconds += runQueueSeconds(task.path() / "schedstat");
        }
    }
    return seconds;
}

// Turns the main run loop for `seconds` of real time with a 20-ms timer that runs `tick`. Returns the
// longest gap between two firings, less the time the machine's load kept the timer's threads from a
// processor.
double longestTimerGap(double seconds, const std::function<void()>& tick) {
    const double start = plat::Clock::realNow();
    double last = start;
    double lastQueued = mainQueueSeconds();
    double longest = 0;
    auto timer = plat::Timer::scheduledTimer(0.02, true, [&](plat::Timer&) {
        const double now = plat::Clock::realNow();
        const double queued = mainQueueSeconds();
        longest = std::max(longest, (now - last) - (queued - lastQueued));
        last = now;
        lastQueued = queued;
        tick();
    });
    plat::RunLoop::main().runUntil(start + seconds);
    timer->invalidate();
    return longest;
}

class ChromiumBrowserLifeWeb : public ::testing::Test {
protected:
    void TearDown() override { ChromiumBrowser::closeShared(); }

    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition, kBrowserLifeSeconds); }
    void load(const std::shared_ptr<ChromiumWebView>& view, const std::string& path) {
        delegate->take();
        view->loadRequest(URLRequest(server.url(path)));
        ASSERT_TRUE(waitFor([&] { return delegate->count("finish") > 0 && !view->isLoading(); }));
    }

    // A view in no window, for the tests that time the main thread: the window's drawing (slow
    // under the sanitizers, a tenth of a second for its text on a busy machine) is not what they
    // measure.
    static std::shared_ptr<ChromiumWebView> unshownView() { return ChromiumWebView::create({0, 0, 320, 240}); }
    // A page far taller than its view; the view reports to `delegate`.
    void loadTallPage(const std::shared_ptr<ChromiumWebView>& view) {
        server.html("/tall.html",
                    "<title>Tall</title><body style='margin:0'><div style='height:60000px'></div></body>");
        view->setDelegate(delegate);
        load(view, "/tall.html");
    }

    TestHome home;
    webtest::PageServer server;
    std::shared_ptr<webtest::LoggingWebDelegate> delegate = std::make_shared<webtest::LoggingWebDelegate>();
};

// A question answered takes its time-out with it: once the answers are in, nothing is left to fall
// due and wake the scheduler's thread (a time-out that ran anyway would find nothing to do).
TEST_F(ChromiumBrowserLifeWeb, AnAnsweredQuestionLeavesNothingToFallDue) {
    auto browser = ChromiumBrowser::launch();
    ASSERT_TRUE(browser);
    int answered = 0;
    auto count = [&](std::optional<plat::Value> result, const std::string&) { answered += result ? 1 : 0; };
    browser->ask("Browser.getVersion", plat::Value(), "", count, ChromiumBrowser::kStartTimeout);
    ASSERT_TRUE(waitFor([&] { return answered == 1; }));
    for (int i = 0; i < 3; ++i) {
        browser->ask("Browser.getVersion", plat::Value(), "", count, 1.0);
    }
    ASSERT_TRUE(waitFor([&] { return answered == 4; }));
    const long switches = support::settledSwitchesOfThread("plat.scheduler");
    plat::RunLoop::main().runFor(1.5);  // past the time-outs
    EXPECT_EQ(support::switchesOfThread("plat.scheduler"), switches) << "a time-out fell due";
    EXPECT_EQ(answered, 4);
    browser->close();
}

// Killed under a shown, scrolled, live page: the screen hears it once as a failed load (and says
// so itself: the terminal hears nothing), the dead page gives no more pictures to cast, and the next
// screen (opened before the dead one is closed) starts a browser of its own and loads its page.
TEST_F(ChromiumBrowserLifeWeb, ABrowserKilledUnderAShownPageIsToldOnceAndTheNextViewWorks) {
    plat::testing::ManualClock clock;
    DefaultSigpipe sigpipe;
    server.html("/tall.html", "<title>Tall</title><body style='margin:0'><div style='height:6000px'></div></body>");
    webtest::ShownChromiumWebView shown;
    auto& view = shown.view;
    view->setDelegate(delegate);
    load(view, "/tall.html");
    view->scrollView()->setContentOffset({0, 1500});
    auto browser = view->browser();
    ASSERT_TRUE(browser);
    const pid_t pid = browser->pid();
    view->setShowsLivePicture(true);
    ASSERT_TRUE(waitFor([&] { return !view->newestPictureWithScale(1, nullptr).isEmpty(); }));

    delegate->take();
    const bool debug = plat::setDebugLogEnabled(false);
    std::optional<support::StderrCapture> terminal(std::in_place);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    for (int i = 1; i <= 20; ++i) {  // writes to the gone browser fail quietly
        view->scrollView()->setContentOffset({0, 1500.0 + i * 10});
    }
    ASSERT_TRUE(waitFor([&] { return !delegate->errors.empty(); }));
    EXPECT_FALSE(browser->isRunning());
    EXPECT_EQ(delegate->errors.front().localizedDescription, browserEndedLoadError("").localizedDescription);
    view->scrollView()->setContentOffset({0, 0});
    plat::RunLoop::main().runFor(0.3);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"fail NSURLErrorDomain -1005"});
    EXPECT_FALSE(view->browser());
    EXPECT_TRUE(view->newestPictureWithScale(1, nullptr).isEmpty());
    EXPECT_TRUE(view->pictureWithScale(1).isEmpty());
    EXPECT_EQ(terminal->text(), "");
    terminal.reset();
    plat::setDebugLogEnabled(debug);

    auto next = ChromiumWebView::create({0, 0, 1024, 768});
    shown.window->addSubview(next);
    auto nextDelegate = std::make_shared<webtest::LoggingWebDelegate>();
    next->setDelegate(nextDelegate);
    next->loadRequest(URLRequest(server.url("/tall.html")));
    view->close();  // the dead view's close touches no other browser's pages
    ASSERT_TRUE(waitFor([&] { return nextDelegate->count("finish") > 0 || !nextDelegate->errors.empty(); }));
    EXPECT_TRUE(nextDelegate->errors.empty()) << nextDelegate->errors.front().localizedDescription;
    ASSERT_TRUE(next->browser());
    EXPECT_NE(next->browser()->pid(), pid);
    EXPECT_EQ(support::pageAnswer(*next, "document.title"), "Tall");
    next->close();
}

// Stopped for 3 s while the view keeps scrolling its page: the main queue's timer never waits
// more than 0.1 s (less the time the machine's load kept the thread from a processor), the commands the browser cannot
// take wait in its outbox, and once it goes on it takes them all, in order (the same browser: a 3-s pause is not an
// end).
TEST_F(ChromiumBrowserLifeWeb, AStoppedBrowserNeverHoldsTheMainThread) {
    auto view = unshownView();
    ASSERT_NO_FATAL_FAILURE(loadTallPage(view));
    auto browser = view->browser();
    const pid_t pid = browser->pid();

    ASSERT_EQ(kill(-pid, SIGSTOP), 0);  // the browser and everything it started
    size_t mostUnsent = 0;
    int offset = 0;
    const double longest = longestTimerGap(3.0, [&] {
        for (int i = 0; i < 20; ++i) {
            view->scrollView()->setContentOffset({0, double(++offset % 50000)});
        }
        mostUnsent = std::max(mostUnsent, browser->unsentBytes());
    });
    kill(-pid, SIGCONT);

    EXPECT_LE(longest, 0.1);
    EXPECT_GT(mostUnsent, 0u) << "the browser took every command: nothing waited";
    const std::string wanted = std::to_string(offset % 50000);
    EXPECT_TRUE(waitFor([&] { return support::pageAnswer(*view, "String(scrollY)") == wanted; }));
    EXPECT_EQ(browser->unsentBytes(), 0u);
    EXPECT_TRUE(browser->isRunning());
    EXPECT_EQ(view->browser(), browser);
    EXPECT_TRUE(delegate->errors.empty());
    view->close();
}

// A page whose renderer is busy (a script that loops) or stopped, twice: the screen's calls answer at
// once (the title from what the page reported, a picture from what it sent), a main-queue timer keeps
// firing within 0.1 s throughout, and a script asked meanwhile is answered once the page goes on.
TEST_F(ChromiumBrowserLifeWeb, ABusyOrStoppedPageNeverHoldsTheMainThread) {
    auto view = unshownView();
    const long timeouts = ChromiumBrowser::timeoutCount();
    server.html("/busy.html", "<title>Busy</title><body>busy</body>");
    view->setDelegate(delegate);
    for (const bool stopsRenderer : {false, true, false, true}) {
        SCOPED_TRACE(stopsRenderer ? "the renderer stopped" : "the page's script loops");
        ASSERT_NO_FATAL_FAILURE(load(view, "/busy.html"));
        std::vector<pid_t> renderers;
        if (stopsRenderer) {
            renderers = renderersOf(view->browser()->pid());
            ASSERT_FALSE(renderers.empty());
            for (pid_t renderer : renderers) {
                kill(renderer, SIGSTOP);
            }
        } else {
            EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(
                          "const end = Date.now() + 2500; while (Date.now() < end) {}"),
                      "");
        }
        std::string askedMeanwhile = "unanswered";
        view->evaluateJavaScript("document.title",
                                 [&](const std::string& answer, const auto&) { askedMeanwhile = answer; });
        std::string title;
        std::vector<double> waits;  // per tick
        const double longestGap = longestTimerGap(2.0, [&] {
            const double start = plat::Clock::realNow();
            const double busy = runOrRunnableSeconds("/proc/thread-self/schedstat");
            title = view->stringByEvaluatingJavaScriptFromString("document.title");
            view->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
            view->pictureWithScale(0);
            // The time the calls slept, waiting on something; their own work (a picture decoded
            // under the sanitizers) counts in the timer's gap.
            const double slept =
                plat::Clock::realNow() - start - (runOrRunnableSeconds("/proc/thread-self/schedstat") - busy);
            waits.push_back(slept);
        });
        const std::string heldAnswer = askedMeanwhile;
        for (pid_t renderer : renderers) {
            kill(renderer, SIGCONT);
        }
        EXPECT_EQ(title, "Busy");
        // Calls that wait on the held page wait in every tick. One tick's stall is the machine's (on
        // a loaded machine another thread holding a lock the calls share, or paging, off a processor).
        ASSERT_GE(waits.size(), 2u);
        std::sort(waits.begin(), waits.end(), std::greater<>());
        EXPECT_LT(waits[1], 0.05) << "longest " << waits[0];
        EXPECT_LE(longestGap, 0.1);
        EXPECT_EQ(heldAnswer, "unanswered") << "the page answered: it was not held";
        EXPECT_TRUE(waitFor([&] { return askedMeanwhile == "Busy"; }));
    }
    EXPECT_TRUE(delegate->errors.empty());
    EXPECT_EQ(ChromiumBrowser::timeoutCount(), timeouts);
    view->close();
}

// Stopped for good while the view has commands for it: it is ended once its outbox has waited
// the stall time, the screen hears so once, and the next view starts another browser.
TEST_F(ChromiumBrowserLifeWeb, ABrowserThatStopsForGoodIsEndedWithinTheStallTime) {
    webtest::ShownChromiumWebView shown(320, 240);
    auto& view = shown.view;
    ASSERT_NO_FATAL_FAILURE(loadTallPage(view));
    auto browser = view->browser();
    const pid_t pid = browser->pid();

    delegate->take();
    ASSERT_EQ(kill(-pid, SIGSTOP), 0);
    for (int offset = 1; browser->unsentBytes() == 0 && offset < 100000; ++offset) {
        view->scrollView()->setContentOffset({0, double(offset % 50000)});
    }
    const double stalled = plat::Clock::realNow();
    ASSERT_GT(browser->unsentBytes(), 0u);
    ASSERT_TRUE(waitUntil([&] { return !delegate->errors.empty(); }, ChromiumBrowser::kStallTimeout + 5));
    EXPECT_GE(plat::Clock::realNow() - stalled, ChromiumBrowser::kStallTimeout - 0.5);
    EXPECT_FALSE(browser->isRunning());
    plat::RunLoop::main().runFor(0.2);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"fail NSURLErrorDomain -1005"});

    auto next = ChromiumWebView::create({0, 0, 320, 240});
    shown.window->addSubview(next);
    next->setDelegate(delegate);
    load(next, "/tall.html");
    EXPECT_NE(next->browser()->pid(), pid);
    view->close();
    next->close();
}

// A page's alert shows as the app's alert over the web screen with the page's text, and holds the
// page until OK; then the page goes on (its title set after the alert), a tapped link is followed
// though the page asks before it is left, and no call to the browser timed out meanwhile.
TEST_F(ChromiumBrowserLifeWeb, APagesAlertShowsOverTheScreenAndOkLetsThePageGoOn) {
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    const long timeouts = ChromiumBrowser::timeoutCount();
    server.html("/alert.html",
                "<title>Alert</title><body style='margin:0'>"
                "<a href='/next.html' style='display:block;height:384px'>next</a><script>"
                "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; });"
                "addEventListener('load', () => setTimeout(() => { alert('x'); document.title = 'after'; }, 0));"
                "</script></body>");
    server.html("/next.html", "<title>Next</title>");
    webtest::ShownChromiumWebView shown;
    auto& view = shown.view;
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(server.url("/alert.html")));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"", "x", {"OK"}}}));
    EXPECT_EQ(view->dialogAlert(), driver.alertViews().back());
    plat::RunLoop::main().runFor(0.2);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Alert") << "the page waits";

    ASSERT_TRUE(driver.tapAlertButton("OK"));
    ASSERT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("document.title") == "after"; }));
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(view->dialogAlert());
    driver.tap(view, plat::ui::Point{300, 200});
    ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/next.html"); }));
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
    EXPECT_EQ(ChromiumBrowser::timeoutCount(), timeouts);
}

// The page hears the person's answer: confirm() OK as true and Cancel as false, prompt() the typed
// text (its field holding the page's default first) or null; Return and Escape answer as the
// preferred and the cancel button. Two dialogs in a row show one after the other, the second
// offering to stop the page's dialogs.
TEST_F(ChromiumBrowserLifeWeb, ConfirmAndPromptHearThePersonsAnswer) {
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    server.html("/plain.html", "<title>Plain</title>");
    webtest::ShownChromiumWebView shown;
    auto& view = shown.view;
    view->setDelegate(delegate);
    load(view, "/plain.html");
    struct Case {
        const char* script;
        std::vector<std::string> buttons;
        std::function<bool()> answer;
        const char* heard;
    };
    const auto retype = [&](const std::string& text) {
        const auto field = driver.alertViews().back()->textFieldAtIndex(0);
        EXPECT_EQ(field->text(), "x");
        return driver.typeIntoAlertField(0, "") && driver.backspace() && driver.type(text) &&
               driver.tapAlertButton("OK");
    };
    const std::vector<Case> cases{
        {"confirm('sure?')", {"Cancel", "OK"}, [&] { return driver.tapAlertButton("OK"); }, "true"},
        {"confirm('sure?')", {"Cancel", "OK"}, [&] { return driver.tapAlertButton("Cancel"); }, "false"},
        {"confirm('sure?')", {"Cancel", "OK"}, [&] { return driver.pressReturn(); }, "true"},
        {"confirm('sure?')", {"Cancel", "OK"}, [&] { return driver.pressEscape(); }, "false"},
        {"prompt('sure?', 'x')", {"Cancel", "OK"}, [&] { return retype("Ann \u00e9"); }, "Ann \u00e9"},
        {"prompt('sure?', 'x')", {"Cancel", "OK"}, [&] { return driver.pressEscape(); }, "null"},
    };
    for (const auto& c : cases) {
        clock.advance(PageDialogs::kAgainWithin);  // the person takes a moment
        std::optional<std::string> heard;
        view->evaluateJavaScript(std::string("String(") + c.script + ")",
                                 [&](const std::string& result, const std::optional<plat::Error>&) { heard = result; });
        ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); })) << c.script;
        EXPECT_EQ(driver.alerts().back(), (plat::ui::testing::ShownAlert{"", "sure?", c.buttons})) << c.script;
        ASSERT_TRUE(c.answer()) << c.script;
        ASSERT_TRUE(waitFor([&] { return heard.has_value(); })) << c.script;
        EXPECT_EQ(*heard, c.heard) << c.script;
        EXPECT_TRUE(driver.alerts().empty());
    }

    clock.advance(PageDialogs::kAgainWithin);
    std::optional<std::string> heard;
    view->evaluateJavaScript("alert('one'); alert('two'); 'done'",
                             [&](const std::string& result, const std::optional<plat::Error>&) { heard = result; });
    const std::vector<plat::ui::testing::ShownAlert> shownInTurn{{"", "one", {"OK"}},
                                                                 {"", "two", {"OK", "Stop dialogs"}}};
    for (const auto& alert : shownInTurn) {
        ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); })) << alert.message;
        EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{alert}));
        ASSERT_TRUE(driver.tapAlertButton("OK"));
    }
    ASSERT_TRUE(waitFor([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, "done");
}

// A dialog's alert goes with its page: the app loading another page, the screen closing the view,
// the browser ending under it. Each time the page goes on (or goes), and the alert is taken down.
// While the alert shows, the page's did-finish is told and the main queue's timer keeps firing
// every 20 ms.
TEST_F(ChromiumBrowserLifeWeb, ADialogsAlertGoesWithItsPageAndNeverHoldsTheMainThread) {
    plat::ui::testing::Driver driver;
    server.html("/ask.html",
                "<title>Ask</title><script>addEventListener('load', () => setTimeout(() =>"
                " { document.title = String(confirm('stay?')); }, 0));</script>");
    server.html("/next.html", "<title>Next</title>");
    webtest::ShownChromiumWebView shown;
    auto& view = shown.view;
    view->setDelegate(delegate);
    for (int round = 0; round < 2; ++round) {
        delegate->take();
        view->loadRequest(URLRequest(server.url("/ask.html")));
        ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
        // The page finished: its did-finish waits neither for the answer nor for the layout the
        // dialog holds (given up after the command time).
        EXPECT_TRUE(waitUntil([&] { return delegate->count("finish") > 0 && !view->isLoading(); },
                              ChromiumWebView::kCommandTimeout / 2));
        if (round == 0) {
            EXPECT_LT(longestTimerGap(1.0, [] {}), 0.1);
        }
        load(view, "/next.html");
        EXPECT_TRUE(driver.alerts().empty());
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
    }

    view->loadRequest(URLRequest(server.url("/ask.html")));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    view->close();
    EXPECT_TRUE(driver.alerts().empty());

    auto next = ChromiumWebView::create({0, 0, 1024, 768});
    shown.window->addSubview(next);
    next->setDelegate(delegate);
    next->loadRequest(URLRequest(server.url("/ask.html")));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    ASSERT_EQ(kill(next->browser()->pid(), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !next->browser(); }));
    EXPECT_TRUE(driver.alerts().empty());
    next->close();
}

// A dialog that opens as the page's next document comes in cannot be answered, and held the page
// for minutes: a page that alerts all the time (each alert shown) lets the next page of its site in.
TEST_F(ChromiumBrowserLifeWeb, APageAlertingAsItIsLeftLetsTheNextPageIn) {
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    server.html("/alerts.html", "<title>Alerts</title><script>setInterval(() => alert('again'), 5);</script>");
    server.html("/next.html", "<title>Next</title>");
    webtest::ShownChromiumWebView shown;
    auto& view = shown.view;
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(server.url("/alerts.html")));
    ASSERT_TRUE(waitFor([&] { return !driver.alerts().empty(); }));
    load(view, "/next.html");
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
}

}  // namespace
