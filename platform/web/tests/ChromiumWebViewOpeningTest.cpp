// The app's first page opens while its browser starts: views are made and loads given without
// waiting for it, and a browser that never comes up fails the load waiting for it.

#include "platform/core/ManualClock.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Layer.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;

constexpr double kOpeningSeconds = 20;  // real time a page may take

// "chromium" on the PATH is a gate in front of the real one: the browser starts (and answers) only
// once the test says so, or ends there without a word.
class GatedBrowser {
public:
    // The script's read blocks on the fifo until a word is written, so the process exists but
    // stays silent. With "open" it execs the real Chromium with the arguments it was given, in the
    // same process; any other word falls through to exit 1.
    explicit GatedBrowser(const std::filesystem::path& folder)
        : m_gate(makeGate(folder)),
          m_browser(folder, "read go < '" + m_gate.string() +
                                "'\n[ \"$go\" = open ] && exec /usr/lib/chromium/chromium \"$@\"\nexit 1") {}
    // Opening a fifo for writing blocks until a reader has it open, so this returns only once the
    // script runs. Call it after a view has set the browser starting, or the test hangs here.
    void open() { std::ofstream(m_gate) << "open\n"; }
    void fail() { std::ofstream(m_gate) << "fail\n"; }

private:
    static std::filesystem::path makeGate(const std::filesystem::path& folder) {
        mkfifo((folder / "gate").c_str(), 0600);
        return folder / "gate";
    }

    // Declared before m_browser because members are built in this order: the script's text needs
    // the path, and the fifo has to exist before the script can read it.
    std::filesystem::path m_gate;
    webtest::BrowserOnPath m_browser;
};

class ChromiumWebViewOpening : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(ChromiumBrowser::timeoutCount(), timeoutsBefore) << "a call to the browser timed out";
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    webtest::PageServer server;
    // Stands after home, whose folder it uses, and before shown, so the gate is in place before
    // the first view is made and outlives that view at the end.
    GatedBrowser gate{home.path()};
    std::shared_ptr<webtest::LoggingWebDelegate> delegate = std::make_shared<webtest::LoggingWebDelegate>();
    // Read before shown is built, so a timeout while the view is being made counts as well.
    long timeoutsBefore = ChromiumBrowser::timeoutCount();
    webtest::ShownChromiumWebView shown;
    std::shared_ptr<ChromiumWebView>& view = shown.view;
};

TEST_F(ChromiumWebViewOpening, LoadsAndStopsGivenWhileTheBrowserStartsAreKept) {
    server.html("/green.html", "<body style='margin:0;background:rgb(40,160,90)'></body>");
    server.stall("/never.html");
    view->setDelegate(delegate);
    view->setShowsLivePicture(true);
    view->loadRequest(URLRequest(server.url("/green.html")));
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
    // Neither "" nor "2", so a callback that never ran can be told from one that ran with an empty
    // answer.
    std::string askedMeanwhile = "unanswered";
    view->evaluateJavaScript("1 + 1", [&](const std::string& answer, const auto&) { askedMeanwhile = answer; });

    // A second view shares the browser still starting; its load is stopped before the page opens.
    auto other = ChromiumWebView::create({0, 0, 320, 240});
    auto stopped = std::make_shared<webtest::LoggingWebDelegate>();
    other->setDelegate(stopped);
    ASSERT_TRUE(other->browser());
    EXPECT_EQ(other->browser(), view->browser());
    other->loadRequest(URLRequest(server.url("/never.html")));
    other->stopLoading();
    EXPECT_FALSE(other->isLoading());
    // The stopped load reports its start and its cancelling (-999) by itself, with the browser
    // still silent.
    EXPECT_EQ(stopped->take(),
              (std::vector<std::string>{"ask " + server.url("/never.html"), "start", "fail NSURLErrorDomain -999"}));
    // Only the question to the delegate has gone out; "start" has to wait for the browser.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"ask " + server.url("/green.html")}));

    // Meanwhile the page area is plain white with a word that it loads, never black.
    EXPECT_TRUE(view->showsLoadingSign());
    const plat::Image waiting = shown.window->snapshot(1);
    EXPECT_TRUE(webtest::nearColour(waiting.pixel(20, 20), plat::premultipliedPixel(255, 255, 255, 255)));
    // Looks along one row for the first pixel that is not white, which can only belong to the
    // word.
    bool signShows = false;
    for (int x = 0; x < waiting.width() && !signShows; ++x) {
        signShows = !webtest::nearColour(waiting.pixel(x, 384), plat::premultipliedPixel(255, 255, 255, 255));
    }
    EXPECT_TRUE(signShows);

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("finish") > 0 && !view->isLoading(); }, kOpeningSeconds));
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"ask " + server.url("/green.html"), "start", "finish"}));
    // The picture can come later than "finish", so the centre pixel is polled until it has the
    // page's colour, rgb(40, 160, 90).
    ASSERT_TRUE(waitUntil(
        [&] {
            auto contents = view->layer()->contents();
            return contents && !contents->isEmpty() &&
                   webtest::nearColour(contents->pixel(contents->width() / 2, contents->height() / 2),
                                       plat::premultipliedPixel(40, 160, 90, 255));
        },
        kOpeningSeconds));
    EXPECT_FALSE(view->showsLoadingSign());
    EXPECT_EQ(askedMeanwhile, "2") << "a script asked while the browser started is answered once it runs";
    // The earlier take() emptied this log, so anything in it now would be a late report from the
    // stopped load.
    EXPECT_TRUE(stopped->events.empty());
    const auto paths = server.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/never.html"), 0);
    other->close();
}

TEST_F(ChromiumWebViewOpening, ABrowserThatNeverComesUpFailsTheLoadOnce) {
    view->setDelegate(delegate);
    view->loadRequest(URLRequest(server.url("/green.html")));
    gate.fail();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("fail NSURLErrorDomain -1") > 0; }, kOpeningSeconds));
    // There is no "start" in the list: the load fails while still waiting, and the failure is
    // reported a single time.
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"ask " + server.url("/green.html"), "fail NSURLErrorDomain -1"}));
    EXPECT_NE(delegate->errors.back().localizedDescription.find("the browser did not start"), std::string::npos)
        << delegate->errors.back().localizedDescription;
    EXPECT_FALSE(view->isLoading());
    // The view held a browser while it was starting; after the failure it holds none.
    EXPECT_FALSE(view->browser());
    EXPECT_TRUE(server.paths().empty());
}

}  // namespace
