// Leaving in the middle of a game: by the program's quit (SIGTERM and a closed window make the
// same call: the application terminates and the rest of the quit runs as the program runs it,
// turning the run loop only while goodbyes are on their way), or by the game's screen closed from
// outside. The game ends and its peers say goodbye, so the other handsets (fakes here, answering
// on a thread of their own as other devices would) are told within a second.

#include "app/receivers/ZKDeviceController.h"
#include "game/CDiceClient.h"
#include "game/CUIJackClient.h"
#include "game/CUIRoomHost.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/GameBridgeRig.h"
#include "game/tests/LogText.h"
#include "game/tests/TableDongle.h"
#include "platform/core/Farewells.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationFinish.h"
#include "tests/support/app/SelectedReceiver.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gametest {
namespace {

using ::testing::HasSubstr;

constexpr double kQuitGrace = 1.0;  // the program's

// Other handsets answering on a thread of their own while it lives, as other devices would; once
// more when it goes.
class OthersAnswering {
public:
    explicit OthersAnswering(std::function<void()> others)
        : m_others(std::move(others)), m_thread([this] {
              while (m_answering) {
                  m_others();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~OthersAnswering() {
        m_answering = false;
        m_thread.join();
        m_others();
    }
    OthersAnswering(const OthersAnswering&) = delete;
    OthersAnswering& operator=(const OthersAnswering&) = delete;

private:
    std::function<void()> m_others;
    std::atomic<bool> m_answering{true};
    std::thread m_thread;
};

struct QuitOutcome {
    double seconds = 0;  // real time from the quit to its end
    std::string output;  // what the game logged meanwhile
};

// The program's quit, with the other handsets answering meanwhile.
QuitOutcome QuitAsTheProgramDoes(const plat::LogCapture& log, const std::function<void()>& others) {
    QuitOutcome outcome;
    OthersAnswering answering(others);
    const size_t logged = log.lines().size();
    const auto start = std::chrono::steady_clock::now();
    plat::ui::Application::shared().terminate();
    plat::ui::ApplicationFinish(kQuitGrace, nullptr);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.output = LogText(log, logged);
    return outcome;
}

// The game's client joined to a Black Jack host and a hand opened on its player screen.
void JoinJackHand(GameBridgeRig& rig, support::FakeGameHost& jack) {
    ASSERT_TRUE(jack.started());
    CDiceClient& client = *CAppDice::GetClient();
    client.m_addrHost = plat::peer::SystemAddress("127.0.0.1", CAppDice::kHostPort);
    client.m_strHost = "BJ16Black Jack";
    ASSERT_TRUE(client.Connect(true));
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (double t = 0.0; t < 10.0 && !done(); t += 1.0 / 60) {
            rig.run(1.0 / 60);
            jack.pump();
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return jack.logins.size() == 1; }));
    jack.sendAll(ListBytes({{7, "Host"}, {9, "Dice Tester"}}));
    jack.sendAll({142, 1});  // a hand starts
    ASSERT_TRUE(runUntil([&] {
        return CAppDice::GetApp()->m_pUIJackClient != nullptr && CAppDice::GetApp()->m_pUIJackClient->IsOpen(false);
    }));
}

// A player leaves in the middle of a Black Jack hand by the program's quit (SIGTERM, the window
// closed), and by its screen closed from outside, as the main screen closes it when the receiver
// says Back: the host hears the goodbye within a second (before the quit ends), the game is freed
// and no goodbye is left for a quit to wait on.
TEST(QuitMidGameNetns, APlayerLeavingMidHandTellsTheHostWithinASecond) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "the program's quit" : "the screen closed from outside");
        RegistryCleanup cleanup;
        GameBridgeRig rig;
        rig.start();
        support::FakeGameHost jack(std::string("Black Jack") + CAppDice::GetVersion(), "BJ16Black Jack");
        JoinJackHand(rig, jack);
        ASSERT_FALSE(HasFatalFailure());

        std::string output;
        if (quit) {
            const QuitOutcome outcome = QuitAsTheProgramDoes(rig.log, [&] { jack.pump(); });
            EXPECT_LT(outcome.seconds, kQuitGrace);
            output = outcome.output;
        } else {
            OthersAnswering answering([&] { jack.pump(); });
            const size_t logged = rig.log.lines().size();
            rig.root->dismissViewControllerAnimated(true);
            rig.run(1.0);
            output = LogText(rig.log, logged);
        }
        EXPECT_EQ(jack.departures, 1) << "the host learns it only by its time-out";
        EXPECT_THAT(output, HasSubstr("--- Free CAppDice"));
        EXPECT_EQ(CAppDice::GetApp(), nullptr);
        EXPECT_EQ(plat::Farewells::pending(), 0);
    }
}

// A host quits in the middle of a Liar's Dice round with two players at its table: both hear the
// notice before the quit ends; its own client's goodbye to its own host holds nothing up.
TEST(QuitMidGameNetns, AHostQuittingMidRoundTellsEveryPlayerBeforeTheQuitEnds) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    auto transmitter = SelectScriptedTV();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    HostDice(rig, *transmitter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.IsHostActive());
    support::FakeGamePlayer ann("Ann");
    support::FakeGamePlayer bo("Bo");
    const std::vector<support::FakeGamePlayer*> players{&ann, &bo};
    const auto pumpPlayers = [&] {
        for (support::FakeGamePlayer* player : players) {
            player->pump();
        }
    };
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (double t = 0.0; t < 10.0 && !done(); t += 1.0 / 60) {
            rig.run(1.0 / 60);
            pumpPlayers();
        }
        return done();
    };
    for (support::FakeGamePlayer* player : players) {
        ASSERT_TRUE(player->join(std::string("Liar's Dice") + CAppDice::GetVersion()));
    }
    ASSERT_NE(app.m_pUIRoomHost, nullptr);
    ASSERT_TRUE(runUntil([&] { return CAppDice::GetHost()->GetPlayers().size() == 3; }));
    ASSERT_TRUE(rig.tap(*app.m_pUIRoomHost, "play"));
    ASSERT_TRUE(runUntil([&] { return !ann.withPrefix({141}).empty() && !bo.withPrefix({141}).empty(); }))
        << "the round reached the players";

    const QuitOutcome quit = QuitAsTheProgramDoes(rig.log, pumpPlayers);
    for (support::FakeGamePlayer* player : players) {
        EXPECT_EQ(std::count(player->events.begin(), player->events.end(), plat::peer::ID_DISCONNECTION_NOTIFICATION),
                  1);
    }
    EXPECT_THAT(quit.output, HasSubstr("--- Free CAppDice"));
    EXPECT_LT(quit.seconds, kQuitGrace);
    EXPECT_EQ(plat::Farewells::pending(), 0);
}

}  // namespace
}  // namespace gametest
