// The main screen against a whole fake dongle on loopback: the connection and what follows it, the
// receiver's messages, host control as host and as guest, the background, foreground and
// termination rules, the first-run guide, the logo and the debug-mode press.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/receivers/ImageLookup.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/shell/ZKHostControlController.h"
#include "app/shell/ZKNotificationNames.h"
#include "app/shell/ZKPartyGameEntry.h"
#include "app/shell/tests/GridEntryFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/Subprocess.h"
#include "tests/support/graphics/Contrast.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace {

using plat::ui::testing::ShownAlert;
using Texts = std::vector<std::string>;

class GridEntryScreenTest : public GridEntryFixture {
protected:
    // Launches with the record selected and waits until keys 100 and 112 went out.
    void launchConnected(const std::shared_ptr<ZKGenericDevice>& record) {
        select(record);
        ASSERT_TRUE(launch());
        ASSERT_TRUE(settle([&] { return keys() == Texts{"1:100", "1:112"}; })) << ::testing::PrintToString(keys());
        ASSERT_TRUE(settle([&] { return hudTexts().empty(); }));
    }
    // Sends a JSON-RPC request from the receiver.
    void request(const std::string& method, const std::string& params, int id) {
        dongle.dongle().sendJsonrpc(R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params +
                                    R"(,"id":)" + std::to_string(id) + "}");
    }
    // The phone's texts for one method.
    Texts sent(const std::string& method) {
        Texts texts;
        for (const auto& text : dongle.dongle().jsonrpcTexts()) {
            const auto message = plat::parseJson(text);
            if (message && message->isObject() && (*message)["method"] == method) {
                texts.push_back(text);
            }
        }
        return texts;
    }
    // Connects a host-control dongle that assigns this computer `role`.
    void launchWithRole(const std::string& role) {
        plat::Value service;
        service["result"]["photo"] = "enable";
        dongle.dongle().answerMethod("common.get_service", service);
        select(dongleRecord(true));
        ASSERT_TRUE(launch());
        ASSERT_TRUE(settle([&] { return sent("common.set_device_description").size() == 1; }));
        request("common.assign_role", R"({"role":")" + role + R"("})", 1);
        ASSERT_TRUE(settle([&] { return keys() == Texts{"1:100", "1:112"}; }));
    }
    void ask(const std::string& ip, const std::string& name, int id) {
        request("common.ask_request_stream", R"({"ip_address":")" + ip + R"(","hostname":")" + name + R"("})", id);
    }
    // The host's answers ("<ip> <result>"), in order.
    Texts answers() {
        Texts found;
        for (const auto& text : sent("common.answer_request_stream")) {
            const auto params = (*plat::parseJson(text))["params"];
            found.push_back(params["ip_address"].asString() + " " + params["result"].asString());
        }
        return found;
    }
    // Launches with a Cast device on `cast` selected, behind the real Chromecast transmitter.
    std::shared_ptr<ZKChromecastDataTransmitter> launchOnCast(const support::FakeCastReceiver& cast) {
        plat::Value castApps;
        castApps["castPictureAppId"] = "1A2B3C4D";
        castApps["castMediaAppId"] = "0A1B2C3D";
        writeSettings(castApps);
        auto chromecast = ZKChromecastDataTransmitter::create();
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {ZKChromecastDataTransmitter::kClassName, [chromecast] { return chromecast; }},
                                  ZKChromecastDevice::kClassName);
        registry->setSelectedDevice(
            ZKChromecastDevice::create({"fakecast0001", "Fake Cast", "127.0.0.1", cast.port(), "Fake Cast"}));
        return chromecast;
    }

    // The destinations of the CLOSEs the Cast device received, in order.
    static Texts closesTo(const support::FakeCastReceiver& cast) {
        Texts destinations;
        for (const auto& message : cast.received()) {
            const auto payload = plat::parseJson(message.payloadUtf8);
            if (message.nameSpace == plat::cast::kConnectionNamespace && payload &&
                (*payload)["type"].asString() == "CLOSE") {
                destinations.push_back(message.destinationId);
            }
        }
        return destinations;
    }
    // Plays a film while a feature shows on a Cast device that answers its media receiver's
    // launch with `answer`, and checks how the session ends.
    void castLaunchFails(support::FakeCastReceiver::LaunchAnswer answer) {
        support::FakeCastReceiver cast;
        cast.setLaunchAnswer("0A1B2C3D", answer);
        const auto chromecast = launchOnCast(cast);
        ASSERT_TRUE(launch());
        ASSERT_TRUE(settle([&] { return chromecast->applicationMetadata().has_value() && hudTexts().empty(); }));
        screen()->bodyCellAppDataArray().push_back(std::make_shared<ZKLumoraGridEntryCellData>(std::nullopt, "Photo"));
        screen()->subFunctionCommonPart(plat::ui::create<GridEntryStandIn>("feature"));
        const auto featureShows = [&] {
            for (const auto& controller : driver.presentedStack()) {
                auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(controller);
                auto first = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers()[0]
                                                                                  : controller;
                auto standIn = std::dynamic_pointer_cast<GridEntryStandIn>(first);
                if (standIn && standIn->name == "feature") {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(settle(featureShows));
        clock.advance(1);  // its presentation is over

        bool reported = false;
        chromecast->playMediaWithURL(
            plat::URL::parse("http://127.0.0.1:9/film.mp4").value(), true, std::nullopt,
            [&](const plat::URL&) { reported = true; }, [&](const auto&, const plat::URL&) { reported = true; },
            nullptr, nullptr, nullptr);
        if (answer == support::FakeCastReceiver::LaunchAnswer::Silent) {
            for (int second = 1; second < int(plat::cast::DeviceManager::kLaunchTimeout); ++second) {
                clock.advance(1);
                ASSERT_TRUE(settle([&] {
                    const auto manager = chromecast->deviceManager();
                    return !manager || !manager->isAwaitingHeartbeat();
                }));
            }
            EXPECT_TRUE(driver.alerts().empty());
            clock.advance(1);
        }
        ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
        clock.advance(1);
        EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Error", "Fail to connect to remote device.", {"OK"}}}));
        EXPECT_TRUE(settle([&] { return presented() == Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier}; }))
            << ::testing::PrintToString(presented());
        EXPECT_FALSE(featureShows());
        EXPECT_TRUE(screen()->bodyCellAppDataArray().empty());
        EXPECT_FALSE(chromecast->connectedDevice());
        EXPECT_FALSE(reported);
        ASSERT_TRUE(settle([&] { return cast.connectionsEnded() == 1; }));
        EXPECT_EQ(closesTo(cast).back(), plat::cast::kReceiverID);
        EXPECT_EQ(cast.received().back().destinationId, plat::cast::kReceiverID);
        const auto received = cast.received().size();
        clock.advance(2 * plat::cast::DeviceManager::kHeartbeatInterval);
        settle([] { return true; });
        EXPECT_EQ(cast.received().size(), received);
    }
    std::vector<ShownAlert> settledAlerts() {
        for (int i = 0; i < 5; ++i) {
            clock.advance(0.1);
        }
        return driver.alerts();
    }
};

ShownAlert gridHostAlert(const std::string& guest) {
    return {"Host Control", "Allow guest's request? " + guest, {"Deny", "Accept"}};
}

// Connecting shows the HUD, reports the receiver to the schema push, marks the TV with 100 then
// 112 and only then drops the HUD; the language goes up as one JSON file part, and the internet
// check asks the probe page once.
TEST_F(GridEntryScreenTest, ConnectsMarksTheTVUploadsTheLanguageAndChecksTheInternet) {
    plat::Value service;
    service["result"]["photo"] = "enable";
    dongle.dongle().answerMethod("common.get_service", service);
    auto record = dongleRecord(true);
    select(record);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(settle([&] { return sent("common.set_device_description").size() == 1; }));
    EXPECT_EQ(hudTexts(), Texts{"Connecting to device..."});
    request("common.assign_role", R"({"role":"host"})", 1);
    ASSERT_TRUE(settle([&] { return keys() == Texts{"1:100", "1:112"}; })) << ::testing::PrintToString(keys());
    ASSERT_TRUE(settle([&] { return hudTexts().empty(); }));
    EXPECT_EQ(screen()->connectedDevice(), record);
    EXPECT_EQ(ZKSchemaPushController::sharedInstance()->deviceHost(), record);
    EXPECT_TRUE(presented().empty());

    ASSERT_TRUE(settle([&] { return dongle.uploads().size() == 1; }));
    const auto upload = dongle.uploads()[0];
    const std::string message =
        "Content-Type: " + upload.contentType + "\r\n\r\n" + std::string(upload.body.begin(), upload.body.end());
    const auto parts = support::runProcess(
        {"python3", "-c",
         "import sys, email\n"
         "m = email.message_from_bytes(sys.stdin.buffer.read())\n"
         "for p in m.get_payload():\n"
         "    print(p.get_param('name', header='content-disposition'), p.get_filename(), p.get_content_type())\n"
         "    print(p.get_payload(decode=True).decode())\n"},
        message);
    ASSERT_EQ(parts.exitCode, 0) << parts.err;
    const auto newline = parts.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(parts.out.substr(0, newline), "fileName appInfo.json application/json");
    const auto appInfo = ZKSchemaPushController::sharedInstance()->appInfo();
    ASSERT_TRUE(appInfo);
    plat::Value expected;
    expected["schema_version"] = "1";
    expected["language"] = (*appInfo)["language"];
    EXPECT_EQ(support::jq(".", parts.out.substr(newline + 1)), support::jq(".", plat::writeJson(expected)));

    clock.advance(ZKLumoraReachable::kDefaultTimeout);
    ASSERT_TRUE(settle([&] { return screen()->networkReachableValidator()->isReachable(); }));
    EXPECT_EQ(probe.requests().size(), 1u);
    EXPECT_EQ(probe.requests()[0].method, "GET");
}

// A host-control dongle whose control port is closed: the HUD goes, the transmitter's error shows
// and the options screen opens.
TEST_F(GridEntryScreenTest, AReceiverThatCannotBeReachedSendsTheUserToTheOptions) {
    support::FakeDongle closed;
    closed.stopListening();
    select(dongleRecord(true, closed.remotePort()));
    ASSERT_TRUE(launch());
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Error", "Fail to connect to remote device.", {"OK"}}}));
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
}

// Messages come from a background queue and are compared whole, ASCII case folded.
TEST_F(GridEntryScreenTest, ReceiverMessages) {
    launchConnected(dongleRecord(false));
    std::atomic<int> keyboards{0};
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kZKLumoraSettingViewControllerShowVirtualKeyboardNotification, nullptr,
        [&](const plat::Notification& note) { keyboards += note.object == nullptr ? 1 : 100; });
    auto queue = plat::DispatchQueue::serial("receiver");
    struct Case {
        std::string message;
        Texts presented;
        int keyboards;
        Texts keys;
    };
    const Texts connected = {"1:100", "1:112"};
    const Texts setting = {ZKLumoraEntryStoryboards::kSettingIdentifier};
    const std::vector<Case> cases = {
        {"SETTING_CHANGE_TO", setting, 0, connected},
        {"setting_change_to", setting, 0, connected},
        {"SETTING_CHANGE_TO ", {}, 0, connected},
        {"STATUS_SETTING", setting, 0, connected},
        {"LAUNCH_KEYBOARD", {}, 1, connected},
        {"STATUS_MIRACAST_OFF", {}, 0, {"1:100", "1:112", "1:100"}},  // last: it adds a key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.message + "\"");
        queue.sync([&] { screen()->didReceiveMessage(c.message, nullptr); });
        ASSERT_TRUE(settle([&] { return keys().size() >= c.keys.size(); }));
        clock.advance(1);
        EXPECT_EQ(presented(), c.presented);
        EXPECT_EQ(keyboards.load(), c.keyboards);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_TRUE(driver.alerts().empty());
        keyboards = 0;
        if (!presented().empty()) {
            screen()->dismissViewControllerAnimated(false);
            clock.advance(1);
        }
    }
    plat::NotificationCenter::defaultCenter().removeObserver(token);

    // With a screen presented the settings request is ignored.
    queue.sync([&] { screen()->didReceiveMessage("SETTING_CHANGE_TO", nullptr); });
    clock.advance(1);
    queue.sync([&] { screen()->didReceiveMessage("STATUS_SETTING", nullptr); });
    clock.advance(1);
    EXPECT_EQ(presented(), setting);
}

// The remaining silent messages, after STATUS_MIRACAST_OFF added a key.
TEST_F(GridEntryScreenTest, SilentMessagesDoNothing) {
    launchConnected(dongleRecord(false));
    for (const std::string message :
         {"STATUS_MAIN", "LUMORA_SWITCH_TO", "launch_keyboard ", kZKRemoteHostMessageTCPConnectionTimeout.c_str()}) {
        screen()->didReceiveMessage(message, nullptr);
    }
    clock.advance(1);
    EXPECT_TRUE(presented().empty());
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(keys(), (Texts{"1:100", "1:112"}));
}

// The receiver closing the control channel: one alert, no tiles, the options screen; the registry
// keeps its selection.
TEST_F(GridEntryScreenTest, AClosedControlChannelSendsTheUserToTheOptions) {
    auto record = dongleRecord(false);
    launchConnected(record);
    screen()->bodyCellAppDataArray().push_back(std::make_shared<ZKLumoraGridEntryCellData>(std::nullopt, "Photo"));
    screen()->footerCellAppDataArray().push_back(std::make_shared<ZKLumoraGridEntryCellData>(std::nullopt, "DLNA"));
    dongle.dongle().closeConnection();
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Error", "Disconnected by device(Remote Control)", {"OK"}}}));
    EXPECT_TRUE(screen()->bodyCellAppDataArray().empty());
    EXPECT_TRUE(screen()->footerCellAppDataArray().empty());
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
    EXPECT_EQ(ZKDeviceController::sharedDeviceController()->selectedDevice(), record);
}

// As host: the first role makes the controller, guests are asked about in order and answered on
// the wire; a withdrawal closes the shown alert and the next follows; after the role leaves
// "host" requests are ignored.
TEST_F(GridEntryScreenTest, HostAnswersGuestsInRequestOrder) {
    launchWithRole("host");
    auto controller = screen()->hostController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->role(), "host");

    ask("10.0.0.7", "Bob", 10);
    ask("10.0.0.8", "", 11);
    ask("10.0.0.9", "Eve", 12);
    ask("10.0.0.10", "Ann", 13);
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{gridHostAlert("Bob(10.0.0.7)")}; }));
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{gridHostAlert("NO NAME(10.0.0.8)")}; }));
    ASSERT_TRUE(driver.tapAlertButton("Deny"));
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{gridHostAlert("Eve(10.0.0.9)")}; }));
    request("common.cancel_request_stream", R"({"ip_address":"10.0.0.9"})", 14);
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{gridHostAlert("Ann(10.0.0.10)")}; }));
    ASSERT_TRUE(driver.tapAlertButton("Accept"));
    ASSERT_TRUE(settle([&] { return answers().size() == 3; }));
    EXPECT_EQ(answers(), (Texts{"10.0.0.7 allow", "10.0.0.8 deny", "10.0.0.10 allow"}));

    request("common.assign_role", R"({"role":"guest"})", 15);
    ASSERT_TRUE(settle([&] { return controller->role() == "guest"; }));
    EXPECT_EQ(screen()->hostController(), controller);
    ask("10.0.0.11", "Cy", 16);
    EXPECT_TRUE(settledAlerts().empty());
    EXPECT_EQ(answers().size(), 3u);
}

// Counts the tile rebuilds the host-control role asks for.
class RebuildCountingScreen : public ZKLumoraGridEntryViewController {
public:
    void validateCollectionViewCellData(const std::shared_ptr<ZKPrototypeDevice>& device) override {
        ZKLumoraGridEntryViewController::validateCollectionViewCellData(device);
        ++rebuilds;
    }
    int rebuilds = 0;
};

// The first role makes the controller without a rebuild (the connection's own build follows the
// keys); a new role rebuilds once, the same role not at all. The receiver's disconnect request
// clears the tiles and opens the options screen, leaving the registry as it is.
TEST_F(GridEntryScreenTest, RoleChangesRebuildTheTilesAndTheHostMayDisconnect) {
    plat::ui::Storyboard::registerStoryboard(
        ZKLumoraEntryStoryboards::kPadStoryboard,
        ZKLumoraEntryStoryboards::layout([] { return plat::ui::create<RebuildCountingScreen>(); }));
    launchWithRole("host");
    auto counting = std::dynamic_pointer_cast<RebuildCountingScreen>(screen());
    ASSERT_TRUE(counting);
    ASSERT_TRUE(settle([&] { return counting->rebuilds == 1; }));  // after key 112
    auto controller = counting->hostController();
    ASSERT_TRUE(controller);

    struct Case {
        std::string role;
        int rebuilds;
    };
    int id = 40;
    for (const auto& c : std::vector<Case>{{"host", 1}, {"guest", 2}, {"guest", 2}, {"host", 3}}) {
        SCOPED_TRACE(c.role + " #" + std::to_string(id));
        request("common.assign_role", R"({"role":")" + c.role + R"("})", id);
        const std::string answer = std::to_string(id++);
        ASSERT_TRUE(settle([&] {
            for (const auto& text : dongle.dongle().jsonrpcTexts()) {
                if (text.find("\"id\":" + answer) != std::string::npos && text.find("method") == std::string::npos) {
                    return controller->role() == c.role;
                }
            }
            return false;
        }));
        clock.advance(1);
        EXPECT_EQ(counting->rebuilds, c.rebuilds);
        EXPECT_EQ(controller->role(), c.role);
        EXPECT_EQ(counting->hostController(), controller);
    }

    counting->bodyCellAppDataArray().push_back(std::make_shared<ZKLumoraGridEntryCellData>(std::nullopt, "Photo"));
    const auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
    dongle.dongle().sendJsonrpc(R"({"jsonrpc":"2.0","method":"common.disconnect"})");
    ASSERT_TRUE(settle([&] { return !presented().empty(); }));
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
    EXPECT_TRUE(counting->bodyCellAppDataArray().empty());
    EXPECT_EQ(ZKDeviceController::sharedDeviceController()->selectedDevice(), selected);
}

// A receiver that offers the game, on this machine's own device information: the Game tile is
// there and opens the game's screen. The receiver going away leaves the game running (its alert,
// no tiles); the options come once the player has left the game.
TEST_F(GridEntryScreenTest, TheGameTileShowsAndTheGameOutlivesTheReceiver) {
    std::shared_ptr<GridEntryStandIn> game;
    ZKPartyGameEntry::setCreateDuvoReve([&] {
        game = plat::ui::create<GridEntryStandIn>("game");
        screen()->presentViewController(game, true);
        return std::static_pointer_cast<void>(game);
    });
    plat::Value service;
    service["result"]["photo"] = "enable";
    service["result"]["game"] = "enable";
    dongle.dongle().answerMethod("common.get_service", service);
    select(dongleRecord(true));
    ASSERT_TRUE(launch());
    ASSERT_TRUE(settle([&] { return sent("common.set_device_description").size() == 1; }));
    request("common.assign_role", R"({"role":"host"})", 1);
    ASSERT_TRUE(settle([&] {
        return mainScreenTiles() == Texts{"Photo", "Game"};
    })) << ::testing::PrintToString(mainScreenTiles());

    tapMainScreenTile("Game");
    clock.advance(1);
    ASSERT_TRUE(game);
    EXPECT_EQ(presented(), Texts{"game"});
    EXPECT_EQ(screen()->tavroMainViewController(), game);

    dongle.dongle().closeConnection();
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Error", "Disconnected by device(Remote Control)", {"OK"}}}));
    EXPECT_TRUE(screen()->bodyCellAppDataArray().empty());
    EXPECT_EQ(presented(), Texts{"game"}) << "the game goes on";
    EXPECT_TRUE(game->isAppeared());

    game->dismissViewControllerAnimated(true);  // the player leaves the game
    clock.advance(1);
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
    ZKPartyGameEntry::setCreateDuvoReve(nullptr);
}

// back: leaves the receiver and the registry, clears the tiles and opens the options screen; a
// connect with tiles shown puts up no HUD.
TEST_F(GridEntryScreenTest, BackLeavesTheReceiverAndAConnectOverTilesShowsNoHUD) {
    launchConnected(dongleRecord(false));
    auto main = screen();
    main->bodyCellAppDataArray().push_back(std::make_shared<ZKLumoraGridEntryCellData>(std::nullopt, "Photo"));
    main->connectToRemoteDevice(ZKDeviceController::sharedDeviceController()->selectedDevice());
    EXPECT_TRUE(hudTexts().empty());
    ASSERT_TRUE(settle([&] { return keys().size() == 4; }));

    main->back();
    clock.advance(1);
    auto registry = ZKDeviceController::sharedDeviceController();
    EXPECT_EQ(registry->selectedDevice(), nullptr);
    EXPECT_EQ(registry->dataTransmitterForClass(ZKGenericDevice::kClassName), nullptr);
    EXPECT_EQ(transmitter->connectedDevice(), nullptr);
    EXPECT_TRUE(main->bodyCellAppDataArray().empty());
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
}

// A receiver address that would change the upload's URL sends nothing.
TEST_F(GridEntryScreenTest, TheLanguageGoesOnlyToAPlainAddress) {
    launchConnected(dongleRecord(false));
    ASSERT_TRUE(settle([&] { return dongle.uploads().size() == 1; }));
    plat::LogCapture log;
    auto remote = ZKRemoteHost::create();
    remote->setIpAddress("127.0.0.1:" + std::to_string(dongle.webPort()) + "/cgi-bin/upload.cgi?");
    auto odd = ZKGenericDevice::create();
    odd->setRemoteHost(remote);
    screen()->uploadLanguageToRemote(odd);
    clock.advance(1);
    EXPECT_TRUE(
        log.contains("ZKLumoraGridEntryViewController: no usable receiver address; the language is not uploaded"));
    EXPECT_EQ(dongle.uploads().size(), 1u);
}

// The two preferences answer at once, without an alert; Do Not Disturb wins over Allow.
TEST_F(GridEntryScreenTest, PreferencesAnswerGuestsSilently) {
    launchWithRole("host");
    struct Case {
        bool doNotDisturb, allow;
        std::string answer;
    };
    const std::vector<Case> cases = {{true, true, "deny"}, {false, true, "allow"}, {true, false, "deny"}};
    int id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto& defaults = plat::UserDefaults::standard();
        defaults.setBool(c.doNotDisturb, kLumoraPreferenceDoNotDisturb);
        defaults.setBool(c.allow, kLumoraPreferenceAllowRequest);
        const size_t before = answers().size();
        ask("10.0.0.7", "Bob", id++);
        ASSERT_TRUE(settle([&] { return answers().size() == before + 1; }));
        EXPECT_EQ(answers().back(), "10.0.0.7 " + c.answer);
        EXPECT_TRUE(settledAlerts().empty());
    }
}

// As guest: the waiting alert's Cancel withdraws the request; a deny closes it without a withdrawal
// and says so.
TEST_F(GridEntryScreenTest, GuestWaitsCancelsAndIsDenied) {
    launchWithRole("guest");
    const ShownAlert waiting{"Host Control", "Waiting for host to reply", {"Cancel"}};
    screen()->transmitterHostControlWaitForResponse(transmitter);
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{waiting}; }));
    ASSERT_TRUE(driver.tapAlertButton("Cancel"));
    ASSERT_TRUE(settle([&] { return sent("common.cancel_request_stream").size() == 1; }));

    screen()->transmitterHostControlWaitForResponse(transmitter);
    EXPECT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{waiting}; }));
    request("common.answer_request_stream", R"({"result":"deny"})", 30);
    EXPECT_TRUE(settle([&] {
        return driver.alerts() ==
               std::vector<ShownAlert>{{"Host Control", "Host denied your projection request", {"OK"}}};
    }));
    EXPECT_EQ(sent("common.cancel_request_stream").size(), 1u);
}

// Background leaves the receiver and the registry; coming back from a presented screen ends on the
// options screen without a frame to the TV; terminating marks the TV with 113.
TEST_F(GridEntryScreenTest, BackgroundForegroundAndTermination) {
    launchConnected(dongleRecord(false));
    screen()->performSegueWithIdentifier(ZKLumoraGridEntryViewController::kSeguePreference);
    clock.advance(1);
    ASSERT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kPreferenceIdentifier});

    driver.enterBackground();
    ASSERT_TRUE(settle([&] { return transmitter->connectedDevice() == nullptr; }));
    auto registry = ZKDeviceController::sharedDeviceController();
    EXPECT_EQ(registry->selectedDevice(), nullptr);
    EXPECT_EQ(registry->dataTransmitterForClass(ZKGenericDevice::kClassName), nullptr);
    EXPECT_EQ(screen()->hostController(), nullptr);

    const size_t framesBefore = dongle.dongle().frames().size();
    driver.enterForeground();
    clock.advance(1);
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
    EXPECT_EQ(dongle.dongle().frames().size(), framesBefore);

    // Connected again, termination sends 113.
    screen()->dismissViewControllerAnimated(false);
    clock.advance(1);
    select(dongleRecord(false));
    screen()->wrapper();
    ASSERT_TRUE(settle([&] { return keys().size() == 4; }));
    driver.terminate();
    ASSERT_TRUE(settle([&] { return keys().size() == 5; }));
    EXPECT_EQ(keys().back(), "1:113");
}

// Quitting while a film plays on the dongle says every goodbye Back says: the TV is marked with 113
// and the film's stop arrives, each before its channel ends.
TEST_F(GridEntryScreenTest, QuittingWhileAFilmPlaysSaysEveryGoodbye) {
    constexpr uint32_t kMediaTag = 8, kFileStop = 2;
    auto record = dongleRecord(false);
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("2");
    record->setProjector(projector);
    launchConnected(record);
    bool started = false, playing = false;
    transmitter->startWifi([&] { started = true; }, nullptr, nullptr, plat::Value());
    ASSERT_TRUE(settle([&] { return started; }));
    const auto film = home.path() / "film.mp4";
    std::ofstream(film, std::ios::binary) << "film";
    transmitter->playMediaWithURL(
        plat::URL::fileURLWithPath(film.string()), true, std::nullopt, [&](const plat::URL&) { playing = true; },
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(settle([&] { return playing; }));
    const auto stops = [&] {
        const auto media = dongle.projector().framesWithTag(kMediaTag);
        return std::count_if(media.begin(), media.end(),
                             [&](const auto& frame) { return frame.words[0] == kFileStop; });
    };
    ASSERT_EQ(stops(), 0);

    driver.terminate();
    EXPECT_TRUE(settle([&] { return !keys().empty() && keys().back() == "1:113"; }));
    EXPECT_TRUE(settle([&] { return stops() == 1; }));
    EXPECT_TRUE(dongle.projector().waitForDisconnection());
}

// Quitting with a Cast device selected ends the session as Back does: the application's CLOSE, the
// CLOSE to the receiver, then TLS's close_notify before the connection's end.
TEST_F(GridEntryScreenTest, QuittingEndsTheCastSessionAsBackDoes) {
    support::FakeCastReceiver cast;
    launchOnCast(cast);
    ASSERT_TRUE(launch());
    const auto connectedTo = [&](const std::string& destination) {
        for (const auto& message : cast.received()) {
            if (message.nameSpace == plat::cast::kConnectionNamespace && message.destinationId == destination) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(settle([&] { return !cast.transportID().empty() && connectedTo(cast.transportID()); }));
    const std::string application = cast.transportID();
    ASSERT_TRUE(closesTo(cast).empty());

    driver.terminate();
    ASSERT_TRUE(settle([&] { return cast.connectionsEnded() == 1; }));
    EXPECT_EQ(closesTo(cast), (Texts{application, plat::cast::kReceiverID}));
    EXPECT_EQ(cast.endings(), Texts{"close_notify"});
}

// A Cast device that refuses the media receiver while a feature shows, or leaves its launch
// unanswered: the person is told at once with the connect failure's words, the feature and the
// tiles go and the options screen shows; the device's last message is the goodbye.
TEST_F(GridEntryScreenTest, ARefusedCastLaunchEndsTheSessionAndShowsTheOptions) {
    castLaunchFails(support::FakeCastReceiver::LaunchAnswer::Refuses);
}

TEST_F(GridEntryScreenTest, AnUnansweredCastLaunchEndsTheSessionAndShowsTheOptions) {
    castLaunchFails(support::FakeCastReceiver::LaunchAnswer::Silent);
}

// A first run shows the guide (the options screen asked in the same appearance is refused); once
// the guide closes the options screen follows.
TEST_F(GridEntryScreenTest, FirstRunShowsTheGuideThenTheOptions) {
    plat::UserDefaults::standard().removeObjectForKey(kZKGettingStartInstalled);
    ASSERT_TRUE(launch());
    clock.advance(1);
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kGuideIdentifier});
    plat::UserDefaults::standard().setBool(true, kZKGettingStartInstalled);
    screen()->dismissViewControllerAnimated(true);
    clock.advance(1);
    EXPECT_EQ(presented(), Texts{ZKLumoraEntryStoryboards::kOptionsIdentifier});
}

// The logo by receiver: its picture is "lumora_happy" with the receiver's suffix.
TEST_F(GridEntryScreenTest, LogoByReceiver) {
    const auto pixelOf = [](const std::optional<plat::Image>& image) { return image ? image->pixels()[0] : 0u; };
    const auto named = [&](const std::string& name) { return pixelOf(ImageLookup::imageNamed(name, "")); };
    bundle.addFile("lumora_happy.png", *plat::files::readFile(resources / "lumora_happy.png"));
    for (const auto* suffix : {"-Pro", "-car", "-music", "-lite"}) {
        const std::string name = std::string("lumora_happy") + suffix + ".png";
        bundle.addFile(name, *plat::files::readFile(resources / name));
    }
    plat::Bundle::resetForTesting();
    ASSERT_NE(named("lumora_happy"), named("lumora_happy-Pro"));
    ASSERT_NE(named("lumora_happy-car"), named("lumora_happy-music"));

    // A record at the receiver's own access point (never contacted here).
    const auto generic = [](const std::string& address, const std::string& family,
                            const std::optional<std::string>& type) {
        auto remote = ZKRemoteHost::create();
        remote->setIpAddress(address);
        remote->setVendor("lumora");
        ZKPrototypeDevice::StringDictionary parameters{{"family", family}};
        if (type) {
            parameters["type"] = *type;
        }
        remote->setParameters(parameters);
        auto record = ZKGenericDevice::create();
        record->setRemoteHost(remote);
        return std::static_pointer_cast<ZKPrototypeDevice>(record);
    };
    const auto consumer = [&](const std::optional<std::string>& type) {
        return generic("192.168.203.1", "lumora", type);
    };
    struct Case {
        std::string label;
        std::shared_ptr<ZKPrototypeDevice> device;
        std::string picture;
    };
    const std::vector<Case> cases = {
        {"none", nullptr, "lumora_happy"},
        {"Chromecast", ZKChromecastDevice::create({"C1", "Cast", "127.0.0.3", 8009, "Cast"}), "lumora_happy"},
        {"car", consumer("CAR"), "lumora_happy-car"},
        {"music", consumer("music"), "lumora_happy-music"},
        {"lite", consumer("lite"), "lumora_happy-lite"},
        {"unknown type", consumer("toaster"), "lumora_happy"},
        {"no type", consumer(std::nullopt), "lumora_happy"},
        {"pro", generic("192.168.168.1", "lumorapro", "box"), "lumora_happy-Pro"},
        {"other family", generic("192.168.203.1", "acme", "car"), "lumora_happy"},
        {"offline", ZKOfflineDevice::create(), "lumora_happy-Pro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pixelOf(ZKLumoraGridEntryViewController::lumoraLogoImageWithDevice(c.device)), named(c.picture));
    }
}

// The logos that name a receiver's kind hold their words whole, clear of every edge, and readable
// on their ground.
TEST_F(GridEntryScreenTest, KindLogosAreWholeAndReadable) {
    for (const auto* suffix : {"-Pro", "-car", "-music", "-lite"}) {
        const std::string name = std::string("lumora_happy") + suffix + ".png";
        SCOPED_TRACE(name);
        const auto image = plat::decodeImage(*plat::files::readFile(resources / name));
        ASSERT_TRUE(image);
        const int width = image->width();
        const int height = image->height();
        const uint32_t ground = image->pixel(0, 0) & 0xFFFFFF;
        for (int margin = 0; margin < 3; ++margin) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(image->pixel(x, margin) & 0xFFFFFF, ground) << "cut at the top, x " << x;
                ASSERT_EQ(image->pixel(x, height - 1 - margin) & 0xFFFFFF, ground) << "cut at the bottom, x " << x;
            }
            for (int y = 0; y < height; ++y) {
                ASSERT_EQ(image->pixel(margin, y) & 0xFFFFFF, ground) << "cut at the left, y " << y;
                ASSERT_EQ(image->pixel(width - 1 - margin, y) & 0xFFFFFF, ground) << "cut at the right, y " << y;
            }
        }
        // The kind's word, in the lower third, stands out as much as the name.
        const double scale = image->scale();
        const auto kind = support::measureFrame(
            suffix, plat::Rect(0, height * 2 / 3.0 / scale, width / scale, height / 3.0 / scale), *image);
        EXPECT_EQ(support::unreadable({kind}, 4.5), "");
    }
}

// A 3.0 s press on the logo flips the debug flag and tints the logo; 2.9 s does nothing.
TEST_F(GridEntryScreenTest, DebugModePress) {
    launchConnected(dongleRecord(false));
    const auto logo = screen()->lumoraLogoImageView();
    auto& defaults = plat::UserDefaults::standard();
    ASSERT_FALSE(defaults.boolForKey(kZKIsURLDebugMode));
    driver.longPress(logo, 2.9);
    EXPECT_FALSE(defaults.boolForKey(kZKIsURLDebugMode));
    driver.longPress(logo, 3.0);
    EXPECT_TRUE(defaults.boolForKey(kZKIsURLDebugMode));
    EXPECT_EQ(logo->backgroundColor(), (plat::Color{0, 122.0 / 255.0, 1, 1}));
    driver.longPress(logo, 3.0);
    EXPECT_FALSE(defaults.boolForKey(kZKIsURLDebugMode));
    EXPECT_EQ(logo->backgroundColor(), plat::Color::clearColor());
}

}  // namespace
