// The game application started as the handset starts it: its settings and resources, the client
// and host on the game's fixed ports, the pump, click sounds, pause and leaving.

#include "engine/platform/FileUtils.h"
#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CDiceController.h"
#include "game/CDiceServer.h"
#include "game/tests/GameAppRig.h"
#include "game/tests/LogText.h"
#include "game3d/ui/CWidgetButton.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetSlider.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Packet.h"
#include "platform/peer/Peer.h"
#include "tests/support/TestBundle.h"
#include "tests/support/engine/ScriptedAccelerometer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace gametest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The search resumes one character past the start of each match, so overlapping matches count as
// well: "aa" is found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Checks what the application holds right after the rig has started it: default settings, start-up
// log, a running client and no host yet. The host object is missing until StartHost is called, so
// code that runs before hosting has to expect a null GetHost.
TEST(GameAppNetns, StartsWithItsSettingsResourcesAndClient) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    EXPECT_EQ(std::string(app.m_tag, 4), "TvGZ");
    EXPECT_EQ(app.m_nVersion, 100u);
    EXPECT_FLOAT_EQ(app.m_fMusicVolume, 1.0f);
    EXPECT_FLOAT_EQ(app.m_fSoundVolume, 1.0f);
    EXPECT_EQ(app.m_strPlayerName, GameAppRig::kDeviceName);
    EXPECT_EQ(app.m_bHosting, 0);
    EXPECT_EQ(CAppDice::s_bPreview, 0);
    EXPECT_STREQ(CAppDice::GetVersion(), "1.000.000");
    // These totals are matched as exact text, so adding or removing an animation or a sound that
    // is loaded at start means changing them here.
    EXPECT_THAT(rig.startOutput, HasSubstr("--- Total 2D animation: 2\n"));
    EXPECT_THAT(rig.startOutput, HasSubstr("--- Total Sound loaded: 14\n"));
    EXPECT_THAT(rig.startOutput, HasSubstr("Client (port:55001) Start [Success]\n"));
    EXPECT_THAT(rig.startOutput, HasSubstr("====== Duvo Reve (Lumora) init ======\n"));
    ASSERT_NE(CAppDice::GetClient(), nullptr);
    EXPECT_TRUE(CAppDice::GetClient()->GetPeer()->IsActive());
    EXPECT_EQ(CAppDice::GetHost(), nullptr);
    EXPECT_EQ(CAppDice::GetTableTarget().m_nWidth, 1280u);
    ASSERT_NE(app.m_texFrame.m_pPixels, nullptr);

    // With the lobby closed, the next tick leaves the background showing at (10, 10): almost black
    // with a little blue, and opaque. The colour channels may be off by one, the alpha may not.
    rig.closeLobby();
    rig.tick();
    const auto pixel = rig.view().pixel(10, 10);
    EXPECT_LE(pixel[0], 1);
    EXPECT_LE(pixel[1], 1);
    EXPECT_NEAR(pixel[2], 26, 1);
    EXPECT_EQ(pixel[3], 255);
}

// The client takes the first free port of ten; with none free it stays without a started peer.
TEST(GameAppNetns, ClientTakesTheFirstFreeOfTenPorts) {
    // The held ports go to the rig's constructor, because they must be taken before the
    // application starts and looks for one.
    struct Case {
        std::vector<unsigned short> held;
        int successPort;  // 0: none
    };
    std::vector<unsigned short> all;
    for (unsigned short port = 55001; port <= 55010; ++port) {
        all.push_back(port);
    }
    // With 55001 held, the log has one failure and then success on 55002. With all ten held, it
    // has ten failures and no success.
    const Case cases[] = {{{55001}, 55002}, {all, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.successPort);
        GameAppRig rig(320, 180, c.held);
        // One failure line per held port shows that the client tries each port once and stops at
        // the first that opens.
        EXPECT_EQ(countOf(rig.startOutput, "Start [Fail]"), c.held.size());
        ASSERT_NE(CAppDice::GetClient(), nullptr);
        if (c.successPort == 0) {
            EXPECT_THAT(rig.startOutput, Not(HasSubstr("Start [Success]")));
            // The client object exists even when no port was free, so a non-null GetClient does
            // not mean that its peer can be used; IsActive tells the two apart.
            EXPECT_FALSE(CAppDice::GetClient()->GetPeer()->IsActive());
            EXPECT_THAT(rig.startOutput, HasSubstr("Client (port:55010) Start [Fail]\n"));
        } else {
            EXPECT_THAT(rig.startOutput, HasSubstr("Client (port:55001) Start [Fail]\n"));
            EXPECT_THAT(rig.startOutput,
                        HasSubstr("Client (port:" + std::to_string(c.successPort) + ") Start [Success]\n"));
            EXPECT_TRUE(CAppDice::GetClient()->GetPeer()->IsActive());
        }
    }
}

// Pumps the application's frames until a caller peer hears an answer to its connection attempt.
int connectResult(GameAppRig& rig, plat::peer::Peer& caller, const std::string& password) {
    // Connect only begins the attempt. Its outcome arrives later as a packet, which the loop below
    // waits for.
    caller.Connect("127.0.0.1", CAppDice::kHostPort, password);
    // At 0.005 a frame, 2000 frames move the view's clock by at most 10 seconds, so an unanswered
    // attempt ends the loop and does not hang the test.
    for (int frame = 0; frame < 2000; ++frame) {
        rig.app->Update(0.0);
        rig.view().clock().advance(0.005);
        // Empties the caller's queue in each frame. Packets other than the three outcomes are
        // dropped, and the unique_ptr frees each one before the next is taken.
        while (std::unique_ptr<plat::peer::Packet> packet = caller.Receive()) {
            const int identifier = packet->identifier();
            if (identifier == plat::peer::ID_CONNECTION_REQUEST_ACCEPTED ||
                identifier == plat::peer::ID_INVALID_PASSWORD ||
                identifier == plat::peer::ID_CONNECTION_ATTEMPT_FAILED) {
                return identifier;
            }
        }
    }
    // No packet identifier is negative, so a caller that got no answer fails whichever comparison
    // the test makes.
    return -1;
}

// The host's password is the game's name and the version text; going to the lobby stops the host's
// peer, and the next start uses the same host again.
TEST(GameAppNetns, HostStartsForTheChosenGameAndAgainAfterTheLobby) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    struct Case {
        const char* code;
        const char* password;
    };
    // The last code belongs to no known game and yields the name "Host n/a"; the version text is
    // appended to it just as to the real names.
    const Case cases[] = {
        {"LD--", "Liar's Dice1.000.000"},
        {"BJ--", "Black Jack1.000.000"},
        {"XX--", "Host n/a1.000.000"},
    };
    CDiceServer* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Copies exactly the four characters of the code, without the terminating zero.
        std::memcpy(app.m_gameCode, c.code, 4);
        // A round other than zero makes the reset visible: StartHost has to bring it back to 0.
        app.m_nRound = 3;
        // Remembers where the log stands, so that a start logged by an earlier pass cannot satisfy
        // the checks of this one.
        const size_t logged = rig.log.lines().size();
        app.StartHost();
        const std::string out = LogText(rig.log, logged);
        EXPECT_THAT(out, HasSubstr("Server Start [Success]\n"));
        EXPECT_THAT(out, Not(HasSubstr(c.password)));
        EXPECT_EQ(app.m_bHosting, 1);
        EXPECT_EQ(app.m_nRound, 0u);
        EXPECT_TRUE(app.IsHostActive());
        // The first pass only records the host. The comparison gains its meaning in the second and
        // third pass, where a newly created host would have another address.
        if (first == nullptr) {
            first = CAppDice::GetHost();
        }
        EXPECT_EQ(CAppDice::GetHost(), first);

        plat::peer::Peer wrong;
        ASSERT_EQ(wrong.Startup(1, 0), plat::peer::RAKNET_STARTED);
        // The wrong password is the right one with a single character added, so a host that
        // compared only the beginning would fail here.
        EXPECT_EQ(connectResult(rig, wrong, std::string(c.password) + "x"), plat::peer::ID_INVALID_PASSWORD);
        plat::peer::Peer right;
        ASSERT_EQ(right.Startup(1, 0), plat::peer::RAKNET_STARTED);
        EXPECT_EQ(connectResult(rig, right, c.password), plat::peer::ID_CONNECTION_REQUEST_ACCEPTED);
        right.Shutdown(0);
        wrong.Shutdown(0);

        // Each pass ends in the lobby, so the next StartHost has to restart a host that was
        // stopped.
        app.GoLobby();
        EXPECT_EQ(app.m_bHosting, 0);
        EXPECT_FALSE(app.IsHostActive());
        EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, app.m_pUILobby);
    }
}

// Nothing reaches the peers' handlers between frames: only the application's update pumps them.
TEST(GameAppNetns, PacketsReachTheHandlersOnlyInsideTheUpdate) {
    GameAppRig rig;
    rig.app->StartHost();
    plat::peer::Peer& client = *CAppDice::GetClient()->GetPeer();
    size_t logged = rig.log.lines().size();
    // The password names Liar's Dice although no game code was set here, so this also relies on
    // the code that is in force after the start.
    client.Connect("127.0.0.1", CAppDice::kHostPort, std::string("Liar's Dice") + CAppDice::GetVersion());
    // Half a second passes on the clock without an Update, and the log must stay empty: handlers
    // that ran outside the frame would have written to it.
    rig.view().clock().advance(0.5);
    EXPECT_EQ(LogText(rig.log, logged), "");
    logged = rig.log.lines().size();
    // Runs until the host lists a connection, for at most 400 frames or 2 seconds of the clock.
    for (int frame = 0; frame < 400 && CAppDice::GetHost()->GetPeer()->GetConnectionList().empty(); ++frame) {
        rig.app->Update(0.0);
        rig.view().clock().advance(0.005);
    }
    // The loop stops on the host's side of the connection; one more update lets the client handle
    // its acceptance too.
    rig.app->Update(0.0);
    const std::string out = LogText(rig.log, logged);
    EXPECT_THAT(out, HasSubstr("=>(19)"));  // the host heard the caller
    EXPECT_THAT(out, HasSubstr("=>(16)"));  // the client heard it was accepted
}

// Goes through the sound made for each kind of widget first, then through a pause with music set
// and a finger down, and last through two resumes that differ only in the music volume.
TEST(GameAppNetns, WidgetClicksAndPausePlayTheirSounds) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    // The window is declared before the widgets that hold a pointer to it, so it is destroyed
    // after them.
    Hollo3D::CWinUI window;
    Hollo3D::CWidgetButton button(&window);
    Hollo3D::CWidgetSlider slider(&window);
    Hollo3D::CWidgetCheckbox check(&window);
    Hollo3D::CWidgetPicture picture(&window);
    struct Case {
        const char* name;
        Hollo3D::CWidget* widget;
        int state;
        const char* sound;  // nullptr: none
    };
    const Case cases[] = {
        {"button", &button, Hollo3D::CWidget::STATE_NORMAL, "bbtn.wav"},
        {"slider pressed", &slider, Hollo3D::CWidget::STATE_PRESSED, "bbtn.wav"},
        {"slider at rest", &slider, Hollo3D::CWidget::STATE_NORMAL, nullptr},
        {"check box", &check, Hollo3D::CWidget::STATE_NORMAL, "bchk.wav"},
        {"picture", &picture, Hollo3D::CWidget::STATE_NORMAL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.widget->SetState(c.state);
        // Cleared after SetState, so that only calls made by OnWidgetSound are counted.
        rig.audio.calls.clear();
        app.OnWidgetSound(c.widget);
        if (c.sound == nullptr) {
            EXPECT_EQ(rig.audio.count("playEffect"), 0u);
        } else {
            ASSERT_EQ(rig.audio.calls.size(), 1u);
            EXPECT_THAT(rig.audio.calls[0], HasSubstr(c.sound));
        }
    }

    // Resuming needs a track to play, and the touch that follows gives the pause something to
    // drop: the count goes from 1 to 0.
    ASSERT_TRUE(CAppDice::GetController()->SetMusic("data_lumo/sound/bgm_dice_320kbps.mp3"));
    app.TouchBegan(0, 5.0f, 5.0f);
    ASSERT_EQ(app.CountActiveTouches(nullptr), 1);
    rig.audio.calls.clear();
    const size_t beforePause = rig.log.lines().size();
    app.OnPause(true);
    EXPECT_EQ(LogText(rig.log, beforePause), "====== Application Pause ======\n");
    EXPECT_TRUE(Hollo3D::CAppEngine::m_bPaused);
    EXPECT_EQ(app.CountActiveTouches(nullptr), 0);
    EXPECT_EQ(rig.audio.calls, std::vector<std::string>{"pauseBackgroundMusic"});

    struct Resume {
        float volume;
        size_t plays;
    };
    // The second pass resumes without a pause in between and still starts the music, so it is the
    // volume that decides: 0 plays nothing, 1 plays the track once.
    for (const Resume& r : {Resume{0.0f, 0}, Resume{1.0f, 1}}) {
        SCOPED_TRACE(r.volume);
        app.m_fMusicVolume = r.volume;
        rig.audio.calls.clear();
        const size_t beforeResume = rig.log.lines().size();
        app.OnPause(false);
        EXPECT_EQ(LogText(rig.log, beforeResume), "====== Application Running ======\n");
        EXPECT_FALSE(Hollo3D::CAppEngine::m_bPaused);
        EXPECT_EQ(rig.audio.count("playBackgroundMusic"), r.plays);
        if (r.plays == 1) {
            EXPECT_THAT(rig.audio.calls.back(), HasSubstr("bgm_dice_320kbps.mp3, 1)"));
        }
    }
    EXPECT_TRUE(rig.gameView.calls.empty()) << "not hosting: the TV is left alone";
}

// The inner blocks destroy the first rig before the second one starts in the same process, which
// shows that nothing left behind blocks a new start.
TEST(GameAppNetns, LeavingLetsTheScreenSleepEndsTheDirectorAndASecondStartWorks) {
    {
        support::ScriptedAccelerometer accelerometer;
        GameAppRig rig;
        CAppDice::GetController()->EnableAccelerometer(true);
        ASSERT_TRUE(accelerometer.isRunning());
        // Set directly, without StartHost, so that leaving takes the hosting path and the game
        // view gets its release and dismiss calls.
        rig.app->m_bHosting = 1;
        CAppDice::GetController()->SetIdleTimer(false);
        ASSERT_TRUE(plat::ui::Application::shared().isIdleTimerDisabled());
        const size_t beforeExit = rig.log.lines().size();
        // Leaving pauses the application at once, but the object lives until the director's next
        // tick. That is why its log and the null pointers are checked only after the tick below.
        CAppDice::ExitDuvoReve();
        EXPECT_THAT(LogText(rig.log, beforeExit), HasSubstr("====== Application Pause ======\n"));
        EXPECT_FALSE(plat::ui::Application::shared().isIdleTimerDisabled());
        EXPECT_TRUE(Hollo3D::CAppEngine::m_bPaused);
        EXPECT_FALSE(accelerometer.isRunning());
        EXPECT_EQ(rig.gameView.calls, (std::vector<std::string>{"release", "dismiss"}));
        const size_t beforeEnd = rig.log.lines().size();
        rig.tick();  // the director ends, and the application with its layer
        EXPECT_THAT(LogText(rig.log, beforeEnd), HasSubstr("--- Free CAppDice\n"));
        EXPECT_EQ(CAppDice::GetApp(), nullptr);
        EXPECT_EQ(CAppDice::GetClient(), nullptr);
    }
    // The program keeps what the first start added to the search; a second start adds nothing.
    const std::vector<std::string> before = lumo2d::FileUtils::getInstance()->getSearchPaths();
    lumo2d::FileUtils::getInstance()->addSearchPath("res_tavro");
    {
        GameAppRig again;
        EXPECT_EQ(CAppDice::GetApp(), again.app);
        EXPECT_THAT(again.startOutput, HasSubstr("Client (port:55001) Start [Success]\n"));
        const std::vector<std::string>& paths = lumo2d::FileUtils::getInstance()->getSearchPaths();
        for (const std::string& path : paths) {
            EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path << " is searched once";
        }
    }
    // The search paths belong to the process-wide FileUtils instance, so they are put back for
    // whatever test runs next.
    lumo2d::FileUtils::getInstance()->setSearchPaths(before);
}

// The version text comes from the bundle, and a handset of another version cannot join.
TEST(GameAppNetns, AnotherBundleVersionIsAnotherHandsetVersion) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // directory.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("game-bundle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    {
        // Read before the TestBundle is set up, while the main bundle is still the one that holds
        // the resources.
        const std::filesystem::path real = plat::Bundle::main().bundlePath();
        TestBundle bundle(root);
        bundle.addFile("Info.plist",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>CFBundleShortVersionString</key><string>12.3.45</string></dict></plist>\n");
        // The link target is made absolute because a relative one would be resolved from the
        // link's own directory.
        std::filesystem::create_directory_symlink(std::filesystem::absolute(real) / "res_tavro", root / "res_tavro");
        GameAppRig rig;
        // From 12.3.45 the second and third numbers are padded to three digits, giving 003 and
        // 045.
        EXPECT_STREQ(CAppDice::GetVersion(), "12.003.045") << "two digits of the major number";
        rig.app->StartHost();
        plat::peer::Peer older;
        ASSERT_EQ(older.Startup(1, 0), plat::peer::RAKNET_STARTED);
        // The game name matches and only the version part differs, so the refusal comes from the
        // version alone.
        EXPECT_EQ(connectResult(rig, older, "Liar's Dice1.000.000"), plat::peer::ID_INVALID_PASSWORD);
        plat::peer::Peer same;
        ASSERT_EQ(same.Startup(1, 0), plat::peer::RAKNET_STARTED);
        EXPECT_EQ(connectResult(rig, same, "Liar's Dice12.003.045"), plat::peer::ID_CONNECTION_REQUEST_ACCEPTED);
        same.Shutdown(0);
        older.Shutdown(0);
    }
    // Runs after the block has ended, when the rig no longer uses the directory. Removing the tree
    // deletes the link itself and leaves the real resources in place.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace gametest
