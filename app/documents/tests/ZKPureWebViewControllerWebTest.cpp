// The plain web screen over a real headless Chromium, on help pages served on 127.0.0.1: the page
// shows in the window, one that goes on by itself as its load ends too, through a resize while it
// loads and a sheet over it, and no call to the browser times out. A second screen uses the same
// browser.

#include "app/documents/ZKPureWebViewController.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kGreenPage = R"page(<!DOCTYPE html>
<html><head><title>Help</title><style>html, body { margin: 0; height: 100%; background: rgb(40,160,90); }</style>
</head><body></body></html>)page";

// Goes on to the green page by itself as its load ends.
constexpr const char* kHopPage = R"page(<!DOCTYPE html>
<html><head><title>Hop</title></head><body>hop<script>
window.addEventListener('load', function () { location.replace('/green.html'); });
</script></body></html>)page";

class PureWebScreenWeb : public ::testing::Test {
protected:
    PureWebScreenWeb() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        ZKPureWebViewController::registerStoryboard();
        window->makeKeyAndVisible();
    }
    ~PureWebScreenWeb() override {
        window->setRootViewController(nullptr);
        clock.advance(1);
        EXPECT_EQ(plat::web::ChromiumBrowser::timeoutCount(), timeoutsBefore) << "a call to the browser timed out";
        plat::web::ChromiumBrowser::closeShared();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    // Shows the help screen (kind 4) on the page as the app does, in a navigation controller.
    std::shared_ptr<ZKPureWebViewController> show(const std::string& path) {
        auto screen = std::dynamic_pointer_cast<ZKPureWebViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKWebPageScreen::kStoryboardName)
                ->instantiateInitialViewController());
        EXPECT_TRUE(screen);
        screen->setUrl(plat::URL::parse(pages.baseURL() + path));
        screen->setWebViewType(4);
        navigation = plat::ui::create<ZKBaseNavigationController>();
        navigation->setViewControllers({screen});
        window->setRootViewController(navigation);
        clock.advance(0);
        return screen;
    }
    bool waitForPage(const std::shared_ptr<ZKPureWebViewController>& screen, const std::string& path) {
        return plat::testing::waitUntil(
            [&] {
                clock.advance(0);
                const auto request = screen->webview()->request();
                return request && request->absoluteString() == pages.baseURL() + path &&
                       !screen->webview()->isLoading();
            },
            30);
    }
    // Whether the window shows the green page across the web view.
    bool windowShowsGreen(const std::shared_ptr<ZKPureWebViewController>& screen) {
        return plat::testing::waitUntil(
            [&] {
                clock.advance(0);
                const auto web = screen->webview();
                const plat::ui::Rect page = web->convertRectToView(web->bounds(), nullptr);
                const plat::Image shown = window->snapshot(1);
                for (const double x : {0.1, 0.5, 0.9}) {
                    for (const double y : {0.1, 0.5, 0.9}) {
                        const uint32_t pixel =
                            shown.pixel(int(page.x() + x * page.width()), int(page.y() + y * page.height()));
                        if (std::abs(int((pixel >> 16) & 0xff) - 40) > 8 ||
                            std::abs(int((pixel >> 8) & 0xff) - 160) > 8 || std::abs(int(pixel & 0xff) - 90) > 8) {
                            return false;
                        }
                    }
                }
                return true;
            },
            30);
    }

    TestHome home;
    plat::testing::ManualClock clock;
    long timeoutsBefore = plat::web::ChromiumBrowser::timeoutCount();
    support::LoopbackHttpService pages{[](const support::RecordedRequest& request) {
        if (request.path == "/hop.html") {
            return support::LoopbackHttpService::text(kHopPage, 200, "text/html");
        }
        return request.path == "/green.html" ? support::LoopbackHttpService::text(kGreenPage, 200, "text/html")
                                             : nullptr;
    }};
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation;
};

TEST_F(PureWebScreenWeb, HelpShowsItsPageThroughAHopAResizeAndASheet) {
    auto screen = show("/hop.html");
    navigation->view()->setFrame({0, 0, 1024, 600});  // while the first page loads
    ASSERT_TRUE(waitForPage(screen, "/green.html"));
    EXPECT_EQ(screen->webview()->stringByEvaluatingJavaScriptFromString("document.title"), "Help");
    EXPECT_TRUE(windowShowsGreen(screen));

    navigation->view()->setFrame({0, 0, 1024, 768});
    auto sheet = plat::ui::ViewController::create();
    sheet->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
    navigation->presentViewController(sheet, false);
    clock.advance(1);
    sheet->dismissViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_TRUE(windowShowsGreen(screen));

    // The next help screen opens a page of the same browser.
    const auto browser = std::dynamic_pointer_cast<plat::web::ChromiumWebView>(screen->webview())->browser();
    ASSERT_TRUE(browser);
    auto next = show("/green.html");
    ASSERT_TRUE(waitForPage(next, "/green.html"));
    EXPECT_EQ(std::dynamic_pointer_cast<plat::web::ChromiumWebView>(next->webview())->browser(), browser);
    EXPECT_TRUE(windowShowsGreen(next));
}

}  // namespace
