// What the sending web browser tells the maker's cloud about page videos (played ones, and those
// the user reports) as the mock cloud decrypts them, the Cast panel after a Chromecast failed a
// page's stream, and the player opened by a page callback that curl sends to the local server.

#include "app/cloud/ZKSchemaPushController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/tests/StreamBrowserFixture.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "platform/ui/Driver.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestMovie.h"
#include "tests/support/peers/MockCloud.h"

#include <regex>

namespace {

constexpr const char* kReportPage = "http://127.0.0.1:8080/videos/";
// The same key goes into the configuration and into openedRecord, so a record that opens was
// encrypted with the configured key.
constexpr const char* kReportKey = "31415926535897932384626433832795";

std::string reportCallback(const std::string& json) {
    // Escaping everything but unreserved characters keeps the quotes, braces and slashes of the
    // JSON from being read as parts of the URL.
    return "zk-kv-callback:" + plat::URL::percentEscape(json, plat::URL::kUnreservedCharacters);
}

bool isLocalTimestamp(const plat::Value& value) {
    // Checks the shape only, such as 2001-02-03 04:05:06; a month of 99 would pass as well.
    static const std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    return value.isString() && std::regex_match(value.asString(), format);
}

// Page callbacks are handed straight to the screen, playback events are fired through the scripted
// transmitter, and the uploads that result are read back from the mock cloud.
class StreamReportTest : public StreamBrowserFixture {
protected:
    StreamReportTest() {
        // Starting from the mock cloud's own settings keeps its upload addresses; the two members
        // set below override just the site and the key.
        plat::Value settings = cloud.settings();
        // The site refuses at once, so the detection script update ends without a request here.
        settings["cloudHost"] = "127.0.0.1:1";
        settings["schemaPushKey"] = kReportKey;
        home.writeConfig(settings);
        web.addPage(kReportPage, {.title = "Cat videos", .documentSize = {1024, 768}});
        // The reset comes after the configuration is written, so the shared controller fetched
        // next is one created with these settings in place. It needs the receiver again, because
        // the reset dropped the earlier instance.
        ZKSchemaPushController::resetForTesting();
        ZKSchemaPushController::sharedInstance()->setDeviceHost(transmitter->connectedDevice());
    }
    ~StreamReportTest() override {
        // Pending presentations are given time to end first, as a test may stop halfway at a
        // failed ASSERT. The browser is closed only if it is still presented, since some tests
        // have closed it already.
        clock.advance(1);
        if (root->presentedViewController()) {
            close();
            clock.advance(1);
        }
        // The transmitter keeps the blocks of the last playback so that fire() can find them by
        // name; they are dropped before the fixture's members go away.
        transmitter->forgetBlocks();
        ZKSchemaPushController::resetForTesting();
    }

    bool navigate(const std::string& url) {
        // Asks the screen the question a web view puts to its delegate before a load, so a
        // callback address can be delivered without a page that runs scripts.
        return screen->webViewShouldStartLoadWithRequestNavigationType(*screen->webview(), plat::web::URLRequest(url),
                                                                       plat::web::WebViewNavigationType::Other);
    }
    std::shared_ptr<ZKMediaPlayerViewController> player() const {
        // The player is shown inside a navigation controller, so both layers are unwrapped. The
        // result is null while nothing is presented or when something other than a player is on
        // top.
        auto shown = std::dynamic_pointer_cast<plat::ui::NavigationController>(screen->presentedViewController());
        return shown ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(shown->topViewController()) : nullptr;
    }
    // Waits for the cloud to hold `count` uploads to the path and gives their records.
    std::vector<plat::Value> records(const std::string& path, size_t count) {
        // The count is cumulative: the cloud keeps earlier uploads to the same path, so a caller
        // expecting one more has to ask for the previous total plus one.
        EXPECT_TRUE(plat::testing::waitUntil([&] { return cloud.requestsTo(path).size() >= count; })) << path;
        std::vector<plat::Value> opened;
        for (const auto& upload : cloud.requestsTo(path)) {
            auto record = support::MockCloud::openedRecord(upload, kReportKey);
            EXPECT_TRUE(record) << upload.body;
            // An upload that cannot be opened still adds an empty value, so the result has one
            // element for each upload and the positions keep matching.
            opened.push_back(record.value_or(plat::Value()));
        }
        return opened;
    }

    plat::web::FakeWeb web;
    support::MockCloud cloud;
};

TEST_F(StreamReportTest, APlayedVideoIsReportedOnceWhenItPlayedSomething) {
    // An unset time or failure means that the event is not fired at all, which differs from firing
    // it with zero.
    struct Case {
        const char* name;
        int kind;
        std::string media;  // the page's "src"; empty: a local file the player is given directly
        std::optional<int64_t> total;
        std::optional<int64_t> elapsed;
        std::optional<long> failure;  // a streaming error code
        // Expected: nothing, or these members of the entry.
        std::optional<std::map<std::string, std::string>> entry;
    };
    const std::string file = plat::URL::fileURLWithPath((home.path() / "clip.mp4").string()).absoluteString();
    // Without the film the local-file case would send nothing for the wrong reason, so a failed
    // generation ends the test here.
    ASSERT_EQ(support::makeTestMovie(home.path() / "clip.mp4").exitCode, 0);  // the player sends only a playable film
    // Those that send nothing come first, so a stray upload would be counted by a later case.
    const std::vector<Case> cases = {
        {"local file", 0, "", 120, 30, std::nullopt, std::nullopt},
        {"never started", 0, "http://127.0.0.1:8/a.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"cloud video", 2, "http://127.0.0.1:8/b.mp4", 125, 30, std::nullopt,
         std::map<std::string, std::string>{{"duration", "125"}, {"result", "0"}, {"category", "cloud_video"}}},
        {"radio without a duration", 7, "http://127.0.0.1:8/c.mp3", std::nullopt, 42, std::nullopt,
         std::map<std::string, std::string>{{"duration", "42"}, {"result", "0"}, {"category", "radio"}}},
        {"failed at once", 0, "http://127.0.0.1:8/d.mp4", std::nullopt, std::nullopt, 7,
         std::map<std::string, std::string>{{"duration", "0"}, {"result", "7"}, {"category", "web"}}},
    };
    // Counts the uploads due so far over all cases. The first two cases leave it at 0 and the
    // other three raise it to 3.
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind of page decides the reported category: 0 gives web, 2 gives cloud_video and 7
        // gives radio.
        open(c.kind, kReportPage);
        clock.advance(1);
        std::shared_ptr<ZKMediaPlayerViewController> shown;
        // A local file does not come from a page callback, so the player is put together by hand.
        // With the page address and the screen as its delegate it is wired for reporting, and the
        // missing upload is then due to the file itself.
        if (c.media.empty()) {
            ZKMediaPlayerViewController::registerNib();
            shown = plat::ui::create<ZKMediaPlayerViewController>();
            shown->setMediaURL(plat::URL::parse(file));
            shown->setAutoPlay(true);
            shown->setWebVideoURL(plat::URL::parse(kReportPage));
            shown->setDelegate(std::dynamic_pointer_cast<ZKMediaPlayerViewControllerDelegate>(screen));
            screen->presentViewController(plat::ui::NavigationController::create(shown), false);
        } else {
            // The raw strings close around c.media so that the result is one JSON object with src,
            // image and sid. The last two must come back as video_thumbnail and sid in the
            // uploaded entry.
            navigate(reportCallback(R"({"src":")" + c.media + R"(","image":"http://127.0.0.1:8/t.png","sid":"42"})"));
        }
        // Runs the work already due, in which the callback presents the player; looking for the
        // player earlier could find nothing.
        clock.advance(0);
        if (!shown) {
            shown = player();
        }
        ASSERT_NE(shown, nullptr);
        clock.advance(1);  // the presentation ends
        // Kept before the player is dismissed, to be compared with the video_url of the entry.
        const std::string media = shown->mediaURL()->absoluteString();
        // The total wins over the elapsed time as the reported duration: with 125 and 30 the entry
        // says 125. With no total, as for the radio, the elapsed 42 is used, and with neither it
        // is 0.
        if (c.total) {
            EXPECT_TRUE(transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.totalTime", *c.total));
        }
        if (c.elapsed) {
            EXPECT_TRUE(transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.elapseTime", *c.elapsed));
        }
        // The error's code becomes the result member, so 7 is expected as "7"; the cases without a
        // failure report "0". A failure is reported even though nothing was played.
        if (c.failure) {
            EXPECT_TRUE(transmitter->fire<ZKMediaFailureBlock>(
                "playMediaWithURL.failure",
                std::optional(plat::Error{kZKMediaStreamingErrorDomain, *c.failure, "failed", {}}),
                *shown->mediaURL()));
        }
        clock.advance(0);
        // The upload is looked for after the player has closed, when the times and the failure are
        // settled.
        shown->dismissModal();
        clock.advance(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        if (c.entry) {
            // The increment comes first, so the cloud video waits for one upload, the radio for
            // two and the failure for three.
            const auto sent = records("/webvideo_rx.php", ++expected);
            // More records than expected would mean that an earlier case sent one it should not
            // have, or that one video was reported twice.
            ASSERT_EQ(sent.size(), expected);
            const auto& record = sent.back();
            EXPECT_EQ(record["user_agent"], screen->userAgent());
            ASSERT_EQ(record["web_video"].size(), 1u);
            const auto& entry = record["web_video"][0];
            // Six members are checked by name here and three more come from the case's map, which
            // makes nine; an additional member would fail.
            EXPECT_EQ(entry.size(), 9u) << plat::writeJson(entry);
            EXPECT_EQ(entry["web_page_url"], kReportPage);
            EXPECT_EQ(entry["video_url"], media);
            EXPECT_EQ(entry["title"], "Cat videos");
            EXPECT_TRUE(isLocalTimestamp(entry["timestamp"])) << plat::writeJson(entry["timestamp"]);
            EXPECT_EQ(entry["video_thumbnail"], "http://127.0.0.1:8/t.png");
            EXPECT_EQ(entry["sid"], "42");
            for (const auto& [member, value] : *c.entry) {
                EXPECT_EQ(entry[member], value) << member;
            }
        }
        close();
        clock.advance(1);
    }
    // Catches a further upload that arrived after the last case had read its records.
    EXPECT_EQ(cloud.requestsTo("/webvideo_rx.php").size(), expected);
}

TEST_F(StreamReportTest, AChromecastFailureShowsTheCastPanelAndMoreOpensTheComparisonPage) {
    // The device is replaced before the browser opens, so the failure below happens with a
    // Chromecast as the connected receiver.
    transmitter->setConnectedDevice(
        ZKChromecastDevice::create(plat::cast::Device{"cc", "TV", "127.0.0.1", 8009, "TV._googlecast._tcp"}));
    open(0, kReportPage);
    clock.advance(1);
    // The panel is held from the start, so that its superview tells whether it is shown: null
    // means it is not on the screen.
    const auto panel = screen->chromecastWarningView();

    // Nothing is presented: nothing to close and no panel.
    ZKMediaPlayerViewController::registerNib();
    // This player is created but not presented, so the delegate call has no modal to dismiss and
    // must leave the panel off the screen.
    auto stray = plat::ui::create<ZKMediaPlayerViewController>();
    screen->mediaPlayerWebVideoPlayDidFail(*stray);
    clock.advance(1);
    EXPECT_EQ(panel->superview(), nullptr);

    navigate(reportCallback(R"({"src":"http://127.0.0.1:8/v.webm"})"));
    clock.advance(0);
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    clock.advance(1);
    // An unsupported file is the failure that leads to the panel. The error passes through the
    // block given to the transmitter, as it would in a real playback.
    ASSERT_TRUE(transmitter->fire<ZKMediaFailureBlock>(
        "playMediaWithURL.failure",
        std::optional(plat::Error{kZKMediaStreamingErrorDomain, ZKMediaStreamingError::kUnsupportedFile, "no", {}}),
        *shown->mediaURL()));
    clock.advance(1);
    // The player has to be gone and no alert may be up, because the panel takes the place of the
    // usual error message.
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(driver.alerts().empty());
    ASSERT_EQ(panel->superview(), screen->view());
    // The frame is meaningful only after layout, so a pending layout is forced before it is read.
    screen->view()->layoutIfNeeded();
    const auto bounds = screen->view()->bounds();
    const auto frame = panel->frame();
    EXPECT_EQ(frame.size.width, 320);
    EXPECT_EQ(frame.size.height, 160);
    // Half of 320 and half of 160 lead from the panel's origin to its centre. In a view 1024 wide,
    // for example, the left edge would be at 352.
    EXPECT_DOUBLE_EQ(frame.x() + 160, bounds.size.width / 2);
    EXPECT_DOUBLE_EQ(frame.y() + 80, bounds.size.height / 2);

    screen->chromecastMoreButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    clock.advance(1);
    EXPECT_EQ(panel->superview(), nullptr);
    // The comparison page is pushed as a second browser on the same navigation stack, so the first
    // one and its page stay beneath it.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto page = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, screen);
    EXPECT_EQ(page->webViewType(), 6);
    EXPECT_TRUE(page->enableHTTPStreaming());
    EXPECT_EQ(page->delegate(), nullptr);
    ASSERT_TRUE(page->docURL());
    // The host is the configured cloudHost. The prefix ends in an ampersand, so further parameters
    // follow, and their values are left open here.
    EXPECT_TRUE(page->docURL()->absoluteString().starts_with("http://127.0.0.1:1/msg/lumovschrome.php?af=vstable&"))
        << page->docURL()->absoluteString();
    EXPECT_EQ(web.loads().back(), page->docURL()->absoluteString());
}

TEST_F(StreamReportTest, TheReportAlertSendsThePageOnlyOnReport) {
    open(0, kReportPage);
    clock.advance(1);
    // Cancel comes first, so an upload it caused by mistake would be counted together with the one
    // from Report and break the expected total of one.
    for (const char* button : {"Cancel", "Report"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(screen->webVideoReportBarButtonItem()->tap());
        clock.advance(0);
        // Comparing the whole list also proves that there is exactly one alert, with the page's
        // address as its message and the buttons in this order.
        ASSERT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{
                                       {"Report this video cannot be played?", kReportPage, {"Cancel", "Report"}}}));
        ASSERT_TRUE(driver.tapAlertButton(button));
        clock.advance(0);
        EXPECT_TRUE(driver.alerts().empty());
    }
    const auto sent = records("/videoreport_rx.php", 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["web_page_url"], kReportPage);
    EXPECT_EQ(sent[0]["web_page_video_title"], "Cat videos");
    EXPECT_TRUE(isLocalTimestamp(sent[0]["timestamp"])) << plat::writeJson(sent[0]);
}

TEST_F(StreamReportTest, ACallbackSentToTheLocalServerWithCurlOpensThePlayer) {
    open(0, kReportPage);
    clock.advance(1);
    // The two addresses are escaped because a slash, colon or ampersand of their own could
    // otherwise split the outer query. The image is present but empty, which must not keep the
    // player from opening.
    const std::string query = "/?action=callback&src=" +
                              plat::URL::percentEscape("http://127.0.0.1:8/v.mp4", plat::URL::kUnreservedCharacters) +
                              "&page=" + plat::URL::percentEscape(kReportPage, plat::URL::kUnreservedCharacters) +
                              "&title=Dogs&image=";
    // curl prints just the status code, as the body goes to /dev/null, and gives up after ten
    // seconds so that a silent server cannot hang the test.
    const auto sent =
        support::runProcess({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10",
                             "http://127.0.0.1:" + std::to_string(screen->httpServer()->listeningPort()) + query});
    // The server answers 404 although it acts on the callback, so the status says nothing about
    // whether the player opens.
    EXPECT_EQ(sent.out, "404");
    // The player need not be up when curl returns, so the test polls for it before reading its
    // fields.
    ASSERT_TRUE(plat::testing::waitUntil([this] { return player() != nullptr; }));
    EXPECT_EQ(player()->mediaURL()->absoluteString(), "http://127.0.0.1:8/v.mp4");
    EXPECT_EQ(player()->displayFileName(), "Dogs");
    EXPECT_EQ(player()->webVideoURL()->absoluteString(), kReportPage);
}

}  // namespace
