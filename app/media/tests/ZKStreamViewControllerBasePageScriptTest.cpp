// What a page in the sending web browser is given after each load, on the scripted web with the
// scripted transmitter: the page variables per receiver and app-info record, the quality
// preference per kind of receiver, and when the script is evaluated.

#include "app/cloud/ZKSchemaBaseInfo.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/media/tests/StreamBrowserFixture.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/web/FakeWeb.h"

#include <algorithm>
#include <regex>
#include <set>

namespace {

constexpr const char* kPageScriptPage = "http://127.0.0.1:8080/page/";

using Statements = std::set<std::string>;

// The tests set up the receiver and the stored defaults first, open a page on the fake web and
// then read back the last injected script. A fact that changes after the load can show up only in
// a later injection.
class StreamPageScriptTest : public StreamBrowserFixture {
protected:
    StreamPageScriptTest() {
        // The pinned country makes the expected ZK_LOCALE value "TW" independent of the machine
        // that runs the tests.
        plat::DeviceInfo::shared().pinCountry("TW");
        web.addPage(kPageScriptPage, {.documentSize = {1024, 768}});
    }
    ~StreamPageScriptTest() override {
        // The browser is closed before the shared objects are reset, so it does not see them
        // change underneath it. The resets keep the device host and the pinned country out of the
        // next test, because both live in process-wide instances.
        close();
        ZKSchemaPushController::resetForTesting();
        plat::DeviceInfo::resetForTesting();
    }
    std::shared_ptr<ZKGenericDevice> receiver() const {
        // Gives null when the connected device is not a ZKGenericDevice. describeReceiver
        // dereferences the result, so such a device has to be selected before it is called.
        return std::dynamic_pointer_cast<ZKGenericDevice>(transmitter->connectedDevice());
    }
    // Gives the receiver a control channel with these facts.
    void describeReceiver(const std::optional<std::string>& hostName,
                          const ZKPrototypeDevice::StringDictionary& parameters,
                          const std::optional<std::string>& firmware) {
        // A new host replaces the earlier one as a whole, so facts from a previous description do
        // not linger. nullopt stands for a fact the receiver did not report.
        auto host = ZKRemoteHost::create();
        host->setIpAddress("127.0.0.1");
        host->setHostName(hostName);
        host->setParameters(parameters);
        host->setSrcvers(firmware);
        receiver()->setRemoteHost(host);
    }
    // The statements before the detection script of the last evaluated script.
    Statements injected() const {
        EXPECT_FALSE(web.scripts().empty());
        // EXPECT_FALSE records the failure but does not leave the function, and back() on an empty
        // list is undefined, hence the early return.
        if (web.scripts().empty()) {
            return {};
        }
        std::string script = web.scripts().back();
        const auto& detection = screen->urlDivertJavascript();
        EXPECT_FALSE(detection.empty());
        EXPECT_TRUE(script.ends_with(detection));
        script.resize(script.size() - detection.size());
        // The value is either a quoted string, in which escaped characters and semicolons may
        // occur, or a bare run up to the next semicolon. ZK_LOCALE="TW" takes the first branch and
        // ZK_VIDEO_QUALITY_PREFERENCE=1 the second.
        static const std::regex statement(R"(var [A-Z_]+=(?:"(?:[^"\\]|\\.)*"|[^;"]*);)");
        // A set ignores the order of the statements, and a repeated statement would count once.
        Statements found;
        for (std::sregex_iterator it(script.begin(), script.end(), statement), end; it != end; ++it) {
            found.insert(it->str());
        }
        // Removing every recognised statement must leave nothing, so malformed text between the
        // variables fails the test instead of being skipped by the search.
        std::string rest = std::regex_replace(script, statement, "");
        EXPECT_EQ(rest, "") << "not a statement";
        return found;
    }
    // The address contains the port the server happens to listen on, so it is asked of the open
    // screen and cannot be a constant.
    std::string serverStatement() const { return "var ZK_INTERNAL_SERVER_URL=\"" + screen->getServerUrl() + "\";"; }
    // Injections so far (the screen also evaluates scripts of its own).
    size_t evaluated() const {
        return std::ranges::count_if(web.scripts(), [](const std::string& script) {
            return script.find("var ZK_INTERNAL_SERVER_URL=") != std::string::npos;
        });
    }

    plat::web::FakeWeb web;
};

TEST_F(StreamPageScriptTest, TheFirstMissingValueEndsTheVariables) {
    // These two and the server statement, which expected() adds once a screen is open, are the
    // three that appear whatever the receiver is.
    const Statements first3 = {"var ZK_VIDEO_QUALITY_PREFERENCE=1;", "var ZK_LOCALE=\"TW\";"};
    auto expected = [&](Statements more) {
        more.insert(first3.begin(), first3.end());
        more.insert(serverStatement());
        return more;
    };

    // No receiver at all.
    registry->setSelectedDevice(nullptr);
    open(0, kPageScriptPage);
    EXPECT_EQ(injected(), expected({}));
    close();

    // A receiver that reported no host name.
    support::selectScriptedReceiver(*registry, transmitter);
    open(0, kPageScriptPage);
    EXPECT_EQ(injected(), expected({}));
    close();

    // A dongle with all its facts, before any app-info record.
    describeReceiver("Lumora-1234", {{"deviceid", "AA:BB:CC:00:11:22"}}, "130.2");
    const Statements dongle = {"var ZK_DONGLE_SSID=\"Lumora-1234\";", "var ZK_DONGLE_MAC=\"AA:BB:CC:00:11:22\";",
                               "var ZK_DONGLE_FIRMWARE=\"130.2\";"};
    open(0, kPageScriptPage);
    // Six statements: the three leading ones and the dongle's three. The absent app-info record
    // ends the list here, so ZK_JS_VERSION is left out too, although the script's version is
    // known.
    EXPECT_EQ(injected(), expected(dongle));
    close();

    // And with the app-info record: all eleven.
    ZKSchemaPushController::sharedInstance()->setDeviceHost(receiver());
    plat::Value record(Json::objectValue);
    record["mac_address"] = "02:00:00:00:00:01";
    record["app_version"] = "2.3.1";
    record["os_version"] = "Linux 6.1";
    record["model"] = "pc";
    plat::UserDefaults::standard().setObject(record, kZKLumoraAppInfo);
    open(0, kPageScriptPage);
    // Three leading, three dongle and five app statements make the eleven. Four of the five repeat
    // members of the record; ZK_JS_VERSION is the version found in the detection script itself, as
    // the last check confirms.
    auto all = expected(dongle);
    all.insert({"var ZK_APP_MAC=\"02:00:00:00:00:01\";", "var ZK_APP_VERSION=\"2.3.1\";",
                "var ZK_OS_VERSION=\"Linux 6.1\";", "var ZK_MOBILE_DEVICE=\"pc\";", "var ZK_JS_VERSION=\"1.0\";"});
    EXPECT_EQ(injected(), all);
    EXPECT_EQ(ZKStreamViewControllerBase::getJsVersion(screen->urlDivertJavascript()), "1.0");
}

TEST_F(StreamPageScriptTest, AMusicDongleKeepsItsOwnQualityPreference) {
    auto& defaults = plat::UserDefaults::standard();
    describeReceiver("Lumora-Music", {{"type", "music"}, {"family", "lumora"}}, std::nullopt);
    open(0, kPageScriptPage);
    EXPECT_TRUE(screen->isMusicDevice());
    // The page is given the inverse of the stored flag: the music key is registered as true, which
    // yields 0, and the tap below stores false, which yields 1.
    EXPECT_TRUE(injected().contains("var ZK_VIDEO_QUALITY_PREFERENCE=0;"));  // the registered default

    const size_t before = evaluated();
    EXPECT_TRUE(screen->videoQualityBarButtonItem()->tap());
    // The toggle evaluates the script at once in the page already shown, without a reload.
    EXPECT_EQ(evaluated(), before + 1);
    EXPECT_TRUE(injected().contains("var ZK_VIDEO_QUALITY_PREFERENCE=1;"));
    EXPECT_FALSE(defaults.boolForKey(ZKStreamViewControllerBase::kMusicDeviceQualityPreferenceKey));
    // This key is false by default, so the check shows that the music toggle left it alone.
    EXPECT_FALSE(defaults.boolForKey(ZKStreamViewControllerBase::kQualityPreferenceKey));
    EXPECT_EQ(screen->videoQualityBarButtonItem()->image(), plat::ui::imageNamed("video_hq"));
    close();

    // Any other receiver toggles the other key only.
    describeReceiver("Lumora-TV", {{"type", "dongle"}, {"family", "lumora"}}, std::nullopt);
    open(0, kPageScriptPage);
    EXPECT_FALSE(screen->isMusicDevice());
    // The other key starts at false, so one toggle stores true and the page gets 0. The music key
    // must keep the false left by the first half of the test.
    screen->videoQualityAction();
    EXPECT_TRUE(injected().contains("var ZK_VIDEO_QUALITY_PREFERENCE=0;"));
    EXPECT_TRUE(defaults.boolForKey(ZKStreamViewControllerBase::kQualityPreferenceKey));
    EXPECT_FALSE(defaults.boolForKey(ZKStreamViewControllerBase::kMusicDeviceQualityPreferenceKey));
    EXPECT_EQ(screen->videoQualityBarButtonItem()->image(), plat::ui::imageNamed("video_lq"));
}

TEST_F(StreamPageScriptTest, WithoutStreamingOnlyTheQualityToggleInjects) {
    // The screen is built by hand because streaming has to be switched off before it is presented
    // and starts its first load.
    screen = plat::ui::create<ZKStreamViewControllerBase>();
    screen->setWebViewType(0);
    screen->setDocURL(plat::URL::parse(kPageScriptPage));
    screen->setEnableHTTPStreaming(false);
    navigation = plat::ui::NavigationController::create(screen);
    root->presentViewController(navigation, false);
    clock.advance(0);
    screen->reload();
    clock.advance(2);
    // One load comes from presenting the screen and one from reload(); neither of them may inject
    // anything.
    EXPECT_EQ(web.loads().size(), 2u);
    EXPECT_EQ(evaluated(), 0u);
    screen->videoQualityAction();
    EXPECT_EQ(evaluated(), 1u);
}

}  // namespace
