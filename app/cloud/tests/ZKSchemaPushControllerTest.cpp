/*
 * Checks what ZKSchemaPushController sends to the cloud for the receiver in use, and how its
 * records are kept, counted and refreshed. A fixture test usually gives the controller a device,
 * starts an update and waits for the loopback cloud to hold the uploads, then decrypts them with
 * the key written to the configuration. A second loopback service plays the receiver, whose pages
 * supply the phone's address and the receiver's information. The push controller, the receiver's
 * port, the alert flags and the analytics are shared by the process, so they are reset around each
 * fixture test.
 */
#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/cloud/ZKSchemaBaseInfo.h"
#include "app/cloud/ZKSchemaDongleInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/cloud/ZKSchemaScreenInfoController.h"
#include "app/cloud/ZKSchemaWebVideoInfoController.h"
#include "app/cloud/ZKSchemaWebVideoReportInfoController.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/MockCloud.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using plat::testing::waitUntil;
using support::RecordedRequest;

// Written to the configuration as the key to encrypt with and used again to open the uploads, so
// both sides have to take it from here.
const std::string kTestKey = "31415926535897932384626433832795";

// The receiver's own web pages: its view of the phone's address and its information file.
class ReceiverPages {
public:
    ReceiverPages()
        : m_service([this](const RecordedRequest& request) -> std::shared_ptr<plat::http::HttpResponse> {
              // The handler reads the address under the same lock as setAddress, because a test
              // may change it while the service is answering.
              std::lock_guard lock(m_mutex);
              if (request.path == "/cgi-bin/get_my_mac.cgi") {
                  return support::LoopbackHttpService::text(address, 200, "text/plain");
              }
              if (request.path == "/dongleInfo.json") {
                  return support::LoopbackHttpService::json(info);
              }
              return nullptr;
          }) {
        info["deviceid"] = "00AABBCCDDEE";
        info["firmware"] = "1.2.3";
        info["features"] = plat::Value(Json::arrayValue);
        info["features"].append("airplay");
    }
    void setAddress(const std::string& text) {
        std::lock_guard lock(m_mutex);
        address = text;
    }
    uint16_t port() const { return m_service.port(); }
    std::vector<RecordedRequest> requests() const { return m_service.requests(); }

    plat::Value info{Json::objectValue};

private:
    std::mutex m_mutex;
    std::string address = "5C:F9:38:A1:B2:C3";
    // Declared last, so that the lock, the address and the information exist before the service
    // can call its handler, and outlive it on destruction.
    support::LoopbackHttpService m_service;
};

// Builds a receiver on the loopback address, so its pages are looked up at the port the fixture
// sets. With no id the "deviceid" parameter is left out altogether, not set to an empty text.
std::shared_ptr<ZKGenericDevice> dongle(std::optional<std::string> deviceId) {
    auto host = ZKRemoteHost::create();
    host->setIpAddress("127.0.0.1");
    host->setHostName("Living Room");
    host->setSrcvers("1.2.3");
    ZKPrototypeDevice::StringDictionary parameters{{"family", "lumora"}};
    if (deviceId) {
        parameters["deviceid"] = *deviceId;
    }
    host->setParameters(parameters);
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(host);
    return device;
}

class SchemaPush : public ::testing::Test {
protected:
    SchemaPush() {
        // The configuration is written before the shared controller is fetched, and the controller
        // is reset first so that no test goes on with the one before it.
        configure("fixed:25.03300000,121.56540000", true);
        ZKSchemaPushController::resetForTesting();
        push = ZKSchemaPushController::sharedInstance();
        // Location alerts show once per process, so without this a test would depend on whether an
        // earlier one had already shown them.
        ZKSchemaAppInfoController::resetAlertsForTesting();
        ZKSchemaBaseInfoController::setReceiverWebPort(receiver.port());
        plat::services::Analytics::resetForTesting();
        plat::services::Analytics::shared().startSession("test");
    }
    ~SchemaPush() override {
        // The port is a process-wide setting. It goes back to its default because this fixture's
        // receiver is about to disappear.
        ZKSchemaBaseInfoController::setReceiverWebPort(ZKSchemaBaseInfoController::kDefaultReceiverWebPort);
        ZKSchemaPushController::resetForTesting();
    }
    void configure(const std::string& locationMode, bool withKey) {
        // Starts from the mock cloud's own settings, so uploads reach the loopback service. The
        // whole file is written anew, so leaving out the key here removes one written earlier.
        plat::Value settings = cloud.settings();
        settings["locationMode"] = locationMode;
        if (withKey) {
            settings["schemaPushKey"] = kTestKey;
        }
        home.writeConfig(settings);
    }
    // Waits until the cloud holds `count` uploads to the path and gives them.
    std::vector<RecordedRequest> uploads(const std::string& path, size_t count) {
        EXPECT_TRUE(waitUntil([&] { return cloud.requestsTo(path).size() >= count; })) << path;
        // The half second gives surplus uploads time to arrive. The result can therefore hold more
        // than `count` entries, and callers compare its exact size.
        clock.advance(0.5);
        return cloud.requestsTo(path);
    }
    // The record in an upload's envelope, decrypted by openssl and read by jq.
    static plat::Value opened(const RecordedRequest& upload) {
        auto record = support::MockCloud::openedRecord(upload, kTestKey);
        // A record that can't be opened is reported here with the body, and an empty value is
        // returned so that the test can go on.
        EXPECT_TRUE(record) << upload.body;
        return record.value_or(plat::Value());
    }

    // Members are destroyed from the bottom up, so the controller reference goes first, and the
    // home folder outlives everything that may still use it.
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    support::MockCloud cloud;
    ReceiverPages receiver;
    std::shared_ptr<ZKSchemaPushController> push;
};

TEST_F(SchemaPush, ADongleSendsTheEncryptedAppRecordThenItsOwnInformation) {
    push->setDeviceHost(dongle("00AABBCCDDEE"));
    push->startUpdateInfos();
    // The receiver's information is sent after the app record, so waiting for it is enough: the
    // app upload is already there and is read without a second wait.
    auto receiverUploads = uploads("/dongleinfo_rx.php", 1);
    auto appUploads = cloud.requestsTo("/appinfo_rx.php");
    ASSERT_EQ(appUploads.size(), 1u);
    EXPECT_EQ(appUploads[0].method, "POST");
    EXPECT_EQ(appUploads[0].query(),
              (std::map<std::string, std::string>{{"type", "lumora"}, {"dongle", "00AABBCCDDEE"}}));

    plat::Value record = opened(appUploads[0]);
    EXPECT_EQ(record["schema_version"], "4");
    EXPECT_EQ(record["mac_address"], "5C:F9:38:A1:B2:C3");
    EXPECT_EQ(record["location"]["latitude"], "25.03300000");
    EXPECT_EQ(record["location"]["longitude"], "121.56540000");
    EXPECT_EQ(record["use_count"].size(), 27u);
    EXPECT_EQ(record["use_time"].size(), 27u);

    ASSERT_EQ(receiverUploads.size(), 1u);
    // This upload names the phone by the address that the receiver's page gave, while the app
    // upload above names the receiver by its device id.
    EXPECT_EQ(receiverUploads[0].query(),
              (std::map<std::string, std::string>{{"type", "lumora"}, {"app", "5C:F9:38:A1:B2:C3"}}));
    EXPECT_EQ(plat::parseJson(receiverUploads[0].body), receiver.info);  // as fetched, no envelope
    // One request for the address page and one for the information file.
    EXPECT_EQ(receiver.requests().size(), 2u);

    auto events = plat::services::Analytics::shared().events();
    ASSERT_FALSE(events.empty());
    // The event's name ends with the controller's class, and its parameter holds the app record as
    // JSON text, which has to be parsed before it is compared with the record itself.
    EXPECT_EQ(events[0].name, "didInfoControllerFinishUpdate, class:ZKSchemaAppInfoController");
    ASSERT_EQ(events[0].parameters.count("infoCotnroller.InfoDictionary"), 1u);
    EXPECT_EQ(plat::parseJson(events[0].parameters.at("infoCotnroller.InfoDictionary")), push->appInfo());
}

TEST_F(SchemaPush, AScreenBoxSendsOnlyTheAppRecordAndControllersFollowTheReceiver) {
    push->startUpdateInfos();  // no receiver yet
    clock.advance(1);
    EXPECT_TRUE(cloud.requests().empty());

    auto screen = ZKScreenDevice::create(nullptr, {}, {});
    push->setDeviceHost(screen);
    auto app = push->appInfoController();
    auto receiverInfo = push->dongleInfoController();
    auto video = push->webVideoInfoController();
    auto report = push->webVideoReportController();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKSchemaScreenInfoController>(app));
    // Setting the same device again must keep all four controllers, as replacing them would drop
    // whatever a caller had put into one it holds.
    push->setDeviceHost(screen);
    EXPECT_EQ(push->appInfoController(), app);
    EXPECT_EQ(push->dongleInfoController(), receiverInfo);
    EXPECT_EQ(push->webVideoInfoController(), video);
    EXPECT_EQ(push->webVideoReportController(), report);

    push->startUpdateInfos();
    auto appUploads = uploads("/appinfo_rx.php", 1);
    ASSERT_EQ(appUploads.size(), 1u);
    // A screen box is not asked for the phone's address, so the record carries the vendor id
    // instead.
    EXPECT_EQ(opened(appUploads[0])["mac_address"], plat::DeviceInfo::shared().vendorUUID());
    // One more second passes before checking that nothing went to or from the receiver, so that a
    // late request would be caught.
    clock.advance(1);
    EXPECT_TRUE(receiver.requests().empty());
    EXPECT_TRUE(cloud.requestsTo("/dongleinfo_rx.php").empty());

    push->setDeviceHost(ZKDemoDevice::create());
    EXPECT_NE(push->appInfoController(), app);
    EXPECT_NE(push->dongleInfoController(), receiverInfo);
    EXPECT_NE(push->webVideoInfoController(), video);
    EXPECT_NE(push->webVideoReportController(), report);
}

TEST_F(SchemaPush, CountersCountFromTheStoredTextOrFromZero) {
    push->setDeviceHost(dongle("00AABBCCDDEE"));
    auto app = push->appInfoController();
    // This is a copy of the stored counters. Changing it has no effect until setSchemaInfoObject
    // puts the whole group back under its key.
    plat::Value counts = (*app->infoDictionary())["use_count"];
    counts["photo"] = "7";
    app->setSchemaInfoObject(counts, "use_count");
    plat::Value times = (*app->infoDictionary())["use_time"];
    times["video"] = "1.5";
    app->setSchemaInfoObject(times, "use_time");

    // Counters are kept as text, so they are parsed, increased and written again: "7" becomes "8",
    // and "1.5" plus 2.25 becomes "3.750000", since times are written with six decimals. A key
    // that is not there yet starts from zero.
    app->increaseInfoUseCountForKey("photo");
    app->increaseInfoUseTimeForKey("video", 2.25);
    app->increaseInfoUseCountForKey("social");  // not one of the 27
    app->increaseInfoUseTimeForKey("social", 2.5);
    app->increaseInfoUseCountForKey("music");

    plat::Value record = *app->infoDictionary();
    EXPECT_EQ(record["use_count"]["photo"], "8");
    EXPECT_EQ(record["use_time"]["video"], "3.750000");
    EXPECT_EQ(record["use_count"]["social"], "1");
    EXPECT_EQ(record["use_time"]["social"], "2.500000");
    EXPECT_EQ(record["use_count"]["music"], "1");
    // Stored for good: a new controller reads the same counts.
    push->setDeviceHost(dongle("00AABBCCDDEE"));
    EXPECT_EQ((*push->appInfo())["use_count"]["photo"], "8");
}

TEST_F(SchemaPush, TheRegisteredRecordStandsUntilARefreshStoresOne) {
    auto& device = plat::DeviceInfo::shared();
    // The screen and the machine are pinned before the device is set, because the registered
    // record is made from these facts.
    device.pinScreen({768, 1024}, 2);
    device.pinMachine("iPhone7,2");
    push->setDeviceHost(dongle("00AABBCCDDEE"));
    auto& defaults = plat::UserDefaults::standard();
    auto registered = defaults.objectForKey(kZKLumoraAppInfo);
    ASSERT_TRUE(registered);
    EXPECT_EQ((*registered)["mac_address"], "Unknown_mac_address");
    EXPECT_EQ((*registered)["location"]["latitude"], "0.0");
    EXPECT_EQ((*registered)["use_count"]["photo"], "0");
    EXPECT_EQ((*registered)["use_time"]["photo"], "0.0");
    // Pixels, not points: 768 times the scale of 2 is 1536, and 1024 times 2 is 2048.
    EXPECT_EQ((*registered)["resolution"]["width"], "1536.000000");
    EXPECT_EQ((*registered)["resolution"]["height"], "2048.000000");
    EXPECT_EQ((*registered)["model"], "iPhone 6");
    EXPECT_FALSE((*registered).isMember("regid"));
    // Reads the defaults file itself. objectForKey also answers with registered values, so it
    // can't tell whether a record has been stored.
    auto stored = [&] {
        std::ifstream file(plat::UserDefaults::standardFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    EXPECT_EQ(stored().find(kZKLumoraAppInfo), std::string::npos);

    defaults.setString("abc123", "regid");
    ZKSchemaBaseInfo::updateLumoraAppInfoSchema(kZKLumoraAppInfo);
    EXPECT_NE(stored().find(kZKLumoraAppInfo), std::string::npos);
    // The second refresh finds no "regid" in the defaults. It builds on the stored record, so the
    // old value stays while the language is replaced.
    defaults.removeObjectForKey("regid");
    device.pinLanguage("fr");
    ZKSchemaBaseInfo::updateLumoraAppInfoSchema(kZKLumoraAppInfo);
    auto refreshed = *defaults.objectForKey(kZKLumoraAppInfo);
    EXPECT_EQ(refreshed["regid"], "abc123");  // kept
    EXPECT_EQ(refreshed["language"], "fr");

    // A machine that is not in the table is returned under its own identifier.
    EXPECT_EQ(ZKSchemaBaseInfo::machineName("iPhone99,9"), "iPhone99,9");
    EXPECT_EQ(ZKSchemaBaseInfo::machineName("iPad4,3"), "iPad Air (Cellular)");
    EXPECT_EQ(ZKSchemaBaseInfo::modelName("MacBookPro11,3"), "MacbookProRetina15 late 2013/mid 2014");
}

TEST_F(SchemaPush, WithoutLocationServicesTheWarningShowsOncePerProcess) {
    configure("disabled", true);
    push->setDeviceHost(ZKDemoDevice::create());
    push->startUpdateInfos();
    // The first upload is awaited before the second update starts, so the single alert below
    // stands for two completed updates. The record is still sent, with "0.0" as its latitude.
    uploads("/appinfo_rx.php", 1);
    push->startUpdateInfos();
    auto appUploads = uploads("/appinfo_rx.php", 2);
    EXPECT_EQ(appUploads.size(), 2u);
    EXPECT_EQ(opened(appUploads[1])["location"]["latitude"], "0.0");
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts()[0].title, "Warning");
    EXPECT_EQ(driver.alerts()[0].buttons, std::vector<std::string>{"OK"});
}

TEST_F(SchemaPush, ADeniedPositionShowsTheErrorOncePerProcess) {
    configure("failing:1", true);
    push->setDeviceHost(ZKDemoDevice::create());
    push->startUpdateInfos();
    uploads("/appinfo_rx.php", 1);
    push->startUpdateInfos();
    // A failed position does not hold back the upload: both updates arrive, yet only one alert is
    // shown.
    EXPECT_EQ(uploads("/appinfo_rx.php", 2).size(), 2u);
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{
                                   {"Error",
                                    "Your location service for this application disabled. For better user experince, "
                                    "please turn on location services.",
                                    {"Ok"}}}));
}

TEST_F(SchemaPush, WebVideosAndReportsCarryTheAppsAndReceiversFacts) {
    push->setDeviceHost(dongle(std::nullopt));  // no "deviceid"
    auto video = push->webVideoInfoController();
    video->setSchemaInfoObject("TestAgent/1.0", "user_agent");
    for (const char* url : {"http://v.invalid/1.mp4", "http://v.invalid/2.mp4"}) {
        plat::Value entry(Json::objectValue);
        entry["video_url"] = url;
        entry["category"] = "web";
        video->setStreamViewVideoInfoDictionary(entry);
        // The second entry is set without waiting for the first upload, so each upload has to
        // carry the entry that was current when it was started.
        video->startSchemaInfoUpdate();
    }
    auto videoUploads = uploads("/webvideo_rx.php", 2);
    ASSERT_EQ(videoUploads.size(), 2u);
    plat::Value first = opened(videoUploads[0]);
    plat::Value second = opened(videoUploads[1]);
    EXPECT_NE(first["web_video"], second["web_video"]);
    EXPECT_EQ(second["web_video"][0]["video_url"], "http://v.invalid/2.mp4");
    // With the video entry taken out, the two records must be equal, as everything else comes from
    // the same app and receiver.
    first.removeMember("web_video");
    second.removeMember("web_video");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first["schema_version"], "3");
    EXPECT_EQ(first["dongle_mac_address"], "");
    // This is the host's srcvers, given in dongle(). No information file was fetched in this test.
    EXPECT_EQ(first["firmware_version"], "1.2.3");
    EXPECT_EQ(first["user_agent"], "TestAgent/1.0");
    // No app update has run here, so the address is still the one from the registered record.
    EXPECT_EQ(first["app_mac_address"], "Unknown_mac_address");

    auto report = push->webVideoReportController();
    // A report can't be started before its dictionary is set.
    EXPECT_THROW(report->startSchemaInfoUpdate(), plat::ProgrammingError);
    plat::Value reported(Json::objectValue);
    reported["web_page_url"] = "http://page.invalid/";
    // The app record's version takes precedence over this one, while the page address is passed on
    // as given.
    reported["app_version"] = "0.0.1";
    report->setReportDictionary(reported);
    report->startSchemaInfoUpdate();
    auto reportUploads = uploads("/videoreport_rx.php", 1);
    ASSERT_EQ(reportUploads.size(), 1u);
    plat::Value sent = opened(reportUploads[0]);
    ASSERT_TRUE(push->appInfo());
    EXPECT_EQ(sent["app_version"], (*push->appInfo())["app_version"]);
    EXPECT_NE(sent["app_version"], "0.0.1");
    EXPECT_EQ(sent["web_page_url"], "http://page.invalid/");
    EXPECT_EQ(sent["dongle_mac_address"], "");
}

TEST_F(SchemaPush, ALongAddressPageIsRefusedAndAMissingKeySendsNothing) {
    push->setDeviceHost(dongle("00AABBCCDDEE"));
    push->startUpdateInfos();
    uploads("/dongleinfo_rx.php", 1);
    // At 10240 characters the page is too long to be taken as an address. The one learned in the
    // first update stays in the record.
    receiver.setAddress(std::string(10 << 10, 'A'));
    push->startUpdateInfos();
    // Waits on the receiver's information again because it comes last, then reads the app uploads,
    // whose second entry belongs to the refused page.
    auto appUploads = uploads("/dongleinfo_rx.php", 2);
    appUploads = cloud.requestsTo("/appinfo_rx.php");
    ASSERT_EQ(appUploads.size(), 2u);
    EXPECT_EQ(opened(appUploads[1])["mac_address"], "5C:F9:38:A1:B2:C3");

    // The same controller stays in use, so the missing key has to be noticed when the update
    // starts.
    configure("fixed:1,2", false);
    plat::LogCapture log;
    size_t before = cloud.requests().size();
    push->startUpdateInfos();
    clock.advance(2);
    EXPECT_EQ(cloud.requests().size(), before);
    EXPECT_TRUE(log.contains("Schema push: the setting \"schemaPushKey\" is missing; nothing is sent."));
}

TEST(SchemaBaseInfoController, TheBaseAndMissingPartsAreProgrammingErrors) {
    TestHome home;
    struct Sink : ZKLumoraSchemaBaseInfoDelegate {
        void didInfoControllerFinishUpdate(const std::shared_ptr<ZKSchemaBaseInfoController>&,
                                           const std::optional<plat::Value>&) override {}
    };
    auto sink = std::make_shared<Sink>();
    // Missing parameters are refused at creation, and so is a missing delegate. An empty set of
    // parameters is accepted, and then fails only when an update needs the receiver.
    EXPECT_THROW(ZKSchemaAppInfoController::create(sink, std::nullopt), plat::ProgrammingError);
    EXPECT_THROW(ZKSchemaAppInfoController::create({}, ZKSchemaBaseInfoController::Parameters{}),
                 plat::ProgrammingError);
    auto screen = ZKSchemaScreenInfoController::create(sink, ZKSchemaBaseInfoController::Parameters{});
    EXPECT_THROW(screen->startSchemaInfoUpdate(), plat::ProgrammingError);  // no receiver
    auto receiverInfo = ZKSchemaDongleInfoController::create(sink, ZKSchemaBaseInfoController::Parameters{});
    EXPECT_THROW(receiverInfo->setSchemaInfoObject("x", "y"), plat::ProgrammingError);
    auto video = ZKSchemaWebVideoInfoController::create(sink, ZKSchemaBaseInfoController::Parameters{});
    // The null entry is accepted here and refused only when the update starts.
    video->setStreamViewVideoInfoDictionary(plat::Value());
    EXPECT_THROW(video->startSchemaInfoUpdate(), plat::ProgrammingError);
}

}  // namespace
