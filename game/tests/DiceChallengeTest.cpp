// Challenges in Liar's Dice: the count behind the decision, the host settling a challenge between
// scripted handsets on the real clock, with its wait, and a next round asked for during the wait.

#include "game/CDataPlayer.h"
#include "game/CDiceServer.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/DiceRoundRig.h"
#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using gametest::TurnBytes;
using support::FakeGamePlayer;

// Face 0 is wild for the other faces only; a quantity equal to the count is the bidder's.
TEST(DiceChallenge, CountsTheFaceWithWildZerosAndGivesAnExactCountToTheBidder) {
    std::vector<std::unique_ptr<CDataPlayer>> players;
    players.push_back(std::make_unique<CDataPlayer>("a"));
    players.push_back(std::make_unique<CDataPlayer>("b"));
    players[0]->m_dice = {3, 3, 0, 1, 5};
    players[1]->m_dice = {0, 2, 3, 4, 4};
    struct Case {
        uint8_t face;
        uint8_t quantity;
        unsigned count;
        bool challengerWins;
    };
    const Case cases[] = {
        {3, 5, 5, false}, {3, 6, 5, true}, {0, 2, 2, false}, {0, 3, 2, true},
        {5, 3, 3, false}, {5, 4, 3, true}, {1, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "face " << int(c.face) << " quantity " << int(c.quantity));
        const CDiceServer::Challenge challenge = CDiceServer::DecideChallenge(players, c.face, c.quantity);
        EXPECT_EQ(challenge.count, c.count);
        EXPECT_EQ(challenge.challengerWins, c.challengerWins);
    }
}

namespace {

double Now() {
    return plat::Clock::now();
}

// Serves the host (when given) and the handsets on the real clock until `done`, for up to
// `seconds`.
bool RealPump(CDiceServer* host, const std::vector<FakeGamePlayer*>& fakes, const std::function<bool()>& done,
              double seconds = 10.0) {
    const double end = Now() + seconds;
    while (Now() < end) {
        if (done()) {
            return true;
        }
        if (host != nullptr) {
            host->Update();
        }
        for (FakeGamePlayer* fake : fakes) {
            fake->pump();
        }
    }
    return done();
}

struct ChallengeTimes {
    double liar = -1.0;    // when the bidder heard "liar", from the challenge
    double result = -1.0;  // when it heard the outcome
};

// The host's loop runs on a thread of its own meanwhile, as the game's main loop would.
ChallengeTimes Challenge(CDiceServer& host, FakeGamePlayer& challenger, FakeGamePlayer& bidder) {
    const size_t liars = bidder.withPrefix({141, 5}).size();
    const size_t results = bidder.withPrefix({141, 6}).size();
    std::atomic<bool> stop{false};
    ChallengeTimes times;
    const double start = Now();
    challenger.send({141, 5});
    plat::Thread hostLoop("dice-host", [&] {
        while (!stop) {
            host.Update();
        }
    });
    RealPump(nullptr, {&challenger, &bidder}, [&] {
        if (times.liar < 0 && bidder.withPrefix({141, 5}).size() > liars) {
            times.liar = Now() - start;
        }
        if (bidder.withPrefix({141, 6}).size() > results) {
            times.result = Now() - start;
            return true;
        }
        return false;
    });
    stop = true;
    hostLoop.join();
    return times;
}

std::vector<uint8_t> ResultBytes(uint32_t winner, uint32_t loser) {
    std::vector<uint8_t> bytes{141, 6};
    support::AppendU32(bytes, winner);
    support::AppendU32(bytes, loser);
    return bytes;
}

}  // namespace

// The challenged bidder alone hears "liar", before the host's wait ends; everybody hears the
// outcome after it. Wins and losses are counted, and with two players the loser opens the next
// round.
TEST(DiceChallengeNetns, TheBidderHearsLiarBeforeTheWaitAndTheLoserOpensTheNextRound) {
    support::NetNamespace space;
    support::NetNamespace::Enter inside{space};
    CDiceServer host;
    host.Startup();
    ASSERT_TRUE(host.StartServer(6, CAppDice::kHostPort, "dice", true));
    FakeGamePlayer a("A"), b("B");
    std::vector<FakeGamePlayer*> fakes{&a, &b};
    for (FakeGamePlayer* fake : fakes) {
        ASSERT_TRUE(fake->join("dice"));
        ASSERT_TRUE(RealPump(&host, fakes, [&] { return !fake->withPrefix({137}).empty(); }));
    }
    CDataPlayer& pa = *host.GetPlayers()[0];
    CDataPlayer& pb = *host.GetPlayers()[1];
    const auto turnsOf = [](FakeGamePlayer& fake) { return fake.withPrefix({141, 3}); };

    a.send({141, 7});
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return turnsOf(b).size() == 1; }));
    pa.m_dice = {3, 3, 0, 1, 5};
    pb.m_dice = {0, 2, 3, 4, 4};
    a.send({141, 4, 3, 6});
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return turnsOf(b).size() == 2; }));
    EXPECT_EQ(turnsOf(b).back(), TurnBytes(pb.m_uid, 3, 6));

    ChallengeTimes times = Challenge(host, b, a);  // five make threes: the challenger wins
    EXPECT_GE(times.liar, 0.0);
    EXPECT_LT(times.liar, 2.5);
    EXPECT_GE(times.result, 2.5);
    EXPECT_EQ(a.withPrefix({141, 6}).back(), ResultBytes(pb.m_uid, pa.m_uid));
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return !b.withPrefix({141, 6}).empty(); }));
    EXPECT_TRUE(b.withPrefix({141, 5}).empty());
    EXPECT_EQ(pb.m_nWin, 1u);
    EXPECT_EQ(pa.m_nLose, 1u);

    b.send({141, 7});
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return turnsOf(a).size() == 3; }));
    EXPECT_EQ(turnsOf(a).back(), TurnBytes(pa.m_uid, 0, 0));
    // The last round's bid no longer stands: a challenge before any bid is ignored.
    a.send({141, 5});
    RealPump(
        &host, fakes, [] { return false; }, 0.3);
    EXPECT_EQ(a.withPrefix({141, 6}).size(), 1u);
    EXPECT_EQ(pa.m_nWin + pa.m_nLose + pb.m_nWin + pb.m_nLose, 2u);
    pa.m_dice = {0, 0, 1, 1, 1};
    pb.m_dice = {2, 2, 2, 3, 3};
    a.send({141, 4, 0, 2});
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return turnsOf(b).size() == 4; }));
    times = Challenge(host, b, a);  // exactly two zeros: the bidder wins
    EXPECT_GE(times.result, 2.5);
    EXPECT_EQ(a.withPrefix({141, 6}).back(), ResultBytes(pa.m_uid, pb.m_uid));
    EXPECT_EQ(pa.m_nWin, 1u);
    EXPECT_EQ(pb.m_nLose, 1u);

    a.send({141, 7});
    ASSERT_TRUE(RealPump(&host, fakes, [&] { return turnsOf(a).size() == 5; }));
    EXPECT_EQ(turnsOf(a).back(), TurnBytes(pb.m_uid, 0, 0));
    host.Shutdown();
}

// A handset asking for the next round during the wait after a challenge does not cut it short:
// the outcome comes 2.5 s after the challenge, the TV getting the table all the while, and only
// then the new round.
TEST(DiceChallengeNetns, ANextRoundAskedForDuringTheWaitFollowsTheOutcome) {
    CDataPlayer::resetForTesting();
    gametest::DiceRoundRig rig;
    rig.startRound();
    rig.client().SendDiceBid(3, 2);
    FakeGamePlayer& fake = *rig.fakes[0];
    ASSERT_TRUE(rig.frames([&] { return gametest::DiceRoundRig::Turns(fake) >= 2; }));
    const size_t rounds = fake.withPrefix({141, 1}).size();

    fake.send({141, 5});
    ASSERT_TRUE(rig.frames([&] { return rig.player(0).m_nWin + rig.player(0).m_nLose > 0; }));
    const double challenged = rig.view().clock().now();
    const int framesAtChallenge = rig.gameView.frames;
    fake.send({141, 7});
    double outcome = -1.0;
    double round = -1.0;
    int framesAtOutcome = 0;
    for (int frame = 0; frame < 600 && round < 0; ++frame) {
        rig.tick();
        fake.pump();
        const double now = rig.view().clock().now() - challenged;
        if (outcome < 0 && !fake.withPrefix({141, 6}).empty()) {
            outcome = now;
            framesAtOutcome = rig.gameView.frames;
        }
        if (fake.withPrefix({141, 1}).size() > rounds) {
            round = now;
        }
    }
    EXPECT_GE(outcome, 2.5 - 1e-9);
    EXPECT_LT(outcome, 2.7);
    EXPECT_GE(framesAtOutcome - framesAtChallenge, 20) << "TV frames during the wait";
    ASSERT_GE(round, outcome) << "the new round after the outcome";
    // On the wire too: the outcome, then the new round's dice.
    const auto& heard = fake.messages;
    const auto result = std::find_if(heard.begin(), heard.end(),
                                     [](const auto& m) { return m.size() >= 2 && m[0] == 141 && m[1] == 6; });
    const auto dice =
        std::find_if(result, heard.end(), [](const auto& m) { return m.size() >= 2 && m[0] == 141 && m[1] == 1; });
    EXPECT_NE(dice, heard.end());
}
