// What a page's navigations do in the sending web browser, on the scripted web with the scripted
// transmitter: private-scheme commands, media records, links to media and the local server's
// callback, each either loaded or turned into the media player.

#include "app/documents/JsHTTPConnection.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/tests/StreamBrowserFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/web/FakeWeb.h"

namespace {

// Hands URLs straight to the browser screen's load decision, or posts the local server's
// notification, then checks the answer and what the screen presents. The scripted page supplies
// the title and address that the player shows when a media record carries none. The manual clock
// separates what appears at once from what comes after a delay, so the order and size of its steps
// are part of each check.
constexpr const char* kBridgePage = "http://127.0.0.1:8080/videos/";

// Escapes the whole record so that it survives as one URL: {"src" becomes %7B%22src%22.
std::string callback(const std::string& json) {
    return "zk-kv-callback:" + plat::URL::percentEscape(json, plat::URL::kUnreservedCharacters);
}

class StreamBridgeTest : public StreamBrowserFixture {
protected:
    StreamBridgeTest() { web.addPage(kBridgePage, {.title = "Cat videos", .documentSize = {1024, 768}}); }
    // Runs before the scripted web and the fixture are destroyed, so the screens close while both
    // still exist.
    ~StreamBridgeTest() override {
        settleAndClose();
        transmitter->forgetBlocks();  // the player's playback never ended
    }
    // Lets presentations finish, then dismisses whatever is up.
    void settleAndClose() {
        clock.advance(1);
        // After a command that leaves the browser nothing is presented any more, and there is
        // nothing to close.
        if (root->presentedViewController()) {
            close();
            clock.advance(1);
        }
    }

    // Returns the screen's answer to the web view: true lets the page load, false means the
    // navigation stops here, whether or not it had an effect.
    bool navigate(const std::string& url) {
        return screen->webViewShouldStartLoadWithRequestNavigationType(*screen->webview(), plat::web::URLRequest(url),
                                                                       plat::web::WebViewNavigationType::Other);
    }
    // The player is presented inside a navigation controller. The result is null when nothing is
    // presented or when something else is.
    std::shared_ptr<ZKMediaPlayerViewController> player() const {
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(screen->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(navigation->topViewController())
                          : nullptr;
    }

    plat::web::FakeWeb web;
};

TEST_F(StreamBridgeTest, NavigationsTable) {
    enum class Effect { Nothing, Player, Left, LoadingHud };
    struct Case {
        std::string url;
        bool loaded;
        Effect effect;
        std::string mediaURL = "";
    };
    // Only the last two rows load. File extensions match in either case, yet a link to a.M3U8
    // loads as a page while a.MP4 opens the player. A record needs a src, and a file: address is
    // refused where rtsp: is accepted. The lumora commands need both the host lumora.app and a
    // known path. The sequence %zz is no valid escape, so that callback yields no record.
    const std::vector<Case> cases = {
        {"ios-log:x:#iOS#hi", false, Effect::Nothing},
        {callback(R"({"src":"http://127.0.0.1:8/v.mp4"})"), false, Effect::Player, "http://127.0.0.1:8/v.mp4"},
        {callback(R"({"title":"no src"})"), false, Effect::Nothing},
        {"zk-kv-callback:%zz", false, Effect::Nothing},
        {callback(R"({"src":"file:///etc/hostname"})"), false, Effect::Nothing},
        {callback(R"({"src":"rtsp://127.0.0.1/live"})"), false, Effect::Player, "rtsp://127.0.0.1/live"},
        {"lumora://lumora.app/back", false, Effect::Left},
        {"lumora://lumora.app/OnBeginGetVideoUrl", false, Effect::LoadingHud},
        {"lumora://other/back", false, Effect::Nothing},
        {"lumora://lumora.app", false, Effect::Nothing},
        {"http://h/a.MP4", false, Effect::Player, "http://h/a.MP4"},
        {"http://h/a.M3U8", true, Effect::Nothing},
        {"http://h/page.html", true, Effect::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each row gets a freshly opened browser, so a HUD or player from the row before cannot
        // satisfy its checks.
        open(0, kBridgePage);
        EXPECT_EQ(navigate(c.url), c.loaded);
        // Runs the work that is due without delay; on this screen the player must already be up.
        clock.advance(0);
        const auto shown = player();
        EXPECT_EQ(shown != nullptr, c.effect == Effect::Player);
        EXPECT_EQ(plat::ui::ProgressHUD::HUDForView(screen->view()) != nullptr, c.effect == Effect::LoadingHud);
        // Gives a dismissal time to finish before asking whether the browser itself is still
        // presented.
        clock.advance(1);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.effect == Effect::Left);
        if (shown) {
            EXPECT_EQ(shown->mediaURL()->absoluteString(), c.mediaURL);
            // These records and links carry no title or page, so both values come from the open
            // page.
            EXPECT_EQ(shown->displayFileName(), "Cat videos");
            EXPECT_EQ(shown->webVideoURL()->absoluteString(), kBridgePage);
            EXPECT_EQ(shown->thumbnail(), "");
            EXPECT_EQ(shown->radioStationID(), "");
            EXPECT_EQ(shown->httpUserAgentString(), screen->userAgent());
            // The player's own style is full screen, while the navigation controller around it is
            // a form sheet.
            EXPECT_EQ(shown->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FullScreen);
            EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle(),
                      plat::ui::ModalPresentationStyle::FormSheet);
            EXPECT_FALSE(screen->hasCastingTimer());  // casting pauses while the player is up
        }
        if (c.effect == Effect::LoadingHud) {
            // With the second already passed this makes 4.9 s, and the next step makes 5.0 s, when
            // the HUD must be gone.
            clock.advance(3.9);
            EXPECT_NE(plat::ui::ProgressHUD::HUDForView(screen->view()), nullptr);
            clock.advance(0.1);
            EXPECT_EQ(plat::ui::ProgressHUD::HUDForView(screen->view()), nullptr);
        }
        settleAndClose();
    }
}

TEST_F(StreamBridgeTest, OnAPhoneThePlayerComesASecondLaterWithTheRecordsValues) {
    // Set before the browser opens, so that it is built for the phone.
    useScreen(plat::UserInterfaceIdiom::phone, 320, 568, 2);
    open(0, kBridgePage);
    navigate(callback(R"({"src":"http://127.0.0.1:8/a b.mp3","title":"Song","page":"http://127.0.0.1:8/radio",)"
                      R"("image":"http://127.0.0.1:8/t.png","sid":"42"})"));
    // Nothing may show at 0.9 s; the next 0.1 s completes the second.
    clock.advance(0.9);
    EXPECT_EQ(player(), nullptr);
    clock.advance(0.1);
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle(),
              plat::ui::ModalPresentationStyle::FullScreen);
    // The space in the record's src arrives escaped as %20.
    EXPECT_EQ(shown->mediaURL()->absoluteString(), "http://127.0.0.1:8/a%20b.mp3");
    // The record's own title and page win over those of the open page.
    EXPECT_EQ(shown->displayFileName(), "Song");
    EXPECT_EQ(shown->webVideoURL()->absoluteString(), "http://127.0.0.1:8/radio");
    EXPECT_EQ(shown->thumbnail(), "http://127.0.0.1:8/t.png");
    EXPECT_EQ(shown->radioStationID(), "42");
}

TEST_F(StreamBridgeTest, AServerCallbackOpensThePlayerAndItsEndResumesCasting) {
    open(0, kBridgePage);
    const std::string json = R"({"src":"http://127.0.0.1:8/v.mp4"})";
    // Here the record travels as plain JSON bytes, without the scheme or the escaping of a
    // callback URL.
    plat::NotificationCenter::defaultCenter().post(kJSHttpServerCallbackNotification, nullptr,
                                                   {{kJSHttpServerUserInfoJson, plat::Data(json.begin(), json.end())}});
    clock.advance(0);
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    clock.advance(1);
    // Counted just before the player ends, so that the difference is the reload alone.
    const size_t loads = web.loads().size();
    screen->mediaPlayerViewControllerDidEnd(*shown);
    clock.advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(screen->hasCastingTimer());
    EXPECT_EQ(web.loads().size(), loads + 1);  // the page is reloaded
}

}  // namespace
