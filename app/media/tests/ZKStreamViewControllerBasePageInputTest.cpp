// The sending web browser used as a person uses it, over a real headless Chromium and pages
// served on 127.0.0.1, through the window's touches and keys: a link tapped in the page loads the
// linked page, which shows in the window and reaches a projector through the dongle; a form typed
// into and sent reaches the server; a link that fails gives one alert.

#include "app/media/tests/StreamBrowserFixture.h"
#include "platform/ui/NavigationBar.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr double kPageSeconds = 30;  // real time a page may take

// A port of 127.0.0.1 that nothing listens on: bound, read and let go.
uint16_t closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A link over the page's top half.
constexpr const char* kStartPage = R"page(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"></head>
<body style="margin:0;background:rgb(255,255,255)">
<a href="/form.html" style="display:block;height:300px;background:rgb(40,40,200)">form</a>
</body></html>)page";

// Green, with a field at the top and a link below it whose server is gone.
std::string formPage(uint16_t gonePort) {
    return R"page(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"></head>
<body style="margin:0;background:rgb(40,200,40)">
<form method="post" action="/sent.html"><input name="q" style="display:block;width:400px;height:40px"></form>
<a href="http://127.0.0.1:)page" +
           std::to_string(gonePort) + R"page(/gone.html" style="display:block;margin-top:60px;height:200px">gone</a>
</body></html>)page";
}

class StreamBrowserPageInputWeb : public StreamBrowserFixture {
protected:
    ~StreamBrowserPageInputWeb() override {
        close();
        if (screen && screen->webview()) {
            screen->webview()->close();
        }
    }
    // Opens the browser on a page of the server and waits for it.
    void openPage(const std::string& path) {
        open(0, pages.baseURL() + path);
        ASSERT_TRUE(showsPage(path));
        clock.advance(0);
    }
    bool showsPage(const std::string& path) {
        return plat::testing::waitUntil(
            [&] {
                const auto request = screen->webview()->request();
                return request && request->absoluteString() == pages.baseURL() + path &&
                       !screen->webview()->isLoading();
            },
            kPageSeconds);
    }
    void tapPage(double x, double y) { driver.tap(screen->webview(), plat::ui::Point{x, y}); }

    const uint16_t gonePort = closedLoopbackPort();
    support::LoopbackHttpService pages{[this](const support::RecordedRequest& request) {
        if (request.path == "/start.html") {
            return support::LoopbackHttpService::text(kStartPage, 200, "text/html");
        }
        if (request.path == "/form.html") {
            return support::LoopbackHttpService::text(formPage(gonePort), 200, "text/html");
        }
        return request.path == "/sent.html" ? support::LoopbackHttpService::text("sent", 200, "text/html") : nullptr;
    }};
};

TEST_F(StreamBrowserPageInputWeb, ALinkTappedInThePageLoadsShowsAndReachesTheReceiver) {
    support::FakeDongleHost host(support::FakeDongleHost::onLoopback());
    const auto dongle = support::selectLoopbackDongle(*registry, host);
    ASSERT_TRUE(dongle);
    openPage("/start.html");

    tapPage(200, 150);
    ASSERT_TRUE(showsPage("/form.html"));
    EXPECT_EQ(screen->addressField()->text(), pages.baseURL() + "/form.html");
    // The window shows the page once the page has drawn it (its frames, or a cast tick's picture).
    const int below = int(plat::ui::NavigationBar::kHeight);
    EXPECT_TRUE(tickUntil([&] { return isColour(window->snapshot(1), 600, below + 200, 40, 200, 40); }));

    // Green at its centre once the page reaches the projector.
    const plat::Image projected = waitForProjectedPicture(host.projector(), [](const plat::Image& picture) {
        return ((picture.pixel(picture.width() / 2, picture.height() / 2) >> 8) & 0xff) > 180;
    });
    ASSERT_FALSE(projected.isEmpty());
    expectColour(projected, 600, 200, 40, 200, 40);
    dongle->stopWifiDisplay();
}

TEST_F(StreamBrowserPageInputWeb, AFormSentReachesTheServerAndAFailingLinkGivesOneAlert) {
    openPage("/form.html");

    tapPage(200, 20);
    ASSERT_TRUE(driver.type("hello wörld"));
    ASSERT_TRUE(driver.pressReturn());
    ASSERT_TRUE(showsPage("/sent.html"));
    const auto sent = pages.requestsTo("/sent.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].form()["q"], "hello wörld");

    screen->webview()->goBack();
    ASSERT_TRUE(showsPage("/form.html"));
    tapPage(200, 200);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !driver.alerts().empty(); }, kPageSeconds));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !screen->webview()->isLoading(); }, kPageSeconds));
    clock.advance(1.0);
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Error");
}

}  // namespace
