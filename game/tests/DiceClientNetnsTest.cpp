// The application's client against scripted hosts: hearing hosts, joining with the version
// password, the failures it shows, mirroring the list and following the game; and crafted
// messages to both peers.

#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/CUIDiceBid.h"
#include "game/CUIDiceClient.h"
#include "game/CUIMessage.h"
#include "game/tests/DiceNetworkRig.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/FakeGamePlayer.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

using gametest::GameAppRig;
using gametest::ListBytes;
using gametest::PumpUntil;
using support::FakeGameHost;

namespace {

const std::string kDiceAdvertisement = "LD16Liar's Dice";

bool BoxOpen(GameAppRig& rig) {
    return rig.app->m_pUIMessage != nullptr && rig.app->m_pUIMessage->IsOpen(false);
}

// The box's title and text, once drawn.
std::pair<std::string, std::string> BoxTexts(GameAppRig& rig) {
    rig.tick();
    return {gametest::TextOf(rig, *rig.app->m_pUIMessage, "A_tt"),
            gametest::TextOf(rig, *rig.app->m_pUIMessage, "B_tt")};
}

// Runs the application and the given hosts in turn until done holds, and returns what PumpUntil
// reports. An empty host list runs the application alone, as when nobody listens on the port.
bool PumpHosts(GameAppRig& rig, const std::vector<FakeGameHost*>& hosts, const std::function<bool()>& done) {
    return PumpUntil(
        rig,
        [&] {
            for (FakeGameHost* host : hosts) {
                host->pump();
            }
        },
        done);
}

// Pings one port and waits for the client to take the answer.
void HearHost(GameAppRig& rig, FakeGameHost& host, unsigned short port) {
    CDiceClient& client = *CAppDice::GetClient();
    // Cleared first, so that the wait below can be met only by a new answer, even when the client
    // already held this very port.
    client.m_addrHost = plat::peer::SystemAddress();
    ASSERT_TRUE(client.GetPeer()->Ping("127.0.0.1", port, false));
    ASSERT_TRUE(PumpHosts(rig, {&host}, [&] { return client.m_addrHost.GetPort() == port; }));
}

// Hears the host and joins it, up to the login.
void JoinHost(GameAppRig& rig, FakeGameHost& host) {
    HearHost(rig, host, CAppDice::kHostPort);
    // Counted before connecting, because a host that has been joined before already holds logins;
    // the wait is for one more than that.
    const size_t logins = host.logins.size();
    ASSERT_TRUE(CAppDice::GetClient()->Connect(true));
    ASSERT_TRUE(PumpHosts(rig, {&host}, [&] { return host.logins.size() > logins; }));
}

}  // namespace

// The last host to answer is the one to join; a short answer leaves no text and a long one is cut.
TEST(DiceClientNetns, HearsHostsAndJoinsTheLastWithTheVersionPassword) {
    GameAppRig rig;
    CDiceClient& client = *CAppDice::GetClient();
    // The two others below take "x" as password because they are only pinged, never joined.
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement, 55015);
    FakeGameHost shortAnswer("x", "LD16Lia", 55016);
    // The answer is 4 + 296 = 300 characters; the client keeps the first 255, which are the 4 of
    // the prefix and 251 of the n's.
    FakeGameHost longAnswer("x", "LD16" + std::string(296, 'n'), 55017);
    ASSERT_TRUE(dice.started() && shortAnswer.started() && longAnswer.started());
    struct Case {
        FakeGameHost* host;
        unsigned short port;
        std::string text;
    };
    // The empty text in the second row also shows that a short answer wipes the text of the host
    // before it. The first host comes again at the end so that its address is the last one heard,
    // the one Connect then joins.
    const Case cases[] = {
        {&dice, 55015, kDiceAdvertisement},
        {&shortAnswer, 55016, ""},
        {&longAnswer, 55017, "LD16" + std::string(251, 'n')},
        {&dice, 55015, kDiceAdvertisement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        HearHost(rig, *c.host, c.port);
        EXPECT_EQ(client.m_addrHost, plat::peer::SystemAddress("127.0.0.1", c.port));
        EXPECT_EQ(client.m_strHost, c.text);
    }

    ASSERT_TRUE(client.Connect(true));
    EXPECT_EQ(client.m_nState, 0);
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return !dice.logins.empty(); }));
    EXPECT_EQ(dice.logins, std::vector<std::string>{"Dice Tester"});
    EXPECT_TRUE(client.IsConnected());
    EXPECT_FALSE(BoxOpen(rig));
    // The host text too short to name a game starts nothing.
    client.m_strHost = "LD1";
    EXPECT_FALSE(client.Connect(true));
}

// A joined handset goes on sending to its host when another answers a ping; the answer's text is
// still shown.
TEST(DiceClientNetns, AJoinedClientKeepsItsHostWhenAnotherAnswers) {
    GameAppRig rig;
    CDiceClient& client = *CAppDice::GetClient();
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement, 55015);
    // Differs from the joined host's text in its player count, 2 for 1, so the wait for this text
    // cannot be met by the first host's answer.
    FakeGameHost other("x", "LD26Liar's Dice", 55016);
    ASSERT_TRUE(dice.started() && other.started());
    JoinHost(rig, dice);
    ASSERT_TRUE(client.IsConnected());

    // Pinged directly and not through HearHost, which would clear the joined address and then wait
    // for it to change, the very thing that must not happen here.
    ASSERT_TRUE(client.GetPeer()->Ping("127.0.0.1", 55016, false));
    ASSERT_TRUE(PumpHosts(rig, {&dice, &other}, [&] { return client.m_strHost == "LD26Liar's Dice"; }));
    EXPECT_EQ(client.m_addrHost, plat::peer::SystemAddress("127.0.0.1", 55015));
    // Only a message beyond this count proves that the bet went to the first host after the second
    // one answered.
    const size_t before = dice.messages.size();
    client.SendJackBet(50);
    EXPECT_TRUE(PumpHosts(rig, {&dice}, [&] { return dice.messages.size() > before; }));
}

// Each way of not getting in, or of being let go, and what the handset shows for it.
TEST(DiceClientNetns, ShowsWhyItIsNotOrNoLongerInAGame) {
    GameAppRig rig;
    CDiceClient& client = *CAppDice::GetClient();
    {
        // The password carries another version than the client's, so the join is refused. The host
        // lives only in this block, which frees its port for the host created further down.
        FakeGameHost other("Liar's Dice9.000.000", kDiceAdvertisement);
        HearHost(rig, other, 55015);
        ASSERT_TRUE(client.Connect(true));
        ASSERT_TRUE(PumpHosts(rig, {&other}, [&] { return BoxOpen(rig); }));
        EXPECT_EQ(rig.app->m_pUIMessage->m_pCloseCallback, nullptr);
        EXPECT_EQ(BoxTexts(rig), std::make_pair(std::string("Connect Fail"),
                                                std::string("Game version is incorrect, please update your app.")));
        // Back to the lobby with the box gone: the next case waits for an open box, and one left
        // over would end that wait at once, short of the six seconds.
        rig.app->GoLobby();
    }
    {
        // Nobody listens on this port, so no ping answer could fill the two fields; they are set
        // by hand.
        client.m_addrHost = plat::peer::SystemAddress("127.0.0.1", 55019);
        client.m_strHost = kDiceAdvertisement;
        const double start = rig.view().clock().now();
        ASSERT_TRUE(client.Connect(true));
        ASSERT_TRUE(PumpHosts(rig, {}, [&] { return BoxOpen(rig); }));
        // The attempt is given up after six seconds on the view's clock. The small allowance takes
        // up rounding in the summed steps, and the upper bound catches a box that comes late.
        EXPECT_GE(rig.view().clock().now() - start, 6.0 - 1e-6);
        EXPECT_LT(rig.view().clock().now() - start, 6.1);
        EXPECT_EQ(rig.app->m_pUIMessage->m_pCloseCallback, &CAppDice::CallbackDisconnect);
        EXPECT_EQ(BoxTexts(rig), std::make_pair(std::string("Connect Fail"),
                                                std::string("Unable to connect to Game host. Please try again.")));
        rig.app->GoLobby();
    }
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement);
    JoinHost(rig, dice);
    dice.closeAll();
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return BoxOpen(rig); }));
    EXPECT_EQ(rig.app->m_pUIMessage->m_pCloseCallback, &CAppDice::CallbackDisconnect);
    EXPECT_EQ(BoxTexts(rig), std::make_pair(std::string("Disconnected"),
                                            std::string("Game host is disconnected, please join a new game.")));
    rig.app->GoLobby();

    // Leaving on purpose shows nothing.
    ASSERT_TRUE(client.Connect(true));
    // Two, because this host already counted the login from JoinHost. The address and text heard
    // then still serve, so no new ping is needed.
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return dice.logins.size() == 2; }));
    EXPECT_TRUE(client.Connect(false));
    EXPECT_EQ(client.m_nState, 2);
    EXPECT_FALSE(client.IsConnected());
    // The host must have dropped the connection before the quiet period below is worth watching.
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return dice.peer.GetConnectionList().empty(); }));
    int steps = 0;
    // The condition counts its own calls and holds at the 101st, so both sides run on for a while
    // and a late box would have time to appear. The result does not matter here.
    PumpHosts(rig, {&dice}, [&] { return ++steps > 100; });
    EXPECT_FALSE(BoxOpen(rig));
}

// The first list names the own player last; later lists only add. Leaves remove by uid; the
// challenged bidder hears "liar", and a player whose Black Jack turn comes hears "turn".
TEST(DiceClientNetns, MirrorsTheHostsListAndFollowsTheGame) {
    GameAppRig rig;
    CDiceClient& client = *CAppDice::GetClient();
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement);
    JoinHost(rig, dice);
    // Writes the players as name(uid) in list order, so a single comparison covers names, uids,
    // order and which player is the own one.
    const auto namesAndMe = [&] {
        std::vector<std::string> names;
        for (const auto& player : client.GetPlayers()) {
            names.push_back(player->m_strName + "(" + std::to_string(player->m_uid) + ")");
        }
        return std::make_pair(names, client.m_pPlayerMe != nullptr ? client.m_pPlayerMe->m_strName : "none");
    };
    dice.sendAll(ListBytes({{7, "Host"}, {9, "Dice Tester"}}));
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.GetPlayers().size() == 2; }));
    // A list of one newcomer. If the client took the last entry of every list for itself, its own
    // player would now be "Late" and no longer "Dice Tester".
    dice.sendAll(ListBytes({{11, "Late"}}));
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.GetPlayers().size() == 3; }));
    EXPECT_EQ(namesAndMe(), std::make_pair(std::vector<std::string>{"Host(7)", "Dice Tester(9)", "Late(11)"},
                                           std::string("Dice Tester")));
    // A leave is 138 and the uid in four bytes. Uid 7 is the first in the list, so the remaining
    // players must move up with their order kept.
    std::vector<uint8_t> leave{138};
    support::AppendU32(leave, 7);
    dice.sendAll(leave);
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.GetPlayers().size() == 2; }));
    EXPECT_EQ(namesAndMe().first, (std::vector<std::string>{"Dice Tester(9)", "Late(11)"}));

    // Sounds may have played already, so the waits compare with this count: one more for "liar",
    // two more for "turn". The newest call then names the file.
    const size_t played = rig.audio.count("playEffect");
    dice.sendAll({141, 5});
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return rig.audio.count("playEffect") > played; }));
    EXPECT_NE(rig.audio.calls.back().find("liar.wav"), std::string::npos) << rig.audio.calls.back();
    dice.sendAll({142, 3});  // a Black Jack turn
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return rig.audio.count("playEffect") > played + 1; }));
    EXPECT_NE(rig.audio.calls.back().find("turn.wav"), std::string::npos) << rig.audio.calls.back();
}

namespace {

// Builds a round message: 141, 1, a two-byte count, then four bytes of uid and the dice for each
// player. Two players with five dice give 4 + 2 * 9 = 22 bytes. The high count byte is fixed at 0,
// so the count holds up to 255 players; dice are copied unchecked, which lets a test pass a face
// or number of dice that does not belong.
std::vector<uint8_t> RoundBytes(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& players) {
    std::vector<uint8_t> bytes{141, 1, 0, static_cast<uint8_t>(players.size())};
    for (const auto& [uid, dice] : players) {
        support::AppendU32(bytes, uid);
        bytes.insert(bytes.end(), dice.begin(), dice.end());
    }
    return bytes;
}

}  // namespace

// A joined player's "exit" in a round leaves the game: the host hears the notice, the handset is
// back in the lobby with no message, not left on the screen below.
TEST(DiceClientNetns, AJoinedPlayersExitLeavesTheGame) {
    GameAppRig rig;
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement);
    JoinHost(rig, dice);
    dice.sendAll(ListBytes({{7, "Host"}, {9, "Dice Tester"}}));
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return CAppDice::GetClient()->GetPlayers().size() == 2; }));
    dice.sendAll(RoundBytes({{7, {0, 1, 2, 3, 4}}, {9, {5, 5, 5, 5, 5}}}));
    ASSERT_TRUE(PumpHosts(
        rig, {&dice}, [&] { return rig.app->m_pUIDiceClient != nullptr && rig.app->m_pUIDiceClient->IsOpen(false); }));
    rig.run(1.0);
    rig.app->ShowDiceBid();
    rig.run(1.0);
    ASSERT_TRUE(support::TapWidget(rig.view(), *rig.app->m_pUIDiceBid, Hollo3D::MakeUID("exit")));
    rig.run(0.5);  // the screen closes
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return dice.departures == 1; }));
    // The top window must be the lobby itself; closing the bid screen alone would uncover the
    // round's screen beneath it.
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);
    // The same state that Connect(false) leaves behind.
    EXPECT_EQ(CAppDice::GetClient()->m_nState, 2);
    EXPECT_FALSE(BoxOpen(rig));
}

// Cut, unknown or inconsistent messages to the client change nothing; the whole ones that follow
// still work.
TEST(DiceClientNetns, CraftedHostMessagesChangeNothing) {
    GameAppRig rig;
    CDiceClient& client = *CAppDice::GetClient();
    FakeGameHost dice(gametest::DicePassword(), kDiceAdvertisement);
    JoinHost(rig, dice);
    dice.sendAll(ListBytes({{7, "Host"}, {9, "Dice Tester"}}));
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.GetPlayers().size() == 2; }));

    const std::vector<uint8_t> five{1, 1, 1, 1, 1};
    // The list messages end before the players they announce. The rounds name the players in the
    // wrong order, leave one out, hold a face of 6 where 5 is the highest, or stop after one die.
    // The turns name an unknown uid, 99, or a face of 6. Card 60 lies past 51, which the whole
    // message further down uses, and 250 is no known message.
    const std::vector<std::vector<uint8_t>> crafted = {
        {137},
        {137, 0, 2, 0, 0, 0, 7},
        {137, 0, 1, 0, 0, 0, 7, 0, 9, 'a'},
        {138},
        {138, 0, 0},
        {141},
        RoundBytes({{9, five}, {7, five}}),
        RoundBytes({{7, five}}),
        RoundBytes({{7, {1, 2, 6, 1, 1}}, {9, five}}),
        {141, 1, 0, 2, 0, 0, 0, 7, 1},
        gametest::TurnBytes(99, 1, 1),
        gametest::TurnBytes(7, 6, 1),
        {141, 3, 0, 0},
        {141, 6, 0},
        {141, 7},
        {142},
        {142, 4, 60, 1, 2, 3},
        {142, 4, 1},
        {142, 13, 60},
        {250, 1, 2},
    };
    for (const auto& bytes : crafted) {
        dice.sendAll(bytes);
    }
    // Ignored messages leave nothing to wait for, so a whole turn follows them as a marker. Once
    // it has been counted, those sent before it have been read, and a count of exactly 1 shows
    // that neither crafted turn was taken.
    dice.sendAll(gametest::TurnBytes(7, 2, 2));
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.m_nTurnCount == 1; }));
    ASSERT_EQ(client.GetPlayers().size(), 2u);
    EXPECT_EQ(client.GetPlayers()[0]->m_strName, "Host");
    EXPECT_EQ(client.m_pPlayerMe, client.GetPlayers()[1].get());
    EXPECT_EQ(client.m_pTurnYour, client.GetPlayers()[0].get());
    for (const auto& player : client.GetPlayers()) {
        // Still zero, although one crafted round starts with the valid faces 1 and 2 before its 6:
        // a round is checked as a whole before any die is stored.
        EXPECT_EQ(player->m_dice, (std::array<uint8_t, 5>{}));
    }
    // A cut card message above begins with the valid card 1, so a sum of 0 also shows that nothing
    // was stored from its readable part.
    EXPECT_EQ(client.m_cardDealer[0] + client.m_cardDealer[1], 0);

    dice.sendAll(RoundBytes({{7, {1, 2, 3, 4, 5}}, {9, {0, 5, 0, 5, 0}}}));
    dice.sendAll({142, 4, 51, 0, 12, 13});
    // Waits for both messages: the round takes the turn count from 1 back to 0, and the cards put
    // 51 in the dealer's first place.
    ASSERT_TRUE(PumpHosts(rig, {&dice}, [&] { return client.m_nTurnCount == 0 && client.m_cardDealer[0] == 51; }));
    EXPECT_EQ(client.m_pPlayerMe->m_dice, (std::array<uint8_t, 5>{0, 5, 0, 5, 0}));
    // The new round also clears whose turn it was; nobody has it until the host sends the next
    // turn.
    EXPECT_EQ(client.m_pTurnYour, nullptr);
}
