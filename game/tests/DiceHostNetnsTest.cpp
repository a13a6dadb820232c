// The Liar's Dice host inside the application, with the handset's own client joined and scripted
// handsets: the room, the player lists, the advertisement, leaving, rounds, turns and bids.

#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/CUIMessage.h"
#include "game/tests/DiceNetworkRig.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using gametest::GameAppRig;
using gametest::NamesOf;
using gametest::PumpUntil;
using gametest::TurnBytes;
using support::FakeGamePlayer;
using Names = std::vector<std::string>;

namespace {

std::vector<uint32_t> HostUids() {
    std::vector<uint32_t> uids;
    for (const auto& player : CAppDice::GetHost()->GetPlayers()) {
        uids.push_back(player->m_uid);
    }
    return uids;
}

std::string Advertised(GameAppRig& rig, const std::vector<FakeGamePlayer*>& fakes) {
    FakeGamePlayer pinger("pinger");
    pinger.peer.Ping("127.0.0.1", CAppDice::kHostPort, false);
    std::vector<FakeGamePlayer*> all = fakes;
    all.push_back(&pinger);
    EXPECT_TRUE(PumpUntil(rig, all, [&] { return !pinger.pongs.empty(); }));
    return pinger.pongs.empty() ? "" : pinger.pongs.front();
}

// Lets the host read what was sent so far.
void Settle(GameAppRig& rig, const std::vector<FakeGamePlayer*>& fakes) {
    int steps = 0;
    PumpUntil(rig, fakes, [&] { return ++steps > 40; });
}

}  // namespace

// A handset connected but not logged in yet hears of nobody joining before it; its own login
// brings the whole list, so each player is listed once and the last entry is its own.
TEST(DiceHostNetns, AHandsetLoggingInLaterGetsEachPlayerOnce) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    FakeGamePlayer late("Late", false), one("Fake One");
    std::vector<FakeGamePlayer*> fakes{&late, &one};
    ASSERT_TRUE(late.join(gametest::DicePassword()));
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return late.connected(); }));
    gametest::JoinFake(rig, one, fakes);
    Settle(rig, fakes);
    EXPECT_TRUE(late.withPrefix({137}).empty());
    std::vector<uint8_t> login{135, 'L', 'a', 't', 'e', 0, 0, 0};
    late.send(login);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !late.withPrefix({137}).empty(); }));
    Settle(rig, fakes);
    ASSERT_EQ(late.withPrefix({137}).size(), 1u);
    EXPECT_EQ(NamesOf(late.withPrefix({137}).at(0)), (Names{"Dice Tester", "Fake One", "Late"}));
    EXPECT_EQ(NamesOf(one.withPrefix({137}).back()), Names{"Late"});
}

// A joining player gets the whole list, the others only the newcomer; the room advertises its
// count, takes six, and closes when a round starts.
TEST(DiceHostNetns, TakesPlayersUntilTheRoomIsFullOrClosed) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    CDiceClient& own = *CAppDice::GetClient();
    FakeGamePlayer one("Fake One"), two("Fake Two");
    std::vector<FakeGamePlayer*> fakes{&one, &two};
    gametest::JoinFake(rig, one, fakes);
    EXPECT_EQ(NamesOf(one.withPrefix({137}).at(0)), (Names{"Dice Tester", "Fake One"}));
    gametest::JoinFake(rig, two, fakes);
    ASSERT_TRUE(
        PumpUntil(rig, fakes, [&] { return one.withPrefix({137}).size() == 2 && own.GetPlayers().size() == 3; }));
    EXPECT_EQ(NamesOf(one.withPrefix({137}).at(1)), Names{"Fake Two"});
    EXPECT_EQ(gametest::ListOf(two.withPrefix({137}).at(0)).size(), 3u);
    // The own client mirrors the host's list, uids included, and stays its first player.
    std::vector<uint32_t> mirrored;
    for (const auto& player : own.GetPlayers()) {
        mirrored.push_back(player->m_uid);
    }
    EXPECT_EQ(mirrored, HostUids());
    ASSERT_NE(own.m_pPlayerMe, nullptr);
    EXPECT_EQ(own.m_pPlayerMe->m_strName, "Dice Tester");
    EXPECT_EQ(Advertised(rig, fakes), "LD36Liar's Dice");

    FakeGamePlayer three("3"), four("4"), five("5"), seventh("7");
    fakes.insert(fakes.end(), {&three, &four, &five, &seventh});
    for (FakeGamePlayer* fake : {&three, &four, &five}) {
        gametest::JoinFake(rig, *fake, fakes);
    }
    EXPECT_EQ(Advertised(rig, fakes), "LD66Liar's Dice");
    ASSERT_TRUE(seventh.join(gametest::DicePassword()));
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !seventh.events.empty(); }));
    EXPECT_EQ(seventh.events, std::vector<int>{20});
    EXPECT_EQ(CAppDice::GetHost()->GetPlayers().size(), 6u);

    five.leave();
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return CAppDice::GetHost()->GetPlayers().size() == 5; }));
    one.send({141, 7});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !one.withPrefix({141, 1}).empty(); }));
    EXPECT_EQ(Advertised(rig, fakes), "LD5.Liar's Dice");
    FakeGamePlayer late("Late");
    fakes.push_back(&late);
    ASSERT_TRUE(late.join(gametest::DicePassword()));
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return late.events.size() >= 2; }));
    EXPECT_EQ(late.events, (std::vector<int>{16, 21}));
    EXPECT_EQ(CAppDice::GetHost()->GetPlayers().size(), 5u);
}

// A round sends every player's dice in list order, then the first turn; a bid in turn moves the
// turn on, wrapping, and echoes the bid. A bid out of turn, a challenge with no bid standing, and
// bids that cannot be counted change nothing.
TEST(DiceHostNetns, RoundsGoRoundTheListBidByBid) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    CDiceServer& host = *CAppDice::GetHost();
    CDiceClient& own = *CAppDice::GetClient();
    FakeGamePlayer one("Fake One"), two("Fake Two");
    std::vector<FakeGamePlayer*> fakes{&one, &two};
    gametest::JoinFake(rig, one, fakes);
    gametest::JoinFake(rig, two, fakes);
    const std::vector<uint32_t> uids = HostUids();
    ASSERT_EQ(uids.size(), 3u);

    two.send({141, 7});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !one.withPrefix({141, 3}).empty(); }));
    EXPECT_EQ(rig.app->m_nRound, 1u);
    EXPECT_EQ(host.m_bRoomOpen, 0);
    const std::vector<uint8_t> round = one.withPrefix({141, 1}).at(0);
    ASSERT_EQ(round.size(), 4u + 3 * 9);
    EXPECT_EQ(round[2] << 8 | round[3], 3);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(support::ReadU32(round, 4 + i * 9), uids[i]);
        const auto& dice = host.GetPlayers()[i]->m_dice;
        EXPECT_EQ(std::vector<uint8_t>(round.begin() + 8 + i * 9, round.begin() + 13 + i * 9),
                  std::vector<uint8_t>(dice.begin(), dice.end()));
        for (uint8_t die : dice) {
            EXPECT_LE(die, 5);
        }
    }
    EXPECT_EQ(one.withPrefix({141, 3}), std::vector<std::vector<uint8_t>>{TurnBytes(uids[0], 0, 0)});

    // Out of turn, then the current player's challenge with no bid, are both ignored.
    two.send({141, 4, 5, 5});
    Settle(rig, fakes);
    own.SendDiceChallenge();
    Settle(rig, fakes);
    own.SendDiceBid(2, 3);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 2; }));
    EXPECT_EQ(one.withPrefix({141, 3}).back(), TurnBytes(uids[1], 2, 3));
    EXPECT_EQ(host.m_pBidLast, host.GetPlayers()[0].get());

    // A face past 5 or a quantity of 0 from the current player.
    one.send({141, 4, 6, 1});
    one.send({141, 4, 1, 0});
    Settle(rig, fakes);
    one.send({141, 4, 4, 4});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 3; }));
    EXPECT_EQ(one.withPrefix({141, 3}).back(), TurnBytes(uids[2], 4, 4));
    two.send({141, 4, 1, 5});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 4; }));
    EXPECT_EQ(one.withPrefix({141, 3}).back(), TurnBytes(uids[0], 1, 5));
    EXPECT_EQ(host.GetPlayers()[2]->m_bidPoint, 1);
    EXPECT_EQ(host.GetPlayers()[2]->m_bidNum, 5);
    EXPECT_TRUE(one.withPrefix({141, 6}).empty());
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return own.m_nTurnCount == 4; }));
    EXPECT_EQ(own.m_pTurnYour, own.GetPlayers()[0].get());
    EXPECT_EQ(own.m_pTurnYour->m_bidNum, 5);
}

// The others hear who left; in the room nothing more happens, during a game the host says so. A
// leaving current player passes the turn on, a leaving bidder takes the standing bid along, and
// the round goes on until the host confirms its box.
TEST(DiceHostNetns, LeavingPlayersAreReportedAndTheRoundGoesOnUntilTheHostEndsIt) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    CDiceServer& host = *CAppDice::GetHost();
    CDiceClient& own = *CAppDice::GetClient();
    FakeGamePlayer one("Fake One"), two("Fake Two"), three("Fake Three");
    std::vector<FakeGamePlayer*> fakes{&one, &two, &three};
    for (FakeGamePlayer* fake : fakes) {
        gametest::JoinFake(rig, *fake, fakes);
    }
    const std::vector<uint32_t> uids = HostUids();

    three.leave();
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !one.withPrefix({138}).empty() && own.GetPlayers().size() == 3; }));
    std::vector<uint8_t> leave{138};
    support::AppendU32(leave, uids[3]);
    EXPECT_EQ(one.withPrefix({138}), std::vector<std::vector<uint8_t>>{leave});
    EXPECT_EQ(two.withPrefix({138}), std::vector<std::vector<uint8_t>>{leave});
    EXPECT_TRUE(rig.app->m_pUIMessage == nullptr || !rig.app->m_pUIMessage->IsOpen(true));

    one.send({141, 7});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !one.withPrefix({141, 3}).empty(); }));
    own.SendDiceBid(1, 1);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return host.m_pTurnCurr == host.GetPlayers()[1].get(); }));
    one.send({141, 4, 1, 2});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return host.m_pTurnCurr == host.GetPlayers()[2].get(); }));

    two.leave();  // the current player
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return host.GetPlayers().size() == 2; }));
    EXPECT_EQ(host.m_pTurnCurr, host.GetPlayers()[0].get());
    EXPECT_EQ(host.m_pBidLast, host.GetPlayers()[1].get());
    ASSERT_NE(rig.app->m_pUIMessage, nullptr);
    EXPECT_TRUE(rig.app->m_pUIMessage->IsOpen(false));
    EXPECT_EQ(rig.app->m_pUIMessage->m_pCloseCallback, &CAppDice::CallbackDisconnect);
    rig.tick();
    EXPECT_EQ(gametest::TextOf(rig, *rig.app->m_pUIMessage, "A_tt"), "Disconnected");
    EXPECT_EQ(gametest::TextOf(rig, *rig.app->m_pUIMessage, "B_tt"),
              "Someone is disconnected, please host a new game.");
    // The round goes on with the others: the turn the leaver held reaches the next player, with
    // the bid that stands.
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 4; }));
    EXPECT_EQ(one.withPrefix({141, 3}).back(), TurnBytes(uids[0], 1, 2));
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return own.m_nTurnCount == 4; }));
    EXPECT_EQ(own.m_pTurnYour, own.m_pPlayerMe);

    one.leave();  // the bidder
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return host.GetPlayers().size() == 1; }));
    EXPECT_EQ(host.m_pBidLast, nullptr);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return own.m_nTurnCount == 5; })) << "the turn again, with no bid";
    EXPECT_EQ(own.m_pTurnYour->m_bidNum, 0);
    own.SendDiceChallenge();  // with no bid standing: ignored
    Settle(rig, fakes);
    EXPECT_EQ(host.GetPlayers()[0]->m_nWin + host.GetPlayers()[0]->m_nLose, 0u);

    // Confirming the box ends the game: the host's own handset leaves first, so it is never told
    // its host went away, and its lobby offers no host until one answers again.
    CAppDice::CallbackDisconnect(static_cast<int>(Hollo3D::MakeUID("b_iN")));
    EXPECT_EQ(own.m_nState, 2);
    int frames = 0;
    PumpUntil(rig, fakes, [&] { return ++frames > 60; });
    rig.tick();
    EXPECT_FALSE(rig.app->m_pUIMessage->IsOpen(true)) << gametest::TextOf(rig, *rig.app->m_pUIMessage, "B_tt");
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);
    EXPECT_EQ(gametest::TextOf(rig, *rig.app->m_pUILobby, "LG01"), "Scanning");
}

// Cut, unknown or misplaced messages to the host, and moves from a handset with no record, change
// nothing; odd logins are read safely.
TEST(DiceHostNetns, CraftedPlayerMessagesChangeNothing) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    CDiceServer& host = *CAppDice::GetHost();
    CDiceClient& own = *CAppDice::GetClient();
    FakeGamePlayer one("Fake One"), noZero("", false), longName("", false), ghost("", false);
    std::vector<FakeGamePlayer*> fakes{&one, &noZero, &longName, &ghost};
    gametest::JoinFake(rig, one, fakes);
    for (FakeGamePlayer* fake : {&noZero, &longName, &ghost}) {
        ASSERT_TRUE(fake->join(gametest::DicePassword()));
        ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return fake->connected(); }));
    }
    noZero.send({135, 'N', 'o', 'Z'});
    std::vector<uint8_t> login{135};
    login.insert(login.end(), 300, 'a');
    login.insert(login.end(), {0, 0, 0});
    longName.send(login);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return host.GetPlayers().size() == 4; }));
    EXPECT_EQ(host.GetPlayers()[2]->m_strName, "NoZ");
    EXPECT_EQ(host.GetPlayers()[3]->m_strName, std::string(255, 'a'));

    one.send({141, 7});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return !one.withPrefix({141, 3}).empty(); }));
    own.SendDiceBid(1, 1);
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 2; }));
    ASSERT_EQ(host.m_pTurnCurr, host.GetPlayers()[1].get());

    const std::vector<std::vector<uint8_t>> fromPlayer = {
        {135},          {137, 0, 5},    {138},    {141}, {141, 4},    {141, 4, 2},
        {141, 4, 9, 1}, {141, 4, 2, 0}, {141, 9}, {142}, {142, 5, 0}, {250, 1},
    };
    for (const auto& bytes : fromPlayer) {
        one.send(bytes);
    }
    for (const std::vector<uint8_t>& bytes : std::vector<std::vector<uint8_t>>{{141, 7}, {141, 4, 1, 1}, {141, 5}}) {
        ghost.send(bytes);
    }
    one.send({141, 4, 2, 2});
    ASSERT_TRUE(PumpUntil(rig, fakes, [&] { return one.withPrefix({141, 3}).size() == 3; }));
    EXPECT_EQ(one.withPrefix({141, 3}).back(), TurnBytes(host.GetPlayers()[2]->m_uid, 2, 2));
    EXPECT_EQ(one.withPrefix({141, 1}).size(), 1u);
    EXPECT_EQ(rig.app->m_nRound, 1u);
    EXPECT_EQ(host.GetPlayers().size(), 4u);
    EXPECT_EQ(host.m_pBidLast, host.GetPlayers()[1].get());
}

// A host of a game with no advertisement keeps it empty as players come.
TEST(DiceHostNetns, AGameWithoutAdvertisementStaysSilent) {
    GameAppRig rig;
    std::memcpy(rig.app->m_gameCode, "XX--", 4);
    rig.app->StartHost();
    FakeGamePlayer one("Fake One");
    one.join(std::string("Host n/a") + CAppDice::GetVersion());
    ASSERT_TRUE(PumpUntil(rig, {&one}, [&] { return CAppDice::GetHost()->GetPlayers().size() == 1; }));
    EXPECT_EQ(Advertised(rig, {&one}), "");
}

// Quitting a hosted Liar's Dice game takes the own client out first, so its end shows nothing.
TEST(DiceHostNetns, ExitingTheGameLeavesWithTheOwnClient) {
    GameAppRig rig;
    gametest::HostWithOwnClient(rig);
    CDiceClient& own = *CAppDice::GetClient();
    FakeGamePlayer one("Fake One");
    gametest::JoinFake(rig, one, {&one});
    CAppDice::OnExitAnswer(static_cast<int>(Hollo3D::MakeUID("b_iY")));
    EXPECT_EQ(own.m_nState, 2);
    EXPECT_FALSE(own.IsConnected());
    EXPECT_EQ(rig.app->m_bHosting, 0);
    EXPECT_FALSE(rig.app->IsHostActive());
    ASSERT_TRUE(PumpUntil(rig, {&one}, [&] { return !one.events.empty() && one.events.back() == 21; }));
    EXPECT_TRUE(rig.app->m_pUIMessage == nullptr || !rig.app->m_pUIMessage->IsOpen(true));
}
