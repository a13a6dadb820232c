// The main screen's usage counting and its cloud checks after the internet check, against the
// mock cloud on loopback and the manual clock.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/shell/ZKNotificationNames.h"
#include "app/shell/tests/GridEntryCloudFixture.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"
#include "platform/http/HttpError.h"
#include "platform/ui/Application.h"
#include "tests/support/SilentTcpPeer.h"

#include <gtest/gtest.h>

namespace {

using plat::UserInterfaceIdiom;

// Each key is a receiver capability that puts a tile on the main screen. The keys differ from some
// titles: "tv" gives the tile "Live" and "cloud_video" gives "CloudV".
ZKPrototypeDevice::StringDictionary cloudTestTiles() {
    ZKPrototypeDevice::StringDictionary keys;
    for (const auto* key : {"photo", "dlna", "lumoair", "tv", "cloud_video", "comment", "update"}) {
        keys[key] = "enable";
    }
    return keys;
}

// Returns an empty string when the encoder fails. The bytes go into a std::string because the mock
// cloud takes its scripted bodies in that form.
std::string cloudTestPng(const plat::Image& image) {
    const auto bytes = plat::encodePNG(image);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class GridEntryCloudTest : public GridEntryCloudFixture {
protected:
    std::shared_ptr<ZKGenericDevice> record = genericRecord("127.0.0.1", cloudTestTiles());

    // The paths come from the same URL makers the app uses, so scripts and request counts follow
    // them. The mock cloud is asked by path alone, without the query.
    std::string commentPath() const { return ZKFunctionURLs::commentResponseURLWithDevice(record, {})->path(); }
    std::string advertisementPath() const {
        return ZKFunctionURLs::lumoraingAdvertisementURLWithDevice(record, {})->path();
    }
    // Returns null when no body tile has the title. Rebuilding the tiles replaces the marks on
    // them, so callers look a tile up afresh for each check instead of keeping one.
    std::shared_ptr<ZKLumoraGridEntryCellData> bodyTile(const std::string& title) {
        for (const auto& tile : screen()->bodyCellAppDataArray()) {
            if (tile->name() == title) {
                return tile;
            }
        }
        return nullptr;
    }
    // The notification carries the shared application as its sender, so an observer that filters
    // by sender receives it too.
    void postApplication(const std::string& name) {
        plat::NotificationCenter::defaultCenter().post(name, &plat::ui::Application::shared());
    }
};

TEST_F(GridEntryCloudTest, TilesCountAndTimedFeaturesRunUntilTheMainScreenAppearsAgain) {
    connect(record);
    struct Case {
        UserInterfaceIdiom idiom;
        std::string title;
        bool footer;
        std::string key;
        bool timed;
    };
    for (const Case& c : {Case{UserInterfaceIdiom::pad, "Photo", false, "photo", true},
                          Case{UserInterfaceIdiom::pad, "Live", false, "tv", true},
                          Case{UserInterfaceIdiom::phone, "CloudV", false, "cloud_video", true},
                          Case{UserInterfaceIdiom::pad, "DLNA", true, "dlna", false}}) {
        SCOPED_TRACE(c.title);
        // The idiom is pinned before the tiles are built, because the set of tiles can depend on
        // it.
        pinDevice(c.idiom);
        screen()->validateCollectionViewCellData(record);
        // Usage is compared with what was there before, so the cases do not depend on each other's
        // counts.
        const auto before = usage(c.key);
        tapTile(c.title, c.footer);
        EXPECT_EQ(usage(c.key).count, before.count + 1);
        clock.advance(12);
        // This stands for the main screen appearing again, which closes the open feature. With 12
        // seconds on the clock, "photo" gains 12 and "dlna" gains 0.
        screen()->wrapper();
        EXPECT_EQ(usage(c.key).seconds, before.seconds + (c.timed ? 12 : 0));
        // Only a timed feature must be gone after this. For DLNA the condition is false whatever
        // the state, so nothing is claimed about it here.
        EXPECT_FALSE(screen()->currentLumoraState().has_value() && c.timed);
    }

    // A new tap replaces a feature still open without recording its time.
    auto photo = usage("photo");
    const auto tv = usage("tv");
    // Photo is open for 5 seconds when Live replaces it, and Live runs for 3. Both counts rise by
    // one, but only "tv" gains time, and it gains 3, not 8.
    screen()->setCurrentDateAndCurrnetLumoraState("Photo");
    clock.advance(5);
    screen()->setCurrentDateAndCurrnetLumoraState("Live");
    clock.advance(3);
    screen()->wrapper();
    EXPECT_EQ(usage("photo"), (Usage{photo.count + 1, photo.seconds}));
    EXPECT_EQ(usage("tv"), (Usage{tv.count + 1, tv.seconds + 3}));

    // Going to the background closes a timed feature; a list only counted stays untimed.
    photo = usage("photo");
    screen()->setCurrentDateAndCurrnetLumoraState("Photo");
    clock.advance(7);
    postApplication(plat::ui::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(usage("photo"), (Usage{photo.count + 1, photo.seconds + 7}));
    screen()->setCurrentDateAndCurrnetLumoraState("DLNA");
    clock.advance(7);
    postApplication(plat::ui::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(usage("dlna").seconds, 0);
    // The background also clears a feature that was only counted, so its time cannot be added to a
    // later one.
    EXPECT_FALSE(screen()->currentLumoraState());
}

TEST_F(GridEntryCloudTest, DrawingCountsAndTimesTheSketch) {
    connect(record);
    auto& center = plat::NotificationCenter::defaultCenter();
    center.post(kZKNotificatoinDrawingViewWillDisppear);  // nothing open: nothing recorded
    // A closing notice without an opening one must leave both the count and the seconds at zero.
    EXPECT_EQ(usage("sketch"), Usage{});
    center.post(kZKNotificatoinDrawingViewWillAppear);
    clock.advance(30);
    center.post(kZKNotificatoinDrawingViewWillDisppear);
    EXPECT_EQ(usage("sketch"), (Usage{1, 30}));
}

TEST_F(GridEntryCloudTest, ATimedOutCheckStillLoadsListsUploadsAndAsksTheCloud) {
    // The internet check is pointed at a peer that never answers, so it can end only when the
    // manual clock passes its timeout. That gives the test a stable moment to look at what was
    // sent before the check ended.
    SilentTcpPeer silent;
    writeSettings(silent.url());
    connect(record);
    // The lists load as the check starts, before it has answered.
    ASSERT_TRUE(settle([&] { return cloud.requests().size() >= 2; }));
    std::set<std::string> lists;
    for (const auto& request : cloud.requests()) {
        // The list requests share a path and are told apart by the "af" value in the query. A set
        // is used since they may arrive in either order.
        lists.insert(request.query()["af"]);
    }
    EXPECT_EQ(lists, (std::set<std::string>{"dlna", "lumoair"}));
    auto downloader = screen()->jsonDownloader();
    ASSERT_TRUE(downloader);
    EXPECT_EQ(downloader->device(), record);
    EXPECT_EQ(requestCount(commentPath()), 0u);
    EXPECT_EQ(requestCount(kLookupPath), 0u);

    // The timeout counts as the end of the check: the comment query, the advertisement query, the
    // version lookup and the upload all follow, just as after an answer.
    clock.advance(ZKLumoraReachable::kDefaultTimeout);
    ASSERT_TRUE(settle([&] {
        return requestCount(commentPath()) == 1 && requestCount(advertisementPath()) == 1 &&
               requestCount(kLookupPath) == 1 && !cloud.requestsTo("/appinfo_rx.php").empty();
    }));
    EXPECT_EQ(cloud.requestsTo("/appinfo_rx.php").front().method, "POST");

    // A later connection reuses the downloader with the new receiver.
    auto next = genericRecord("127.0.0.2", cloudTestTiles());
    ZKDeviceController::sharedDeviceController()->setSelectedDevice(next);
    // Calling the validator's delegate method directly plays the start of a second check without a
    // new connection. The downloader must be the same object, now pointing at the new receiver.
    screen()->networkReachableValidationWillStart(*screen()->networkReachableValidator());
    EXPECT_EQ(screen()->jsonDownloader(), downloader);
    EXPECT_EQ(downloader->device(), next);

    // With a picture already fetched, no advertisement request.
    screen()->setLumoraingADImage(plat::Image(2, 2));
    screen()->networkReachableValidationDidFinish(*screen()->networkReachableValidator());
    // The requests travel apart, so each is waited for; the drain then lets a stray one arrive.
    ASSERT_TRUE(settle([&] { return requestCount(commentPath()) == 2 && requestCount(kLookupPath) == 2; }));
    drainCloud();
    EXPECT_EQ(requestCount(advertisementPath()), 1u);
}

TEST_F(GridEntryCloudTest, CommentAndUpdateMarks) {
    // Scripted before connecting, since the connection starts the check that leads to the lookup.
    // Version 9.9 is meant to be newer than the running app, so the Update tile gets its mark.
    cloud.script(kLookupPath, 200, R"({"results": [{"version": "9.9"}]})");
    struct Case {
        std::string answer;
        std::string contentType;
        bool marked;
    };
    connect(record);
    ASSERT_TRUE(settle([&] { return isPicture(bodyTile("Update")->icon(), "update_new"); }));
    // Only the JSON number 1 sent as text/html sets the mark. The string "1", the boolean true and
    // the same number sent as text/css do not.
    for (const Case& c :
         {Case{R"({"new_notice": 0})", "text/html", false}, Case{R"({"new_notice": "1"})", "text/html", false},
          Case{R"({"new_notice": true})", "text/html", false}, Case{R"({"new_notice": 1})", "text/css", false},
          Case{R"({"new_notice": 1})", "text/html", true}}) {
        SCOPED_TRACE(c.answer + " " + c.contentType);
        // A rebuild takes the marks off the tiles, so one case cannot pass or fail on the mark of
        // the case before it.
        screen()->validateCollectionViewCellData(record);
        cloud.script(commentPath(), 200, c.answer, c.contentType);
        const size_t asked = requestCount(commentPath());
        screen()->checkCommentResponseViaRemote(record);
        // The request travels on a connection of its own: wait for it before draining behind it.
        ASSERT_TRUE(settle([&] { return requestCount(commentPath()) == asked + 1; }));
        // The request reaching the cloud does not mean its answer has been handled. Draining gives
        // the app time to act on it, which matters most for the cases that expect no mark.
        drainCloud();
        EXPECT_EQ(isPicture(bodyTile("Comment")->icon(), "comment_new"), c.marked);
    }

    // The checker never checks by itself and never shows its own alert.
    auto& checker = *screen()->updateChecker();
    EXPECT_FALSE(screen()->versionCheckerShouldCheck(checker));

    // A demo receiver is never asked for comments and never marked for an update.
    auto demo = ZKDemoDevice::create();
    scripted->setConnectedDevice(demo);
    // Rebuilding for the demo receiver gives an Update tile without a mark, so the check below
    // shows that the checker's call added none.
    screen()->validateCollectionViewCellData(record);
    const size_t comments = requestCount(commentPath());
    screen()->checkCommentResponseViaRemote(demo);
    drainCloud();
    EXPECT_EQ(requestCount(commentPath()), comments);
    // The return value is false for both receivers because it only governs the checker's own
    // alert. The difference is the side effect: the tile stays "update" for the demo receiver and
    // becomes "update_new" for the real one.
    EXPECT_FALSE(screen()->versionCheckerShouldDisplayUpdate(checker, "9.9"));
    EXPECT_TRUE(isPicture(bodyTile("Update")->icon(), "update"));
    scripted->setConnectedDevice(record);
    EXPECT_FALSE(screen()->versionCheckerShouldDisplayUpdate(checker, "9.9"));
    EXPECT_TRUE(isPicture(bodyTile("Update")->icon(), "update_new"));
}

// The internet check may answer before the receiver answers keys 100 and 112: its marks still show
// on the tiles built then.
TEST_F(GridEntryCloudTest, MarksThatComeBeforeTheTilesShowOnThem) {
    cloud.script(kLookupPath, 200, R"({"results": [{"version": "9.9"}]})");
    cloud.script(commentPath(), 200, R"({"new_notice": 1})", "text/html");
    // The callback runs while the connection is still waiting for its key answers. The empty tile
    // list checked in it proves that the marks really came first and had to be remembered.
    connect(record, [&] {
        ASSERT_TRUE(settle([&] { return requestCount(kLookupPath) == 1 && requestCount(commentPath()) == 1; }));
        drainCloud();
        EXPECT_TRUE(screen()->bodyCellAppDataArray().empty());
    });
    EXPECT_TRUE(isPicture(bodyTile("Update")->icon(), "update_new"));
    EXPECT_TRUE(isPicture(bodyTile("Comment")->icon(), "comment_new"));

    // Only the connection's own build gives them again.
    screen()->validateCollectionViewCellData(record);
    // A later rebuild must not bring back the remembered mark, or an old result would return each
    // time the tiles are made.
    EXPECT_TRUE(isPicture(bodyTile("Update")->icon(), "update"));
}

TEST_F(GridEntryCloudTest, OnlyAnAdvertisementOfOneWithAWebAddressIsFetched) {
    // The parse result is dereferenced without a check, so every case must be valid JSON. Only the
    // value under "iOS" varies.
    auto answer = [](const std::string& iOS) { return *plat::parseJson(R"({"iOS": )" + iOS + "}"); };
    struct Case {
        std::string iOS;
        bool fetched;
    };
    // "adver" must be a number equal to 1, so 1.0 passes while "1" and true do not. "url" must be
    // a string with an http or https scheme, and the last case shows that a value that is no
    // object gives no address.
    for (const Case& c :
         {Case{R"({"adver": 1, "url": "http://ads.test/a.png"})", true},
          Case{R"({"adver": 1.0, "url": "https://ads.test/a.png"})", true},
          Case{R"({"adver": 0, "url": "http://ads.test/a.png"})", false},
          Case{R"({"adver": "1", "url": "http://ads.test/a.png"})", false},
          Case{R"({"adver": true, "url": "http://ads.test/a.png"})", false}, Case{R"({"adver": 1})", false},
          Case{R"({"adver": 1, "url": 7})", false}, Case{R"({"adver": 1, "url": "file:///etc/passwd"})", false},
          Case{R"({"adver": 1, "url": "ftp://ads.test/a.png"})", false}, Case{R"([1])", false}}) {
        EXPECT_EQ(ZKLumoraGridEntryViewController::advertisementPictureURL(answer(c.iOS)).has_value(), c.fetched)
            << c.iOS;
    }
}

TEST_F(GridEntryCloudTest, TheAdvertisementPictureBecomesTheStartImageUntilTheBackground) {
    // The size of 3 by 2 is what identifies the picture later, when it comes back as the start
    // image.
    plat::Image small(3, 2);
    cloud.script("/ad.png", 200, cloudTestPng(small), "image/png");
    // The advertisement answer is accepted as text/plain, and its address leads back to the mock
    // cloud, so the picture is fetched over loopback.
    cloud.script(advertisementPath(), 200, R"({"iOS": {"adver": 1, "url": ")" + cloud.url("/ad.png") + R"("}})",
                 "text/plain");
    connect(record);
    ASSERT_TRUE(settle([&] { return screen()->lumoraingADImage().has_value(); }));
    auto start = screen()->startImage();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->width(), 3);
    EXPECT_EQ(start->height(), 2);

    // The background drops the fetched picture, and the start image falls back to the built-in
    // one.
    postApplication(plat::ui::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(screen()->lumoraingADImage());
    EXPECT_TRUE(isPicture(screen()->startImage(), ZKLumoraGridEntryViewController::kStartImageName));

    // The picture's request refuses an answer over the bound, though it would decode.
    // A picture followed by 9 MiB that the decoder never reads.
    const std::string big = cloudTestPng(small) + std::string(9u << 20, '\0');
    ASSERT_GT(big.size(), 9u << 20);
    cloud.script("/big.png", 200, big, "image/png");
    const auto url = *plat::URL::parse(cloud.url("/big.png"));
    auto fetch = [&](plat::http::HttpClientRequest request) {
        // The result lives in a shared_ptr held by the callback as well, so an answer that comes
        // after settle has given up still has somewhere to go.
        auto result = std::make_shared<std::optional<plat::http::HttpResult>>();
        plat::http::HttpClient::send(std::move(request),
                                     [result](const plat::http::HttpResult& answer) { *result = answer; });
        EXPECT_TRUE(settle([&] { return result->has_value(); }));
        return result->value_or(plat::http::HttpResult{});
    };
    // The same address is fetched first with an ordinary request. Its success and the decoded
    // picture show that the failure below comes from the bound and not from the server or the
    // data.
    const auto whole = fetch(plat::http::HttpClientRequest::get(url.absoluteString(), plat::http::ResponseKind::Image));
    ASSERT_TRUE(whole.ok());
    EXPECT_TRUE(plat::decodeImage(whole.response.body));
    const auto bounded = fetch(ZKLumoraGridEntryViewController::advertisementPictureRequest(url));
    ASSERT_TRUE(bounded.error);
    EXPECT_EQ(bounded.error->code, long(plat::http::HttpErrorCode::Transport));
}

}  // namespace
