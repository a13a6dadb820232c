// A person's fingers and keys on a page of a real headless Chromium, given through the window's
// touch routing and the first responder as the window host gives them: a tap follows a link as
// the user's click, also while the page still loads; points become the page's CSS pixels at its
// scale; a drag the scroll view takes clicks nothing; typed keys edit a field and Return sends
// its form.

#include "platform/core/ManualClock.h"
#include "platform/ui/Driver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebTestSupport.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;

constexpr double kPageSeconds = 20;  // real time a page may take

// Also keeps the navigation type of every question.
class TypedDelegate : public webtest::LoggingWebDelegate {
public:
    std::vector<WebViewNavigationType> types;
    bool webViewShouldStartLoadWithRequestNavigationType(WebView& view, const URLRequest& request,
                                                         WebViewNavigationType type) override {
        types.push_back(type);
        return LoggingWebDelegate::webViewShouldStartLoadWithRequestNavigationType(view, request, type);
    }
};

// Logs the page's mouse events as "type x,y buttons" (client CSS pixels) in window.events.
constexpr const char* kMouseLog = R"(<script>
window.events = [];
for (const type of ['mousedown', 'mouseup', 'click', 'dblclick'])
  addEventListener(type, e => events.push(e.type + ' ' + e.clientX + ',' + e.clientY + ' ' + e.buttons));
</script>)";

class PageInputWeb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view->browser());
        view->setDelegate(delegate);
    }

    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition, kPageSeconds); }
    void load(const std::string& path) {
        view->loadRequest(URLRequest(server.url(path)));
        ASSERT_TRUE(waitFor([&] { return delegate->count("finish") > 0 && !view->isLoading(); }));
    }
    std::string eval(const std::string& script) { return support::pageAnswer(*view, script); }
    // What the page has logged so far, once it has logged `count` events.
    std::string pageEvents(int count) {
        waitFor([&] { return eval("String(events.length)") == std::to_string(count); });
        return eval("events.join('; ')");
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    webtest::PageServer server;
    std::shared_ptr<TypedDelegate> delegate = std::make_shared<TypedDelegate>();
    webtest::ShownChromiumWebView shown;
    std::shared_ptr<ChromiumWebView>& view = shown.view;
};

// The link fills the page's top half; the page's picture never arrives, so it is still loading.
TEST_F(PageInputWeb, ATapFollowsALinkAsTheUsersClickWhileThePageStillLoads) {
    server.html("/links.html",
                "<title>Links</title><body style='margin:0'>"
                "<a href='/next.html' style='display:block;height:384px'>next</a><img src='/never.png'></body>");
    server.stall("/never.png");
    server.html("/next.html", "<title>Next</title>");
    view->loadRequest(URLRequest(server.url("/links.html")));
    ASSERT_TRUE(
        waitFor([&] { return view->request() && view->request()->absoluteString() == server.url("/links.html"); }));
    ASSERT_TRUE(waitFor([&] { return eval("document.title") == "Links"; }));
    ASSERT_TRUE(view->isLoading());

    driver.tap(view, plat::ui::Point{300, 200});
    ASSERT_TRUE(waitFor([&] { return view->request()->absoluteString() == server.url("/next.html"); }));
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(eval("document.title"), "Next");
    EXPECT_EQ(delegate->count("ask " + server.url("/next.html")), 1);
    EXPECT_EQ(delegate->types.back(), WebViewNavigationType::LinkClicked);
}

// A page twice the view's width fits it at half scale: a point of the view is two CSS pixels.
TEST_F(PageInputWeb, TouchesReachThePageInItsCssPixels) {
    server.html("/wide.html", std::string("<meta name='viewport' content='width=2048'><body style='margin:0'>"
                                          "<div style='width:2048px;height:1400px'></div>") +
                                  kMouseLog + "</body>");
    view->setScalesPageToFit(true);
    load("/wide.html");
    ASSERT_DOUBLE_EQ(view->scrollView()->zoomScale(), 0.5);

    driver.doubleTap(view, plat::ui::Point{400, 300});
    EXPECT_EQ(pageEvents(7),
              "mousedown 800,600 1; mouseup 800,600 0; click 800,600 0; "
              "mousedown 800,600 1; mouseup 800,600 0; click 800,600 0; dblclick 800,600 0");

    // A drag the scroll view takes gives the page nothing but the pointer: the tap after it is
    // the next thing the page logs.
    eval("events = []");
    driver.drag(view, {400, 300}, {400, 200}, false);
    driver.tap(view, plat::ui::Point{100, 50});
    EXPECT_EQ(pageEvents(3), "mousedown 200,100 1; mouseup 200,100 0; click 200,100 0");

    // One nothing takes drags the page: down where it began, up where it ended.
    eval("events = []");
    view->scrollView()->panGestureRecognizer()->setEnabled(false);
    driver.drag(view, {400, 300}, {450, 200}, false);
    EXPECT_EQ(pageEvents(3).substr(0, 39), "mousedown 800,600 1; mouseup 900,400 0;");
}

// The page scrolls and grows by itself (its keys, a tap that adds to it): the scroll view follows,
// so a drag goes on from where the page stands and reaches what was added.
TEST_F(PageInputWeb, TheScrollViewFollowsThePageScrollingAndGrowingByItself) {
    server.html("/grows.html",
                "<body style='margin:0'><div id='d' style='height:3000px'></div>"
                "<script>addEventListener('click', () => { d.style.height = '6000px'; });</script></body>");
    load("/grows.html");
    auto scroll = view->scrollView();
    ASSERT_EQ(scroll->contentSize().height, 3000);

    driver.tap(view, plat::ui::Point{512, 384});
    EXPECT_TRUE(waitFor([&] { return scroll->contentSize().height == 6000; })) << scroll->contentSize().height;

    ASSERT_TRUE(driver.type(" "));
    EXPECT_TRUE(waitFor([&] {
        const double y = scroll->contentOffset().y;
        return y > 0 && eval("scrollY") == std::to_string(int(y));
    })) << scroll->contentOffset().y;

    // Each key as soon as the scroll view shows where the one before took the page: none is lost.
    using Key = plat::ui::View::EditKey;
    const double end = 6000 - 768;
    for (const auto& press : {std::pair{Key::end, end}, {Key::home, 0.0}, {Key::end, end}}) {
        driver.pressKey(press.first);
        EXPECT_TRUE(waitFor([&] { return scroll->contentOffset().y == press.second; })) << scroll->contentOffset().y;
    }

    driver.drag(view, {512, 300}, {512, 500}, false);
    const double y = scroll->contentOffset().y;
    EXPECT_LT(y, end);
    EXPECT_GT(y, end - 250);
    EXPECT_TRUE(waitFor([&] { return eval("scrollY") == std::to_string(int(scroll->contentOffset().y)); }))
        << eval("scrollY") << " " << scroll->contentOffset().y;
}

TEST_F(PageInputWeb, KeysTypedIntoAFieldEditItAndReturnSendsItsForm) {
    server.html("/form.html",
                "<meta charset='utf-8'><body style='margin:0'><form action='/sent.html'>"
                "<input name='q' style='position:fixed;left:0;top:0;width:400px;height:40px'></form></body>");
    server.html("/sent.html", "<title>Sent</title>");
    load("/form.html");

    driver.tap(view, plat::ui::Point{200, 20});
    EXPECT_TRUE(view->isFirstResponder());
    ASSERT_TRUE(driver.type("hello"));
    driver.pressKey(plat::ui::View::EditKey::left);
    driver.pressKey(plat::ui::View::EditKey::left);
    driver.backspace();
    driver.pressKey(plat::ui::View::EditKey::home);
    driver.pressKey(plat::ui::View::EditKey::deleteForward);
    ASSERT_TRUE(waitFor([&] { return eval("document.forms[0].q.value") == "elo"; }))
        << eval("document.forms[0].q.value");

    driver.pressKey(plat::ui::View::EditKey::selectAll);
    driver.type("café au lait");
    driver.pressReturn();
    EXPECT_TRUE(waitFor([&] {
        return view->request()->absoluteString() == server.url("/sent.html?q=caf%C3%A9+au+lait");
    })) << view->request()->absoluteString();
    EXPECT_EQ(delegate->types.back(), WebViewNavigationType::FormSubmitted);
}

}  // namespace
