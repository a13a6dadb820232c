// Opening feature screens from the main screen's tiles with the scripted transmitter: key 101,
// then the display, then the screen in its wrapper with its start image; the failures and the
// display's end; the internet rule of comment pages; the screens that need no display (supported-
// app lists, plain web pages, settings, the game).

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/receivers/DiscoveryNotices.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKLumoraSupportListTableViewController.h"
#include "app/shell/ZKPartyGameEntry.h"
#include "app/shell/ZKRemotePadScreen.h"
#include "app/shell/ZKRotatableViewController.h"
#include "app/shell/ZKStreamScreen.h"
#include "app/shell/ZKWebPageScreen.h"
#include "app/shell/tests/GridEntryScriptedFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SettingsViewController.h"
#include "tests/support/peers/MockCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using plat::ui::testing::ShownAlert;
using Texts = std::vector<std::string>;
using Alerts = std::vector<ShownAlert>;
using plat::ui::NavigationController;

// A feature screen, named after its identifier.
class FeatureStandIn : public ZKBaseViewController {
public:
    // The name is the identifier the screen was made from, which lets a test tell which feature
    // opened without the real screens.
    explicit FeatureStandIn(std::string name) : name(std::move(name)) {}
    const std::string name;
};

// The sending web browser.
class StreamStandIn : public ZKBaseViewController, public ZKStreamScreen {
public:
    int webViewType() const override { return m_type; }
    void setWebViewType(int type) override { m_type = type; }
    const std::optional<plat::URL>& docURL() const override { return m_docURL; }
    void setDocURL(std::optional<plat::URL> url) override {
        m_docURL = std::move(url);
        // Noted at each call, so a test can tell whether the address was there before the view
        // loaded.
        docURLBeforeViewLoaded = !isViewLoaded();
    }
    void setEnableHTTPStreaming(bool enable) override { httpStreaming = enable; }
    void setDelegate(std::weak_ptr<ZKStreamScreenDelegate> delegate) override { m_delegate = std::move(delegate); }
    // A fixed address, from which the Radio test builds the page it expects.
    std::string getServerUrl() override { return "http://127.0.0.1:8089/"; }

    std::shared_ptr<ZKStreamScreenDelegate> delegate() const { return m_delegate.lock(); }
    bool httpStreaming = false;
    bool docURLBeforeViewLoaded = false;

private:
    int m_type = 0;
    std::optional<plat::URL> m_docURL;
    std::weak_ptr<ZKStreamScreenDelegate> m_delegate;
};

// Both values are optional so that a type never set can be told from a type of 0.
class WebPageStandIn : public plat::ui::ViewController, public ZKWebPageScreen {
public:
    void setUrl(std::optional<plat::URL> url) override { this->url = std::move(url); }
    void setWebViewType(int type) override { webViewType = type; }
    std::optional<plat::URL> url;
    std::optional<int> webViewType;
};

// It adds nothing to its bases. The tests only need a screen that can be recognised as the remote
// pad by its type.
class PadStandIn : public plat::ui::ViewController, public ZKRemotePadScreen {};

class GridEntryFeaturesTest : public GridEntryScriptedFixture {
protected:
    GridEntryFeaturesTest() {
        for (const auto& identifier : {ZKLumoraGridEntryViewController::kPhotoIdentifier,
                                       ZKLumoraGridEntryViewController::kCloudStorageIdentifier,
                                       ZKLumoraGridEntryViewController::kDropboxIdentifier}) {
            // The identifier is captured by value because the factory runs long after the loop
            // variable is gone.
            registerScreen(identifier, [identifier] { return plat::ui::create<FeatureStandIn>(identifier); });
        }
        registerScreen(ZKStreamScreen::kIdentifier, [this] {
            // The fixture keeps each browser it hands out, so its settings can be read before it
            // is presented and after it is closed. The newest one is last.
            streams.push_back(plat::ui::create<StreamStandIn>());
            return streams.back();
        });
        // This screen comes already inside a navigation controller, unlike the other feature
        // screens. shownScreen looks through that container to find "music".
        registerScreen(ZKLumoraEntryStoryboards::kMusicPlaylistIdentifier, [] {
            auto navigation = plat::ui::create<plat::ui::NavigationController>();
            navigation->setViewControllers({plat::ui::create<FeatureStandIn>("music")});
            return navigation;
        });
        registerScreen(ZKLumoraEntryStoryboards::kSettingIdentifier, [] { return plat::ui::create<PadStandIn>(); });
        registerScreen(ZKWebPageScreen::kStoryboardName, [this] {
            webPages.push_back(plat::ui::create<WebPageStandIn>());
            return webPages.back();
        });
    }
    // The game's creator is global to the process. It is cleared here so that a game installed by
    // one test does not reach the next.
    ~GridEntryFeaturesTest() override { ZKPartyGameEntry::setCreateDuvoReve(nullptr); }

    // The storyboard and its only screen share one name, so a lookup by either finds the factory.
    static void registerScreen(const std::string& identifier, plat::ui::Storyboard::Factory factory) {
        plat::ui::Storyboard::registerStoryboard(identifier, {identifier, {{identifier, std::move(factory)}}});
    }
    // The returned record is the one connected, so tests can compare it by pointer and build the
    // expected page addresses from it.
    std::shared_ptr<ZKGenericDevice> connectWith(const ZKPrototypeDevice::StringDictionary& capabilities) {
        auto record = genericRecord("127.0.0.1", capabilities);
        connect(record);
        return record;
    }
    // What is presented over the main screen.
    std::shared_ptr<plat::ui::ViewController> overMain() const {
        // The main screen is at the bottom of the stack, so index 1 is what covers it. A stack of
        // one gives null.
        const auto stack = driver.presentedStack();
        return stack.size() > 1 ? stack[1] : nullptr;
    }
    // The first screen of what is presented over the main screen.
    std::shared_ptr<plat::ui::ViewController> shownScreen() const {
        // A navigation controller, wrappers included, is looked through to its first screen.
        // Anything else, an empty navigation controller or nothing at all is returned as it is.
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(overMain());
        if (!navigation || navigation->viewControllers().empty()) {
            return overMain();
        }
        return navigation->viewControllers().front();
    }
    void closeShown() {
        screen()->dismissViewControllerAnimated(false);
        // The dismissal is given time to finish before the check. A failing ASSERT leaves only
        // this helper, not the test that called it.
        clock.advance(1);
        ASSERT_FALSE(overMain());
    }
    // Answers key 101 and waits for the display start.
    void deliverFeatureKey() {
        ASSERT_EQ(sentKeys().back(), "101");
        // The number of starts is taken before the answer, so the helper works more than once in a
        // test: it expects exactly one new start.
        const auto starts = scripted->calls("startWifi").size();
        scripted->fire<ZKTransmitterBlock>("sendKey.success");
        // Advancing by 0 runs what is due on the main queue without letting time pass, so timers
        // such as the waiting notice start from a known moment.
        clock.advance(0);
        ASSERT_EQ(scripted->calls("startWifi").size(), starts + 1);
    }
    static plat::Value appInfo() { return ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value()); }

    std::vector<std::shared_ptr<StreamStandIn>> streams;
    std::vector<std::shared_ptr<WebPageStandIn>> webPages;
};

TEST_F(GridEntryFeaturesTest, AFeatureOpensOnceTheDisplayRuns) {
    connectWith({{"photo", "enable"}});
    tapTile("Photo");
    // "100" and "112" belong to the connection, and only "101" comes from the tap. The display
    // must not be started until that key is delivered.
    EXPECT_EQ(sentKeys(), (Texts{"100", "112", "101"}));
    EXPECT_TRUE(scripted->calls("startWifi").empty());

    deliverFeatureKey();
    EXPECT_EQ(scripted->calls("startWifi").back().detail, "") << "no role without host control";
    // The scan for receivers goes on while the display is still starting and stops once when it
    // runs, as the check after the success shows.
    EXPECT_EQ(scanner->stops, 0);
    EXPECT_FALSE(overMain());

    scripted->fire<ZKTransmitterBlock>("startWifi.success");
    clock.advance(0);
    EXPECT_EQ(scanner->stops, 1);
    const auto wrapper = std::dynamic_pointer_cast<ZKRotatableViewController>(overMain());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FullScreen);
    EXPECT_EQ(wrapper->modalTransitionStyle(), plat::ui::ModalTransitionStyle::CrossDissolve);
    const auto photo = std::dynamic_pointer_cast<FeatureStandIn>(shownScreen());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->name, "photoViewController");
    // No advertisement picture is set, so the feature gets the standard start image.
    EXPECT_TRUE(isPicture(photo->startImage(), "Lumora2_startStreaming_TV"));
    clock.advance(1);

    // The receiver ends the display: the feature goes.
    scripted->fire<ZKTransmitterBlock>("startWifi.disconnect");
    clock.advance(1);
    EXPECT_FALSE(overMain());
}

TEST_F(GridEntryFeaturesTest, WrappersAndPresentationsByScreenAndIdiom) {
    connectWith({});
    // A picture known by name serves as the advertisement, so that isPicture can recognise it
    // later.
    const auto advert = ImageLookup::imageNamed("photo", "");
    struct Case {
        plat::UserInterfaceIdiom idiom;
        int kind;
        bool baseNavigation;
    };
    // Kinds 5 and 6 go into the base navigation controller, the others into the rotatable wrapper.
    // Idiom and kind are mixed so that neither result can be taken for an effect of the idiom.
    const std::vector<Case> cases = {
        {plat::UserInterfaceIdiom::pad, 0, false},
        {plat::UserInterfaceIdiom::phone, 5, true},
        {plat::UserInterfaceIdiom::pad, 6, true},
        {plat::UserInterfaceIdiom::phone, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        plat::DeviceInfo::shared().pinIdiom(c.idiom);
        const bool pad = c.idiom == plat::UserInterfaceIdiom::pad;
        // Only kind 7 has an advertisement here, so its start image is "photo" and the others must
        // fall back to the standard one. Passing nullopt clears what an earlier case left.
        screen()->setLumoraingADImage(c.kind == 7 ? advert : std::nullopt);
        auto browser = plat::ui::create<StreamStandIn>();
        browser->setWebViewType(c.kind);
        screen()->pushFunctionController(browser);
        EXPECT_EQ(bool(overMain()), pad) << "a pad presents at once, a phone on the next turn";
        // Brings a phone to the same point as a pad, so the checks below serve both.
        clock.advance(0);
        ASSERT_TRUE(overMain());
        EXPECT_EQ(bool(std::dynamic_pointer_cast<ZKBaseNavigationController>(overMain())), c.baseNavigation);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<ZKRotatableViewController>(overMain())), !c.baseNavigation);
        EXPECT_TRUE(isPicture(browser->startImage(), c.kind == 7 ? "photo" : "Lumora2_startStreaming_TV"));
        clock.advance(1);
        closeShown();

        auto sheet = plat::ui::create<plat::ui::ViewController>();
        // A plain screen presented this way is a form sheet on a pad and full screen on a phone,
        // and it keeps the same timing as a feature: at once or on the next turn.
        screen()->presentViewControllerAnimated(sheet);
        EXPECT_EQ(bool(overMain()), pad);
        clock.advance(1);
        EXPECT_EQ(sheet->modalPresentationStyle(),
                  pad ? plat::ui::ModalPresentationStyle::FormSheet : plat::ui::ModalPresentationStyle::FullScreen);
        EXPECT_EQ(sheet->modalTransitionStyle(), plat::ui::ModalTransitionStyle::CoverVertical);
        closeShown();
    }
}

TEST_F(GridEntryFeaturesTest, StartFailures) {
    connectWith({{"photo", "enable"}});
    // Key 101 not delivered: nothing opens, nothing shows.
    tapTile("Photo");
    // Without the key the display is not even asked for, so there is no later success or failure
    // to wait for.
    scripted->fire<ZKTransmitterFailureBlock>("sendKey.failure",
                                              std::optional<plat::Error>(plat::Error{"x", 1, "", {}}));
    clock.advance(1);
    EXPECT_TRUE(scripted->calls("startWifi").empty());
    EXPECT_FALSE(overMain());
    EXPECT_TRUE(driver.alerts().empty());

    // A Cast device's failure is said when it has words; a screen box's never is.
    struct Case {
        std::string domain;
        std::string description;
        Alerts alerts;
    };
    // The alert depends on both the error domain and the text: the generic and Chromecast domains
    // show a description, an empty one shows nothing, and the screen domain stays silent even with
    // words.
    const std::vector<Case> cases = {
        {kZKGenericDeviceDataTransmitterErrorDomain,
         "The display did not start",
         {{"Error", "The display did not start", {"OK"}}}},
        {"kZKChromecastDataTransmitterErrorDomain",
         "The display did not start",
         {{"Error", "The display did not start", {"OK"}}}},
        {"kZKChromecastDataTransmitterErrorDomain", "", {}},
        {"kZKScreenDataTransmitterErrorDomain", "The display did not start", {}},
    };
    for (const auto& c : cases) {
        // The tile is tapped again after each failure, so this also checks that a failed start
        // leaves the grid ready for the next try.
        tapTile("Photo");
        deliverFeatureKey();
        scripted->fire<ZKTransmitterFailureBlock>(
            "startWifi.failure", std::optional<plat::Error>(plat::Error{c.domain, 3, c.description, {}}));
        clock.advance(1);
        EXPECT_EQ(driver.alerts(), c.alerts) << c.domain << " " << c.description;
        EXPECT_FALSE(overMain());
        if (!c.alerts.empty()) {
            driver.tapAlertButton("OK");
        }
    }
}

// A display that takes more than a moment to start (a receiver gone silent) is said: the grid shows
// that the app waits for the receiver, stays usable meanwhile, and the wait ends with the start.
TEST_F(GridEntryFeaturesTest, ASlowDisplayStartSaysTheAppWaitsForTheReceiver) {
    connectWith({{"photo", "enable"}, {"document", "enable"}});
    tapTile("Photo");
    deliverFeatureKey();
    // The two steps land 0.1 s before and 0.1 s after the notice is due, so a notice that comes
    // too early fails as well as one that never comes.
    clock.advance(ZKLumoraGridEntryViewController::kDisplayStartNotice - 0.1);
    EXPECT_TRUE(hudTexts().empty());
    clock.advance(0.2);
    EXPECT_EQ(hudTexts(), Texts{"Waiting for the receiver..."});

    const auto keys = sentKeys().size();
    // Tapping another tile during the wait gives up the first one: a new key 101 goes out and the
    // notice is gone at once.
    tapTile("Document");
    EXPECT_EQ(sentKeys().size(), keys + 1) << "the tile under the wait answered";
    EXPECT_TRUE(hudTexts().empty());
    deliverFeatureKey();
    // The wait is measured afresh from the second start, not from the first.
    clock.advance(ZKLumoraGridEntryViewController::kDisplayStartNotice + 0.1);
    EXPECT_EQ(hudTexts(), Texts{"Waiting for the receiver..."});
    // The display ends before it ever reported success. The notice must go in this case too, and
    // the waiting feature must not open.
    scripted->fire<ZKTransmitterBlock>("startWifi.disconnect");
    clock.advance(1);
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_FALSE(overMain());
}

TEST_F(GridEntryFeaturesTest, TheDisplayEndingLeavesTheRemotePad) {
    connectWith({{"photo", "enable"}});
    tapTile("Photo");
    deliverFeatureKey();
    // The pad is opened while the display is still starting, so the disconnect finds it on top.
    // Other screens over the grid close at that point, and the pad is the exception.
    screen()->showSettingViewController();
    clock.advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<PadStandIn>(overMain()));
    scripted->fire<ZKTransmitterBlock>("startWifi.disconnect");
    clock.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<PadStandIn>(overMain()));
}

TEST_F(GridEntryFeaturesTest, AGuestAsksWithItsRoleAndTheWaitAlertCloses) {
    connectWith({{"photo", "enable"}});
    scripted->setRole("guest");
    // Setting the role on the scripted transmitter tells nobody, so the main screen's delegate
    // method is called by hand.
    screen()->transmitterHostControlRoleDidChange(scripted);
    // The wait alert must close whichever way the start ends, by success or by disconnect. Each
    // round puts up a new alert first.
    for (const auto* end : {"startWifi.success", "startWifi.disconnect"}) {
        SCOPED_TRACE(end);
        screen()->transmitterHostControlWaitForResponse(scripted);
        clock.advance(0);
        ASSERT_EQ(driver.alerts().size(), 1u);
        // The tile works although the wait alert is up, and the start carries "guest" as its
        // detail, which is empty without host control.
        tapTile("Photo");
        deliverFeatureKey();
        EXPECT_EQ(scripted->calls("startWifi").back().detail, "guest");
        scripted->fire<ZKTransmitterBlock>(end);
        clock.advance(1);
        EXPECT_TRUE(driver.alerts().empty());
        // Only the success round opens Photo, and it must be closed before the next round taps the
        // tile again.
        if (overMain()) {
            closeShown();
        }
    }
}

// The transmitter's queue tells the role and answers the key: the display still starts with it.
TEST_F(GridEntryFeaturesTest, ARoleAndAKeyAnsweredOffTheMainQueueReachTheDisplay) {
    connectWith({{"photo", "enable"}});
    // The main screen is fetched here, on the main thread, so the block on the other queue does
    // not have to look it up.
    const auto main = screen();
    auto transmitterQueue = plat::DispatchQueue::serial("transmitter");
    transmitterQueue.sync([&] {
        scripted->setRole("guest");
        main->transmitterHostControlRoleDidChange(scripted);
    });
    // Lets the main queue take in the role before the tile is tapped.
    clock.advance(0);
    tapTile("Photo");
    // From here on the scripted answers come from the transmitter's queue, so the success of key
    // 101 has to find its way back to the main queue before the display can start.
    scripted->setQueue(transmitterQueue);
    deliverFeatureKey();
    EXPECT_EQ(scripted->calls("startWifi").back().detail, "guest");
}

TEST_F(GridEntryFeaturesTest, CommentPagesNeedTheInternetExceptOnAChromecast) {
    const auto record = connectWith(
        {{"comment", "enable"}, {"update", "enable"}, {"web", "enable"}, {"map", "enable"}, {"tv", "enable"}});
    const auto& checker = screen()->networkReachableValidator();
    // The real check has to finish first, otherwise its late result could overwrite the state
    // forced on the next line.
    ASSERT_TRUE(settle([&] { return checker->reachableReturn() == ZKLumoraReachable::kReachable; }));
    // Clearing the flag turns "reachable" into "responded": the check has ended, but without
    // internet.
    checker->setIsReachable(false);
    ASSERT_EQ(checker->reachableReturn(), ZKLumoraReachable::kResponded);

    for (const auto* title : {"Comment", "Update"}) {
        tapTile(title);
        EXPECT_EQ(driver.alerts(), (Alerts{{"Warning", "This function needs internet ability", {"OK"}}})) << title;
        // The refusal comes before the key is sent, so the receiver has seen nothing beyond the
        // connection's two keys.
        EXPECT_EQ(sentKeys(), (Texts{"100", "112"}));
        driver.tapAlertButton("OK");
    }

    struct Case {
        const char* title;
        int kind;
        std::optional<plat::URL> page;
    };
    // These pages open even though the internet is marked as missing. The number is the type the
    // browser must get: 0 for Web, 1 for Map and for help, 3 for Live.
    const std::vector<Case> cases = {
        {"Web", 0, ZKFunctionURLs::webEntryURLWithDevice(record, appInfo())},
        {"Map", 1, ZKFunctionURLs::mapURLWithDevice(record, appInfo())},
        {"Live", 3, ZKFunctionURLs::tvURLWithDevice(record, appInfo())},
        {"?", 1, ZKFunctionURLs::lumoraHelpURLWithDevice(record, appInfo())},  // the help button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (std::string(c.title) == "?") {
            driver.tap(screen()->mainViewHelpButton());
        } else {
            tapTile(c.title);
        }
        ASSERT_FALSE(streams.empty());
        // The browser is made and set up at the tap, so it can be inspected before the key is
        // answered. It is presented only after the display has started.
        EXPECT_EQ(streams.back()->webViewType(), c.kind);
        EXPECT_EQ(streams.back()->docURL(), c.page);
        EXPECT_TRUE(streams.back()->httpStreaming);
        EXPECT_EQ(streams.back()->delegate(), screen());
        deliverFeatureKey();
        scripted->fire<ZKTransmitterBlock>("startWifi.success");
        clock.advance(1);
        EXPECT_EQ(shownScreen(), streams.back());
        closeShown();
    }

    // With a Chromecast connected, the same Comment tap goes straight to key 101, although the
    // internet state has not changed.
    scripted->setConnectedDevice(ZKChromecastDevice::create(plat::cast::Device{}));
    tapTile("Comment");
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(sentKeys().back(), "101");
}

// Without the site's host (the setting "cloudHost") its pages have nowhere to go: the Web tile and
// the help button show the setting's alert each time and send the receiver nothing.
TEST_F(GridEntryFeaturesTest, SitePagesWithoutTheirHostShowTheSettingAlert) {
    settings.removeMember("cloudHost");
    // The changed settings are written before connecting, so nothing in this test sees the old
    // host.
    home.writeConfig(settings);
    connectWith({{"web", "enable"}});
    // Counted after the connection, so any later call to the transmitter, not just a key, makes
    // the comparison below fail.
    const auto calls = scripted->calls().size();
    const ShownAlert missing{
        "Setting missing", DiscoveryNotices::missingSettingMessage("cloudHost", home.configFile().string()), {"OK"}};
    // "?" stands for the help button. Web comes twice to show that the alert is not held back
    // after its first showing.
    for (const std::string title : {"Web", "?", "Web"}) {
        SCOPED_TRACE(title);
        if (title == "?") {
            driver.tap(screen()->mainViewHelpButton());
        } else {
            tapTile(title);
        }
        clock.advance(1);
        EXPECT_EQ(driver.alerts(), Alerts{missing});
        EXPECT_EQ(scripted->calls().size(), calls);
        // No browser may even be made, because there is no address to give it.
        EXPECT_TRUE(streams.empty());
        EXPECT_EQ(shownScreen(), nullptr);
        ASSERT_TRUE(driver.tapAlertButton("OK"));
        clock.advance(1);
    }
}

TEST_F(GridEntryFeaturesTest, MusicCloudStorageAndPlainWebPages) {
    const auto record =
        connectWith({{"music", "enable"}, {"cloud_storage", "enable"}, {"airview", "enable"}, {"help", "enable"}});
    // The playlist opens at once and keeps its place when the display fails.
    tapTile("Music");
    clock.advance(1);
    // The playlist is on screen before key 101 has been answered. Other features wait for the
    // display.
    const auto music = std::dynamic_pointer_cast<FeatureStandIn>(shownScreen());
    ASSERT_TRUE(music);
    EXPECT_EQ(music->name, "music");
    EXPECT_TRUE(isPicture(music->startImage(), "Lumora2_startStreaming_TV"));
    deliverFeatureKey();
    scripted->fire<ZKTransmitterFailureBlock>(
        "startWifi.failure",
        std::optional<plat::Error>(plat::Error{kZKGenericDeviceDataTransmitterErrorDomain, 3, "no", {}}));
    clock.advance(1);
    // The failure shows its alert, but the playlist stays, and it is the same object as before.
    EXPECT_EQ(shownScreen(), music);
    driver.tapAlertButton("OK");
    closeShown();

    // The change comes between 7.1 and 8.0. The case "10.0" guards the comparison: as text it
    // would sort before "8.0" and wrongly choose the Dropbox list.
    for (const auto& [version, name] :
         std::vector<std::pair<std::string, std::string>>{{"7.1", "dropboxDocListViewController"},
                                                          {"8.0", "cloudStorageViewController"},
                                                          {"10.0", "cloudStorageViewController"}}) {
        plat::DeviceInfo::shared().pinSystemVersion(version);
        const auto made = std::dynamic_pointer_cast<FeatureStandIn>(
            screen()->createFeatureViewController(ZKLumoraGridEntryViewController::kFeatureCloudStorage));
        ASSERT_TRUE(made) << version;
        EXPECT_EQ(made->name, name) << version;
    }

    // Plain web pages need neither key nor display.
    const auto keys = sentKeys();
    struct Case {
        const char* title;
        std::optional<plat::URL> url;
        std::optional<int> type;
    };
    // Air View must leave the page type unset, which is not the same as setting 0, while Help sets
    // 4.
    const std::vector<Case> cases = {
        {"Air View", ZKFunctionURLs::airViewURLWithDevice(record), std::nullopt},
        {"Help", ZKFunctionURLs::helpURLWithDevice(record, appInfo()), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        tapTile(c.title);
        clock.advance(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<ZKRotatableViewController>(overMain()));
        ASSERT_FALSE(webPages.empty());
        EXPECT_EQ(shownScreen(), webPages.back());
        EXPECT_EQ(webPages.back()->url, c.url);
        EXPECT_EQ(webPages.back()->webViewType, c.type);
        closeShown();
    }
    EXPECT_EQ(sentKeys(), keys);
    // The one start belongs to the playlist above, so neither web page asked for a display.
    EXPECT_EQ(scripted->calls("startWifi").size(), 1u);
}

TEST_F(GridEntryFeaturesTest, TheRadioPageComesFromTheBrowsersOwnServer) {
    const auto record = connectWith({{"radio", "enable"}});
    tapTile("Radio");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]->webViewType(), 7);
    // The page address is built on what the browser's own getServerUrl returns, so the browser has
    // to exist before its address can be made.
    EXPECT_EQ(streams[0]->docURL(), ZKFunctionURLs::radioURL("http://127.0.0.1:8089/", record, appInfo()));
    // The address must be in place before anything loads the browser's view, so setting up must
    // not touch that view first.
    EXPECT_TRUE(streams[0]->docURLBeforeViewLoaded);
}

TEST_F(GridEntryFeaturesTest, SupportListsOpenWhenTheirRowsAreIn) {
    const auto record = connectWith({{"dlna", "enable"}});
    support::MockCloud cloud;
    writeSettings(cloud.settings());
    cloud.script("/dlna", 200, R"({"0": [{"package_name": "A"}]})");
    auto downloader = ZKLumoraSupportListJsonDownloader::create(record, screen()->view());
    screen()->setJsonDownloader(downloader);
    // True only when the list has the right type, the connected receiver, its single scripted row
    // and form sheet presentation. Any missing part gives false.
    const auto listShown = [&] {
        auto list = std::dynamic_pointer_cast<ZKLumoraSupportListTableViewController>(shownScreen());
        return list && list->supportListType() == "DLNA" && list->remoteHost() == record &&
               list->rowObjects().size() == 1 &&
               overMain()->modalPresentationStyle() == plat::ui::ModalPresentationStyle::FormSheet;
    };

    // Not loaded yet: a HUD, and a new try every 3 s until the rows are in.
    tapTile("DLNA", true);
    EXPECT_EQ(hudTexts(), Texts{"Please Wait..."});
    // The first retry comes at 3 s and finds no rows, so the notice stays and nothing opens.
    clock.advance(3);
    EXPECT_EQ(hudTexts(), Texts{"Please Wait..."});
    EXPECT_FALSE(overMain());
    clock.advance(1);
    downloader->loadJSONSupportListFromURL(plat::URL::parse(cloud.url("/dlna")), "DLNA");
    // Rows arrive over a real loopback connection, so they are waited for with settle, not with
    // the manual clock.
    ASSERT_TRUE(settle([&] { return downloader->supportListRowObjects().count("DLNA") > 0; }));
    // The clock stands at 4 s after the tap, so 2 more bring the second retry at 6 s, which finds
    // the rows. The extra second lets the sheet come up.
    clock.advance(2);
    clock.advance(1);
    EXPECT_TRUE(listShown());
    EXPECT_TRUE(hudTexts().empty());
    const auto keys = sentKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "101"), 0) << "the list sends its own keys";
    EXPECT_TRUE(scripted->calls("startWifi").empty());
    closeShown();

    // The receiver's message opens it too, compared whole.
    screen()->didReceiveMessage("STATUS_DLNA_ON ", nullptr);
    clock.advance(1);
    EXPECT_FALSE(overMain());
    screen()->didReceiveMessage("status_dlna_on", nullptr);
    clock.advance(1);
    EXPECT_TRUE(listShown());
    closeShown();

    // A list that never comes: five more tries, then the warning.
    screen()->displaySupportListTableViewControllerWithType("LumoAir");
    // Retries fall at 3, 6, 9, 12 and 15 s. At 14.9 s four have failed and the notice is still up.
    // The last 0.1 s brings the fifth, which swaps the notice for the warning.
    clock.advance(14.9);
    EXPECT_EQ(hudTexts(), Texts{"Please Wait..."});
    EXPECT_TRUE(driver.alerts().empty());
    clock.advance(0.1);
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_EQ(driver.alerts(), (Alerts{{"Warning", "This function needs internet ability", {"OK"}}}));
    driver.tapAlertButton("OK");

    // Going to the background ends the wait.
    screen()->displaySupportListTableViewControllerWithType("LumoAir");
    clock.advance(1);
    EXPECT_EQ(hudTexts(), Texts{"Please Wait..."});
    driver.enterBackground();
    // 20 s is past the fifth retry at 15 s, so a wait that had survived the background would have
    // shown its warning by now.
    clock.advance(20);
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_TRUE(driver.alerts().empty());
}

// Without the cloud's host the lists can never come: the setting alert says so at once, every
// time, and the grid is free. With it, the wait holds nothing: another tile opens and ends it.
TEST_F(GridEntryFeaturesTest, SupportListsNeverHoldTheGrid) {
    settings.removeMember("cloudHost");
    home.writeConfig(settings);
    connectWith({{"dlna", "enable"}, {"lumoair", "enable"}, {"photo", "enable"}});
    const auto missing =
        ShownAlert{"Setting missing",
                   DiscoveryNotices::missingSettingMessage("cloudHost", plat::Settings::defaultFile().string()),
                   {"OK"}};
    // The second round shows that the alert is not limited to once and that the first tap left no
    // wait behind.
    for (int time = 0; time < 2; ++time) {
        tapTile("DLNA", true);
        EXPECT_TRUE(hudTexts().empty());
        EXPECT_EQ(driver.alerts(), Alerts{missing});
        ASSERT_TRUE(driver.tapAlertButton("OK"));
    }
    // Longer than the 15 s that a full set of retries takes.
    clock.advance(20);
    EXPECT_TRUE(driver.alerts().empty()) << "no retry, no internet warning";
    tapTile("Photo");
    EXPECT_EQ(sentKeys().back(), "101");
    deliverFeatureKey();

    support::MockCloud cloud;
    // The settings now name the mock cloud, so the host is known and the tap starts a real wait
    // instead of the setting alert.
    writeSettings(cloud.settings());
    tapTile("LumoAir", true);
    EXPECT_EQ(hudTexts(), Texts{"Please Wait..."});
    const auto keys = sentKeys().size();
    // The tap on Photo both ends the wait and sends its own key 101. The 20 s below confirm that
    // no retry was left running.
    tapTile("Photo");
    EXPECT_EQ(sentKeys().size(), keys + 1) << "the tile under the HUD answered";
    EXPECT_TRUE(hudTexts().empty());
    clock.advance(20);
    EXPECT_TRUE(driver.alerts().empty()) << "the wait ended with the other tile";
}

// A sheet over the grid holds it: a tile tapped behind the supported-app list or the video player
// sends nothing to the receiver and opens nothing; once the sheet is gone the tile works again.
TEST_F(GridEntryFeaturesTest, ATileBehindASheetDoesNothing) {
    const auto record = connectWith({{"dlna", "enable"}, {"photo", "enable"}});
    support::MockCloud cloud;
    writeSettings(cloud.settings());
    cloud.script("/dlna", 200, R"({"0": [{"package_name": "A"}]})");
    auto downloader = ZKLumoraSupportListJsonDownloader::create(record, screen()->view());
    screen()->setJsonDownloader(downloader);
    downloader->loadJSONSupportListFromURL(plat::URL::parse(cloud.url("/dlna")), "DLNA");
    // The rows are loaded beforehand so that the DLNA tile opens its sheet directly, without the
    // retry wait.
    ASSERT_TRUE(settle([&] { return downloader->supportListRowObjects().count("DLNA") > 0; }));

    // The two sheets come up in different ways, one from a footer tile and one presented directly,
    // so the rule cannot depend on how a sheet was opened.
    const std::vector<std::pair<std::string, std::function<void()>>> sheets = {
        {"supported-app list", [&] { tapTile("DLNA", true); }},
        {"video player",
         [&] {
             auto player = NavigationController::create(plat::ui::create<ZKMediaPlayerViewController>());
             player->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
             screen()->presentViewController(player, true);
         }},
    };
    for (const auto& [name, open] : sheets) {
        SCOPED_TRACE(name);
        open();
        clock.advance(2);  // the sheet is up and its own keys are out
        const auto sheet = overMain();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FormSheet);
        // The baseline is taken after the sheet has settled, so the keys it sends itself are not
        // counted against the tapped tile.
        const auto keys = sentKeys();
        const auto starts = scripted->calls("startWifi").size();

        tapTile("Photo");
        clock.advance(1);
        EXPECT_EQ(sentKeys(), keys);
        EXPECT_EQ(scripted->calls("startWifi").size(), starts);
        // The same sheet must still be there, neither replaced nor covered by the feature.
        EXPECT_EQ(overMain(), sheet);
        closeShown();
    }
    const auto keys = sentKeys().size();
    tapTile("Photo");
    // One more key after both sheets are gone: the taps made behind them were dropped and not
    // saved for later.
    EXPECT_EQ(sentKeys().size(), keys + 1);
    EXPECT_EQ(sentKeys().back(), "101");
}

TEST_F(GridEntryFeaturesTest, PreferenceShowsTheSettingsSwitches) {
    plat::ui::Storyboard::registerStoryboard(
        ZKLumoraEntryStoryboards::kPreferenceIdentifier,
        {ZKLumoraEntryStoryboards::kPreferenceIdentifier, {{ZKLumoraEntryStoryboards::kPreferenceIdentifier, [] {
                                                                // The conversion to the base pointer is written out
                                                                // so that the lambda returns exactly the type a
                                                                // storyboard factory gives.
                                                                return std::shared_ptr<plat::ui::ViewController>(
                                                                    ZKLumoraEntryStoryboards::makePreferenceScreen());
                                                            }}}});
    connectWith({{"preference", "enable"}});
    tapTile("Preference");
    clock.advance(1);
    const auto settings = std::dynamic_pointer_cast<plat::ui::SettingsViewController>(overMain());
    ASSERT_TRUE(settings);
    for (const auto& key : {kLumoraPreferenceAllowRequest, kLumoraPreferenceDoNotDisturb}) {
        EXPECT_TRUE(settings->switchForKey(key)) << key;
    }
    EXPECT_EQ(settings->tableView()->numberOfRowsInSection(1), 1) << "the version row";
    const auto preferred = settings->switchForKey(kLumoraPreferencePreferredDevice);
    ASSERT_TRUE(preferred);
    // The switch starts off, so the tap below is what turns it on. It is read from the user
    // defaults, where the app itself looks.
    EXPECT_FALSE(plat::UserDefaults::standard().boolForKey(kLumoraPreferencePreferredDevice));
    driver.tap(preferred);
    EXPECT_TRUE(plat::UserDefaults::standard().boolForKey(kLumoraPreferencePreferredDevice));
    EXPECT_TRUE(plat::UserDefaults::standard().objectForKey(kLumoraPreferencePreferredDeviceSerialzationData))
        << "the app keeps the selected receiver as the preferred one";
}

TEST_F(GridEntryFeaturesTest, TheGameTileOpensTheInstalledGame) {
    connectWith({{"game", "enable"}});
    tapTile("Game");
    // Without an installed creator the tile does nothing and leaves no controller behind.
    EXPECT_FALSE(screen()->tavroMainViewController());
    // A plain shared integer is enough, since the test compares only the pointer that the main
    // screen keeps.
    auto game = std::make_shared<int>(7);
    ZKPartyGameEntry::setCreateDuvoReve([game] { return game; });
    tapTile("Game");
    EXPECT_EQ(screen()->tavroMainViewController(), game);
    // The game needs no display: neither tap sent key 101, and only the connection's own keys are
    // there.
    EXPECT_EQ(sentKeys(), (Texts{"100", "112"}));
    EXPECT_TRUE(scripted->calls("startWifi").empty());
}

}  // namespace
