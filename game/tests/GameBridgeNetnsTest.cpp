// The bridge between the app and the game: the start from the main screen, holding the TV
// receiver while hosting, the table frames on the TV, the application's background and
// foreground, and leaving.

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMDirectorCaller.h"
#include "engine/platform/LMEAGLView.h"
#include "game/AppDelegate.h"
#include "game/CDiceController.h"
#include "game/CDiceServer.h"
#include "game/CUILobby.h"
#include "game/CUIMessage.h"
#include "game/CUIRoomHost.h"
#include "game/tests/DecodedPicture.h"
#include "game/tests/GameBridgeRig.h"
#include "game/tests/LogText.h"
#include "game/tests/PortListener.h"
#include "game/tests/TableDongle.h"
#include "game3d/ui/CWinHUD.h"
#include "platform/core/Farewells.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/GLBackedView.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/app/SelectedReceiver.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using ::testing::Contains;
using ::testing::HasSubstr;

bool BusyShown() {
    return Hollo3D::CAppEngine::m_pWinBusy != nullptr && Hollo3D::CAppEngine::m_pWinBusy->IsOpen(false);
}

// The transmitter's display calls since the start (whose return to the lobby releases the TV).
std::vector<std::string> DisplayCalls(const support::ScriptedTransmitter& transmitter) {
    std::vector<std::string> calls;
    for (const std::string& call : transmitter.callTexts()) {
        if (call == "startWifi" || call == "stopWifiDisplay") {
            calls.push_back(call);
        }
    }
    if (!calls.empty() && calls.front() == "stopWifiDisplay") {
        calls.erase(calls.begin());
    }
    return calls;
}

// Frames until the log has the line, for at most ten seconds of real time (the transmitter
// answers from its own thread).
bool RunUntilLogged(GameBridgeRig& rig, const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!rig.log.contains(line)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        rig.run(1.0 / 60);
    }
    return true;
}

// What the game's view shows.
std::vector<uint8_t> Shown(GameBridgeRig& rig) {
    return rig.game->windowParent()->renderer()->readPixels(0, 0, GameBridgeRig::kWidth, GameBridgeRig::kHeight);
}

// Whether the game's view shows what the game holds now: a frame drawn anew has the same pixels.
bool ShowsWhatItHolds(GameBridgeRig& rig) {
    lumo2d::Director& director = *lumo2d::Director::getInstance();
    const std::vector<uint8_t> shown = Shown(rig);
    const unsigned frames = director.getTotalFrames();
    director.forgetPicture();
    rig.clock.advance(0.001);
    lumo2d::LMDirectorCaller::sharedDirectorCaller()->tick();
    EXPECT_EQ(director.getTotalFrames(), frames + 1);
    return Shown(rig) == shown;
}

// Display-link frames while the host answers the lobby's pings.
void RunServing(GameBridgeRig& rig, support::FakeGameHost& host, double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / 60) {
        rig.run(1.0 / 60);
        host.pump();
    }
}

size_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(GameBridgeNetns, StartPresentsTheLandscapeGameOverTheRootAndOpensTheLobby) {
    GameBridgeRig rig;
    rig.start();
    ASSERT_TRUE(rig.game);
    EXPECT_EQ(rig.root->presentedViewController(), rig.game);
    EXPECT_TRUE(rig.game->isAppeared());
    EXPECT_EQ(rig.game->supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(plat::ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(rig.log.contains("createDuvoReve: screen(480x270)")) << ::testing::PrintToString(rig.log.lines());

    lumo2d::LMEAGLView* eagl = rig.game->windowParent();
    ASSERT_NE(eagl, nullptr);
    EXPECT_EQ(eagl->pixelFormat(), lumo2d::kEAGLColorFormatRGBA8);
    EXPECT_EQ(eagl->depthFormat(), 0x88F0u);
    EXPECT_EQ(eagl->getWidth(), GameBridgeRig::kWidth);
    EXPECT_EQ(lumo2d::Director::getInstance()->getOpenGLView()->getEAGLView(), eagl);
    EXPECT_EQ(eagl->hostView(), rig.gameView()) << "native views go over the game's view";

    CAppDice* app = CAppDice::GetApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(CAppDice::GetController()->GetViewController(), rig.game.get());
    ASSERT_NE(app->m_pUILobby, nullptr);
    EXPECT_TRUE(app->m_pUILobby->IsOpen(false));
    const auto& view = static_cast<plat::ui::GLBackedView&>(*rig.gameView());
    EXPECT_GE(view.presentedFrames(), 25u) << "the display link draws the opening at 60 Hz";
}

// The lobby left alone draws nothing and its display link slows down, yet it still pings once a
// second and scans, at every opening of the game (the view of the one before still kept); a room
// appearing on the network, the room gone and a tap each reach the screen, which then shows just
// what the lobby holds.
TEST(GameBridgeNetns, TheLobbyAtRestDrawsNothingYetShowsEveryChange) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    plat::Value settings;
    settings["gameBroadcastAddress"] = "127.255.255.255";
    rig.home.writeConfig(settings);
    const auto rests = [&](int opening) {
        lumo2d::Director& director = *lumo2d::Director::getInstance();
        const auto& view = static_cast<plat::ui::GLBackedView&>(*rig.gameView());
        PortListener listener(CAppDice::kHostPort);
        rig.run(0.5);
        listener.drain();
        const unsigned frames = director.getTotalFrames();
        const unsigned long presented = view.presentedFrames();
        const uint64_t ticks = director.getFrameTicks();
        rig.run(3.0);
        EXPECT_EQ(director.getTotalFrames(), frames) << "no frame at rest, opening " << opening;
        EXPECT_EQ(view.presentedFrames(), presented);
        EXPECT_LE(director.getFrameTicks() - ticks, 3.0 / lumo2d::LMDirectorCaller::kRestingSeconds + 1);
        EXPECT_NEAR(listener.drain(), 3, 1) << "the lobby pings once a second";
    };
    for (int opening = 1; opening <= 3; ++opening) {
        rig.start();
        rests(opening);
        if (opening < 3) {
            ASSERT_TRUE(rig.tap(*CAppDice::GetApp()->m_pUILobby, "LB01"));
            rig.run(1.0);
            ASSERT_EQ(CAppDice::GetApp(), nullptr);
        }
    }
    CAppDice& app = *CAppDice::GetApp();
    CUILobby& lobby = *app.m_pUILobby;
    lumo2d::Director& director = *lumo2d::Director::getInstance();
    EXPECT_TRUE(ShowsWhatItHolds(rig));
    const std::vector<uint8_t> scanning = Shown(rig);

    {
        support::FakeGameHost host("", "BJ36Black Jack", CAppDice::kHostPort);
        ASSERT_TRUE(host.started());
        RunServing(rig, host, 2.0);
        EXPECT_EQ(TextOf(*rig.resource, lobby, "LG01"), "Black Jack");
        EXPECT_NE(Shown(rig), scanning) << "the room found is drawn";
        EXPECT_TRUE(ShowsWhatItHolds(rig));
    }
    rig.run(4.0);
    EXPECT_EQ(TextOf(*rig.resource, lobby, "LG01"), "Scanning");
    EXPECT_EQ(Shown(rig), scanning) << "the room gone, the lobby is drawn as before";
    EXPECT_TRUE(ShowsWhatItHolds(rig));

    ASSERT_TRUE(rig.tap(lobby, "BV01"));
    rig.run(1.0);
    ASSERT_NE(app.m_pUIMessage, nullptr);
    EXPECT_TRUE(app.m_pUIMessage->IsOpen(false));
    EXPECT_NE(Shown(rig), scanning) << "the box is drawn";
    EXPECT_TRUE(ShowsWhatItHolds(rig));
    const unsigned frames = director.getTotalFrames();
    rig.run(1.0);
    EXPECT_EQ(director.getTotalFrames(), frames) << "at rest again under the box";
}

// Every way the TV cannot be had ends in the box, with no host and the indicator gone.
TEST(GameBridgeNetns, NoTVGivesTheBoxAndNoHost) {
    enum class Receiver { Failing, NoneSelected, NoTransmitter };
    for (Receiver receiver : {Receiver::Failing, Receiver::NoneSelected, Receiver::NoTransmitter}) {
        SCOPED_TRACE(static_cast<int>(receiver));
        RegistryCleanup cleanup;
        GameBridgeRig rig;
        auto transmitter = support::ScriptedTransmitter::create();
        auto registry = ZKDeviceController::sharedDeviceController();
        if (receiver == Receiver::Failing) {
            support::selectScriptedReceiver(*registry, transmitter);
        } else if (receiver == Receiver::NoTransmitter) {
            registry->setSelectedDevice(ZKGenericDevice::create());
        }
        rig.start();
        CAppDice& app = *CAppDice::GetApp();
        ASSERT_TRUE(rig.tap(*app.m_pUILobby, "BV01"));
        EXPECT_THAT(rig.resource->texts, Contains("Lumora Connecting..."));
        EXPECT_TRUE(rig.log.contains("did connect by DuvoReve"));
        if (receiver == Receiver::Failing) {
            ASSERT_EQ(DisplayCalls(*transmitter), std::vector<std::string>{"startWifi"});
            EXPECT_EQ(transmitter->calls("startWifi")[0].detail, "") << "no host-control role";
            EXPECT_TRUE(BusyShown()) << "the indicator waits for the receiver";
            EXPECT_TRUE(transmitter->fire<ZKTransmitterFailureBlock>("startWifi.failure", std::nullopt));
        }
        rig.run(0.5);
        EXPECT_TRUE(rig.log.contains("WIFI Display fail to start."));
        EXPECT_FALSE(BusyShown());
        ASSERT_NE(app.m_pUIMessage, nullptr);
        EXPECT_TRUE(app.m_pUIMessage->IsOpen(false));
        EXPECT_EQ(TextOf(*rig.resource, *app.m_pUIMessage, "A_tt"), "Fail to cast table-screen");
        EXPECT_EQ(TextOf(*rig.resource, *app.m_pUIMessage, "B_tt"),
                  "Please check:\n1. Cast-device is occupied\n2. Wi-Fi connection");
        EXPECT_FALSE(app.IsHostActive());
        EXPECT_EQ(app.m_bHosting, 0);
        EXPECT_TRUE(app.m_pUILobby->IsOpen(false)) << "the lobby stays under the box";
    }
}

// The TV taken but the host's port held by another program: the host does not start, the person
// is told so, the TV goes again, and nothing is announced or joined; a later try, the port free,
// hosts.
TEST(GameBridgeNetns, AHostThatCannotStartSaysSoAndAnnouncesNothing) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    {
        PortListener other(CAppDice::kHostPort);
        const size_t released = transmitter->calls("stopWifiDisplay").size();
        HostDice(rig, *transmitter);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(rig.log.contains("Server Start [Fail]"));
        EXPECT_FALSE(BusyShown());
        ASSERT_NE(app.m_pUIMessage, nullptr);
        EXPECT_TRUE(app.m_pUIMessage->IsOpen(false));
        EXPECT_EQ(TextOf(*rig.resource, *app.m_pUIMessage, "A_tt"), "Server Start [Fail]");
        EXPECT_EQ(TextOf(*rig.resource, *app.m_pUIMessage, "B_tt"), "Please try again.");
        EXPECT_TRUE(app.m_pUILobby->IsOpen(false)) << "the lobby under the box";
        EXPECT_TRUE(app.m_pUIRoomHost == nullptr || !app.m_pUIRoomHost->IsOpen(false));
        EXPECT_EQ(CAppDice::GetHost(), nullptr) << "no host published";
        EXPECT_FALSE(app.IsHostActive());
        EXPECT_EQ(app.m_bHosting, 0);
        EXPECT_GT(transmitter->calls("stopWifiDisplay").size(), released) << "the TV released";
        rig.run(2.0);
        EXPECT_EQ(other.drain(true), 0) << "the own client tried to join a host that is not running";
    }
    ASSERT_TRUE(rig.tap(*app.m_pUIMessage, "b_iN"));
    rig.run(0.5);
    EXPECT_FALSE(app.m_pUIMessage->IsOpen(false));
    HostDice(rig, *transmitter);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app.IsHostActive()) << "the port free again, the host starts";
    ASSERT_NE(app.m_pUIRoomHost, nullptr);
    EXPECT_TRUE(app.m_pUIRoomHost->IsOpen(false));
}

// A receiver that takes the table: the host starts once, a lost display is only logged, the
// background releases the TV and stops the engine's frames, the foreground takes the TV again
// without a second host, and a size change reaches the engine only when the size differs.
TEST(GameBridgeNetns, HeldTVSurvivesLossBackgroundAndForeground) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    HostDice(rig, *transmitter);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(rig.log.contains("WIFI Display started."));
    EXPECT_EQ(CountOf(rig.resource->texts, "Start Host..."), 1u);
    ASSERT_TRUE(app.IsHostActive());
    ASSERT_NE(app.m_pUIRoomHost, nullptr);
    EXPECT_TRUE(app.m_pUIRoomHost->IsOpen(false));
    EXPECT_FALSE(BusyShown());

    ASSERT_TRUE(transmitter->fire<ZKTransmitterBlock>("startWifi.disconnect"));
    rig.run(0.1);
    EXPECT_TRUE(rig.log.contains("WIFI Display disconnected"));
    EXPECT_TRUE(app.m_pUIRoomHost->IsOpen(false)) << "the game goes on";
    EXPECT_FALSE(app.m_pUIMessage != nullptr && app.m_pUIMessage->IsOpen(false));

    const unsigned frames = lumo2d::Director::getInstance()->getTotalFrames();
    size_t logged = rig.log.lines().size();
    plat::ui::Application::shared().enterBackground();
    rig.run(0.5);
    std::string output = LogText(rig.log, logged);
    EXPECT_TRUE(rig.log.contains("handleEnteredBackground"));
    EXPECT_THAT(output, HasSubstr("====== Application Pause ======"));
    EXPECT_EQ(DisplayCalls(*transmitter), (std::vector<std::string>{"startWifi", "stopWifiDisplay"}));
    EXPECT_LE(lumo2d::Director::getInstance()->getTotalFrames(), frames + 1) << "no frames in the background";

    plat::ui::Application::shared().enterForeground();
    rig.run(0.1);
    EXPECT_TRUE(rig.log.contains("handleEnteredForeground"));
    EXPECT_EQ(DisplayCalls(*transmitter), (std::vector<std::string>{"startWifi", "stopWifiDisplay", "startWifi"}));
    ASSERT_TRUE(transmitter->fire<ZKTransmitterBlock>("startWifi.success"));
    rig.run(0.7);
    EXPECT_GT(lumo2d::Director::getInstance()->getTotalFrames(), frames + 20);
    EXPECT_EQ(CountOf(rig.resource->texts, "Start Host..."), 1u) << "no second host";
    EXPECT_TRUE(app.IsHostActive());

    logged = rig.log.lines().size();
    rig.game->traitCollectionDidChange();
    AppDelegate::shared().applicationScreenSizeChanged(GameBridgeRig::kWidth, GameBridgeRig::kHeight);
    AppDelegate::shared().applicationScreenSizeChanged(400, 300);
    std::vector<std::string> lines = rig.log.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(logged));
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("traitCollectionDidChange: "); });
    EXPECT_EQ(lines, std::vector<std::string>{"App OnSize(400x300)"}) << "a size it has already changes nothing";
    EXPECT_EQ(Hollo3D::CAppEngine::m_nCurrWidth, 400);
}

constexpr uint32_t kPictureTag = 2;

// Hosting on a dongle: the display starts, the host room opens and reaches the projector as a
// 1280 x 720 JPEG, top row first; the handset previews it; the lobby ends both.
TEST(GameBridgeNetns, HostRoomReachesTheDongleAsPictures) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    support::FakeDongleHost dongle(support::FakeDongleHost::onLoopback());
    ASSERT_TRUE(SelectIdleDongle(dongle));
    support::FakeProjector& projector = dongle.projector();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    for (int tap = 0; tap < 5; ++tap) {
        ASSERT_TRUE(rig.tap(*app.m_pUILobby, "titl"));
    }
    EXPECT_EQ(CAppDice::s_bPreview, 1);

    const TvCount beforeHosting = CountTv(projector, kPictureTag);
    ASSERT_TRUE(rig.tap(*app.m_pUILobby, "BV01"));
    EXPECT_THAT(rig.resource->texts, Contains("Lumora Connecting..."));
    ASSERT_TRUE(RunUntilLogged(rig, "WIFI Display started."));
    CThreadWait::Join();
    rig.run(0.6);
    ASSERT_TRUE(app.IsHostActive());
    ASSERT_NE(app.m_pUIRoomHost, nullptr);
    ASSERT_TRUE(app.m_pUIRoomHost->IsOpen(false));
    EXPECT_FALSE(BusyShown());

    ASSERT_TRUE(TvCaughtUp(projector, kPictureTag, beforeHosting, [&] { rig.run(1.0 / 60); }));
    const auto pictures = projector.framesWithTag(kPictureTag);
    const auto& last = pictures.back();
    EXPECT_EQ(last.words[1], 1280u);
    EXPECT_EQ(last.words[2], 720u);
    const DecodedPicture picture = Decode(last.payload);
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    // The first player's name, drawn at the top left of its row, the version at the top right
    // (right of the buttons) and the title at the top: where the room has them.
    const Hollo3D::CWidget& row = *app.m_pUIRoomHost->GetWidget(MakeUID("0usr"));
    const int rowX = static_cast<int>(row.m_fX);
    const int rowY = static_cast<int>(row.m_fY);
    const Box name = picture.brightBox(rowX - 24, 800, rowY - 24, rowY + 60);
    EXPECT_NEAR(name.left, row.m_fX + 4, 8) << name;
    EXPECT_NEAR(name.top, row.m_fY + 8, 8) << name;
    const Box version = picture.brightBox(1030, 1280, 0, 720);
    EXPECT_LT(version.bottom, 120) << version;
    const Box title = picture.brightBox(340, 940, 0, 110);
    EXPECT_NEAR(title.top, 40, 12) << title;
    EXPECT_GT(picture.at(640, 4)[1], picture.at(640, 715)[1] + 20) << "the background darkens downwards";

    // The handset shows the frame at a quarter of its size, 80 points from the left, over its own
    // screen: the name's white text where the handset's room has none.
    const std::vector<uint8_t> preview =
        rig.game->windowParent()->renderer()->readPixels(160, GameBridgeRig::kHeight - 60, 56, 14);
    bool white = false;
    for (size_t i = 0; i + 3 < preview.size(); i += 4) {
        white = white || (preview[i] > 140 && preview[i + 1] > 140 && preview[i + 2] > 140);
    }
    EXPECT_TRUE(white);

    ASSERT_TRUE(rig.tap(*app.m_pUIRoomHost, "exit"));
    rig.run(0.5);
    ASSERT_TRUE(app.m_pUILobby->IsOpen(false));
    EXPECT_TRUE(projector.waitForDisconnection()) << "the display stops in the lobby";
    const size_t inLobby = projector.framesWithTag(kPictureTag).size();
    rig.run(0.25);
    EXPECT_EQ(projector.framesWithTag(kPictureTag).size(), inLobby);
}

// The game's UDP ports this thread's network namespace has open: the host's and the clients'.
std::vector<unsigned> GamePortsOpen() {
    std::vector<unsigned> ports;
    std::ifstream table("/proc/thread-self/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned address = 0;
        unsigned port = 0;
        if (std::sscanf(line.c_str(), " %*d: %x:%x", &address, &port) == 2 && port >= CAppDice::kClientPortFirst &&
            port <= CAppDice::kHostPort) {
            ports.push_back(port);
        }
    }
    return ports;
}

// The threads of this process whose name the game gave them ("game.host", "game.client").
std::vector<std::string> GameThreads() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("game.", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Hosting: the TV goes and the game goes on; the game's screen then closed from outside (as the
// main screen closes what it shows) ends the game first: freed, its ports closed, no thread left;
// Game again hosts a new table on the same receiver.
TEST(GameBridgeNetns, AScreenClosedFromOutsideEndsTheGameAndTheNextStartHostsAgain) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    const auto host = [&] {
        HostDice(rig, *transmitter);
        ASSERT_FALSE(HasFatalFailure());
        CAppDice& app = *CAppDice::GetApp();
        ASSERT_TRUE(app.IsHostActive());
        ASSERT_NE(app.m_pUIRoomHost, nullptr);
        EXPECT_TRUE(app.m_pUIRoomHost->IsOpen(false));
    };
    rig.start();
    host();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(transmitter->fire<ZKTransmitterBlock>("startWifi.disconnect"));
    rig.run(0.5);
    EXPECT_TRUE(CAppDice::GetApp()->m_pUIRoomHost->IsOpen(false)) << "a lost TV is only logged";
    EXPECT_EQ(GamePortsOpen().size(), 2u);

    const size_t logged = rig.log.lines().size();
    rig.root->dismissViewControllerAnimated(true);
    rig.run(1.0);
    const std::string output = LogText(rig.log, logged);
    EXPECT_THAT(output, HasSubstr("--- Free CAppDice"));
    EXPECT_EQ(CAppDice::GetApp(), nullptr);
    EXPECT_EQ(rig.root->presentedViewController(), nullptr);
    EXPECT_EQ(GamePortsOpen(), std::vector<unsigned>{});
    // The game's end, started by the outside close, dismissed nothing more of its own: its screen
    // went once, the game ended once, and the UI kit saw no transition over another.
    EXPECT_EQ(TimesIn(output, "viewWillDisappear"), 1u);
    EXPECT_EQ(TimesIn(output, "viewDidDisappear"), 1u);
    EXPECT_EQ(TimesIn(output, "--- Free CAppDice"), 1u);
    EXPECT_EQ(TimesIn(output, "Warning: Attempt to"), 0u);
    EXPECT_EQ(GameThreads(), std::vector<std::string>{});
    rig.start();
    ASSERT_NE(CAppDice::GetApp(), nullptr);
    EXPECT_EQ(CAppDice::GetController()->GetViewController(), rig.game.get());
    host();
}

// Hosting with a player gone silent (a locked handset): the game's screen closed from outside
// ends the game, and the next start hosts again at once, while the old host's goodbye to the
// silent player still waits for its bound. The new host gets its port and takes a new player.
TEST(GameBridgeNetns, AGameEndedWhileHostingHostsAgainAtOnceBesideASilentPlayer) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    const auto runUntil = [&](support::FakeGamePlayer& player, const std::function<bool()>& done) {
        for (double t = 0.0; t < 10.0 && !done(); t += 1.0 / 60) {
            rig.run(1.0 / 60);
            player.pump();
        }
        return done();
    };
    rig.start();
    HostDice(rig, *transmitter);
    ASSERT_FALSE(HasFatalFailure());
    const std::string password = std::string("Liar's Dice") + CAppDice::GetVersion();
    support::FakeGamePlayer silent("Silent");
    ASSERT_TRUE(silent.join(password));
    ASSERT_TRUE(runUntil(silent, [] { return CAppDice::GetHost()->GetPlayers().size() == 2; }));

    rig.root->dismissViewControllerAnimated(true);
    rig.run(0.1);  // the player, silent from now on, answers no goodbye
    ASSERT_EQ(CAppDice::GetApp(), nullptr);
    EXPECT_GT(plat::Farewells::pending(), 0) << "the silent player's goodbye is still on its way";
    const size_t logged = rig.log.lines().size();
    // Hosted as the lobby's "BV01" hosts, before the lobby has even shown: 0.5 s after the end.
    rig.start(0.3);
    std::memcpy(CAppDice::GetApp()->m_gameCode, "LD--", 4);
    CAppDice::GetController()->OccupyTV(true);
    ASSERT_TRUE(transmitter->fire<ZKTransmitterBlock>("startWifi.success"));
    rig.run(0.1);
    CThreadWait::Join();
    EXPECT_GT(plat::Farewells::pending(), 0) << "hosted within the old close's bound";
    rig.run(0.6);
    EXPECT_EQ(TimesIn(LogText(rig.log, logged), "Server Start [Success]"), 1u);
    ASSERT_TRUE(CAppDice::GetApp()->IsHostActive());
    support::FakeGamePlayer next("Next");
    ASSERT_TRUE(next.join(password));
    EXPECT_TRUE(runUntil(next, [] { return CAppDice::GetHost()->GetPlayers().size() == 2; }))
        << "a new player joins the new host";
    EXPECT_EQ(plat::Farewells::pending(), 0) << "the silent player's goodbye given up at its bound";
}

// A full-screen screen presented over the game's only covers it: the game, its engine's view and
// the TV stay and the engine goes on; once it is closed the game shows again and leaves by its
// lobby as ever.
TEST(GameBridgeNetns, AScreenPresentedOverTheGameLeavesItRunning) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    rig.start();
    CAppDice* app = CAppDice::GetApp();
    ASSERT_NE(app, nullptr);
    const size_t released = transmitter->calls("stopWifiDisplay").size();
    rig.log.clear();

    rig.game->presentViewController(plat::ui::ViewController::create(), true);
    rig.run(1.0);
    EXPECT_TRUE(rig.log.contains("viewDidDisappear"));
    EXPECT_FALSE(rig.game->isAppeared());
    EXPECT_EQ(CAppDice::GetApp(), app);
    EXPECT_TRUE(app->m_pUILobby->IsOpen(false));
    EXPECT_NE(rig.game->windowParent(), nullptr);
    EXPECT_FALSE(rig.log.contains("disconnect by DuvoReve"));
    EXPECT_EQ(transmitter->calls("stopWifiDisplay").size(), released);
    const uint64_t ticks = lumo2d::Director::getInstance()->getFrameTicks();
    rig.run(0.5);
    EXPECT_GE(lumo2d::Director::getInstance()->getFrameTicks(), ticks + 2) << "the engine goes on";

    rig.game->dismissViewControllerAnimated(true);
    rig.run(1.0);
    EXPECT_TRUE(rig.game->isAppeared());
    ASSERT_EQ(CAppDice::GetApp(), app);
    ASSERT_TRUE(rig.tap(*app->m_pUILobby, "LB01"));
    rig.run(1.0);
    EXPECT_EQ(CAppDice::GetApp(), nullptr);
    EXPECT_EQ(rig.root->presentedViewController(), nullptr);
    EXPECT_EQ(rig.game->windowParent(), nullptr);
    EXPECT_TRUE(rig.log.contains("disconnect by DuvoReve"));
}

// "LB01" leaves: the screen goes, the TV is released, the engine's view let go, the game freed;
// the tile can then start the game again.
TEST(GameBridgeNetns, LeavingEndsTheGameAndASecondStartWorks) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    rig.start();
    const auto first = rig.game;
    const size_t released = transmitter->calls("stopWifiDisplay").size();
    ASSERT_TRUE(rig.tap(*CAppDice::GetApp()->m_pUILobby, "LB01"));
    rig.run(1.0);
    EXPECT_EQ(CAppDice::GetApp(), nullptr);
    EXPECT_EQ(rig.root->presentedViewController(), nullptr);
    EXPECT_FALSE(first->isAppeared());
    EXPECT_EQ(first->windowParent(), nullptr);
    EXPECT_TRUE(rig.log.contains("viewWillDisappear"));
    EXPECT_TRUE(rig.log.contains("viewDidDisappear"));
    EXPECT_TRUE(rig.log.contains("disconnect by DuvoReve"));
    EXPECT_GT(transmitter->calls("stopWifiDisplay").size(), released);

    rig.start();
    ASSERT_TRUE(rig.game);
    EXPECT_NE(rig.game, first);
    EXPECT_EQ(rig.root->presentedViewController(), rig.game);
    ASSERT_NE(CAppDice::GetApp(), nullptr);
    EXPECT_EQ(CAppDice::GetController()->GetViewController(), rig.game.get());
    EXPECT_TRUE(CAppDice::GetApp()->m_pUILobby->IsOpen(false));
}

}  // namespace
}  // namespace gametest
