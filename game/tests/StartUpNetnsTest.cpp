// Starting the host from the lobby's start-up thread and joining a host as a client: the busy
// indicator, the own client joining, the waiting rooms following the players, and leaving.

#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CThreadWait.h"
#include "game/CUIJackClient.h"
#include "game/CUIJackHost.h"
#include "game/CUILobby.h"
#include "game/CUIMessage.h"
#include "game/CUIRoomClient.h"
#include "game/CUIRoomHost.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/GameAppRig.h"
#include "game3d/ui/CWinHUD.h"
#include "platform/peer/Packet.h"
#include "platform/peer/PeerPlugin.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/FakeGamePlayer.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;

// Ticks once before reading, so a change to the player list that has already arrived is on the
// labels and callers need no tick of their own. The three rows come back in seat order, and the
// tests expect "---" for a seat nobody has taken.
std::vector<std::string> RoomRows(GameAppRig& rig, Hollo3D::CWinUI& room) {
    rig.tick();
    std::vector<std::string> rows;
    for (const char* uid : {"0usr", "1usr", "2usr"}) {
        rows.push_back(TextOf(rig, room, uid));
    }
    return rows;
}

// Every state other than disabled counts as enabled. The widget is used without a null check, so
// the room must already have its "play" widget.
bool PlayEnabled(CUIRoomHost& room) {
    return room.GetWidget(MakeUID("play"))->GetState() != Hollo3D::CWidget::STATE_DISABLED;
}

// The application out of its own start-up, the host started for the game through the start-up
// thread as the TV's acceptance does, the handset's own client joined.
struct HostStartRig : GameAppRig {
    // The code must hold at least four characters: exactly four bytes are copied and no terminator
    // is added, which is why the short codes are padded, as in "LD--". It is copied before the
    // thread starts so that the start finds the chosen game.
    explicit HostStartRig(const char* code) {
        run(1.2);
        std::memcpy(app->m_gameCode, code, 4);
        CThreadWait::StartHostThread();
    }
    // The thread's peer start done and its main-loop steps run.
    void finishStart() {
        // Joining comes first. A tick before the thread has ended could run too early for the
        // steps the thread leaves to the main loop.
        CThreadWait::Join();
        tick();
    }
    // A failed ASSERT here returns from this helper only, and the calling test goes on after it.
    // The empty list means that no fake players need pumping while the own client joins.
    void waitForOwnPlayer() {
        CDiceClient& client = *CAppDice::GetClient();
        ASSERT_TRUE(
            PumpUntil(*this, std::vector<support::FakeGamePlayer*>{}, [&] { return client.m_pPlayerMe != nullptr; }));
    }
};

}  // namespace

// Follows one hosted room from the busy indicator to leaving. Liar's Dice needs two players here,
// so "play" stays disabled while the own player is alone and becomes enabled once a second one
// joins.
TEST(GameStartUpNetns, HostThreadStartsTheHostAndOpensItsRoomWithTheOwnPlayer) {
    HostStartRig rig("LD--");
    CAppDice& app = *rig.app;
    Hollo3D::CWinHUD* busy = Hollo3D::CAppEngine::m_pWinBusy;
    ASSERT_NE(busy, nullptr);
    // These checks run before finishStart, so they show what StartHostThread has done by the time
    // it returns: the indicator is open with its text, and the room exists with its minimum set.
    EXPECT_TRUE(busy->IsOpen(false));
    EXPECT_THAT(rig.resource->texts, ::testing::Contains("Start Host..."));
    ASSERT_NE(app.m_pUIRoomHost, nullptr);
    EXPECT_EQ(app.m_pUIRoomHost->m_nMinPlayers, 2);

    rig.finishStart();
    EXPECT_EQ(app.m_bHosting, 1);
    EXPECT_TRUE(app.IsHostActive());
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, busy) << "the indicator stays over the room";
    EXPECT_TRUE(app.m_pUIRoomHost->IsOpen(false));
    CDiceClient& client = *CAppDice::GetClient();
    EXPECT_EQ(client.m_addrHost.ToString(true, ':'), "127.0.0.1:55015");
    // The two runs lie on either side of the 0.5 s limit: at 0.45 s the indicator must still be
    // open, and at 0.55 s it must be gone.
    rig.run(0.45);
    EXPECT_TRUE(busy->IsOpen(false));
    rig.run(0.1);
    EXPECT_FALSE(busy->IsOpen(false)) << "hiding 0.5 s after the start";
    rig.waitForOwnPlayer();
    CUIRoomHost& room = *app.m_pUIRoomHost;
    EXPECT_EQ(RoomRows(rig, room), (std::vector<std::string>{GameAppRig::kDeviceName, "---", "---"}));
    EXPECT_FALSE(PlayEnabled(room));

    support::FakeGamePlayer second("Second");
    // The second player pings before it joins, so the answer describes a room with one player:
    // "LD" for the game, 1 player, 6 places, then the name. The lobby test below reads the same
    // text as "1/6 Players".
    ASSERT_TRUE(second.peer.Ping("127.0.0.1", CAppDice::kHostPort, false));
    ASSERT_TRUE(PumpUntil(rig, {&second}, [&] { return !second.pongs.empty(); }));
    EXPECT_EQ(second.pongs.back(), "LD16Liar's Dice");
    JoinFake(rig, second, {&second});
    EXPECT_EQ(RoomRows(rig, room), (std::vector<std::string>{GameAppRig::kDeviceName, "Second", "---"}));
    EXPECT_TRUE(PlayEnabled(room));

    rig.run(0.6);  // the indicator faded out
    ASSERT_TRUE(support::TapWidget(rig.view(), room, MakeUID("exit")));
    rig.run(0.3);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, app.m_pUILobby);
    EXPECT_EQ(app.m_bHosting, 0);
    EXPECT_FALSE(app.IsHostActive());
    // The leaving reaches the second player through its peer, so the test keeps pumping until
    // event 21 is among the noted ones; it may not be the last.
    ASSERT_TRUE(PumpUntil(rig, {&second}, [&] {
        return std::find(second.events.begin(), second.events.end(), 21) != second.events.end();
    }));
}

TEST(GameStartUpNetns, PlayClosesTheHostRoomWithItsResult) {
    HostStartRig rig("BJ--");
    rig.finishStart();
    rig.waitForOwnPlayer();
    CUIRoomHost& room = *rig.app->m_pUIRoomHost;
    EXPECT_EQ(TextOf(rig, room, "titl"), "Black Jack");
    EXPECT_TRUE(PlayEnabled(room)) << "Black Jack starts with one player";
    // Well over the 0.5 s after which the busy indicator hides, so that it no longer lies over the
    // room when "play" is tapped.
    rig.run(1.2);
    ASSERT_TRUE(support::TapWidget(rig.view(), room, MakeUID("play")));
    rig.run(0.3);
    EXPECT_FALSE(room.IsOpen(true));
    // The room's result is the UID of the widget that closed it, which tells play apart from other
    // ways out.
    EXPECT_EQ(room.m_nResult, static_cast<int32_t>(MakeUID("play")));
    // Black Jack runs on the TV table, this handset's player screen over it, the room closed.
    ASSERT_NE(rig.app->JackHost(), nullptr);
    EXPECT_TRUE(rig.app->JackHost()->IsOpen(false));
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUIJackClient);
    EXPECT_EQ(CAppDice::GetHost()->m_bRoomOpen, 0);
    EXPECT_EQ(rig.app->m_nRound, 1u);
}

// Notes the game messages a peer hands out, after the handlers attached before it.
struct HeardMessages : plat::peer::PeerPlugin {
    // Stores the bytes in its own list, so they outlast the packet, and lets processing continue,
    // so listening does not change what the game receives.
    plat::peer::PluginReceiveResult OnReceive(plat::peer::Packet* packet) override {
        heard.push_back(packet->data);
        return plat::peer::RR_CONTINUE_PROCESSING;
    }
    std::vector<std::vector<uint8_t>> heard;
};

// The hosting handset's "play" opens its player screen for the first hand once: the host's
// new-hand message, arriving after, leaves a chip thrown at once on the table.
TEST(GameStartUpNetns, PlayDealsTheHostingHandsetsFirstHandOnce) {
    HostStartRig rig("BJ--");
    rig.finishStart();
    rig.waitForOwnPlayer();
    CUIRoomHost& room = *rig.app->m_pUIRoomHost;
    rig.run(1.2);
    HeardMessages own;
    CAppDice::GetClient()->GetPeer()->AttachPlugin(&own);
    ASSERT_TRUE(support::TapWidget(rig.view(), room, MakeUID("play")));
    // Stops at the first frame that finds the room closed instead of running a fixed time, because
    // the chip must go down before the host's message arrives. The limit of 120 frames keeps a
    // room that never closes from hanging the test.
    for (int frame = 0; frame < 120 && room.IsOpen(true); ++frame) {
        rig.tick();
    }
    ASSERT_FALSE(room.IsOpen(true));
    CUIJackClient& screen = *rig.app->m_pUIJackClient;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &screen);
    // Counts messages that are exactly the two bytes 142 and 1. The listener was attached after
    // the game's own handlers, so a count of 1 means the client has had the message too.
    const auto newHands = [&] { return std::count(own.heard.begin(), own.heard.end(), std::vector<uint8_t>{142, 1}); };
    ASSERT_EQ(newHands(), 0) << "the chip goes down before the host's message lands";
    screen.AddChip(screen.GetWidget(MakeUID("ch50")), 50);
    ASSERT_TRUE(PumpUntil(rig, std::vector<support::FakeGamePlayer*>{}, [&] { return newHands() == 1; }));
    // Leaves time for a second deal to show itself; one would have cleared the bet of 50 and the
    // single chip checked next.
    rig.run(0.5);
    EXPECT_EQ(screen.m_nBet, 50) << "the hand was not dealt again";
    EXPECT_EQ(screen.m_tableChips.size(), 1u);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &screen);
    // The listener lives on this test's stack, so it has to be detached before it goes out of
    // scope and while the peer still exists.
    CAppDice::GetClient()->GetPeer()->DetachPlugin(&own);

    // The next hand, from the host's message alone, opens afresh.
    CAppDice::GetHost()->NewJackHand(false);
    // The bet was 50 until now, so its fall to 0 marks the moment the new hand has opened.
    ASSERT_TRUE(PumpUntil(rig, std::vector<support::FakeGamePlayer*>{}, [&] { return screen.m_nBet == 0; }));
    EXPECT_TRUE(screen.m_tableChips.empty());
}

TEST(GameStartUpNetns, JoiningFromTheLobbyOpensTheClientRoomAndLeavingReturns) {
    GameAppRig rig;
    rig.run(1.2);
    CAppDice& app = *rig.app;
    support::FakeGameHost host(DicePassword(), "LD16Liar's Dice");
    CDiceClient& client = *CAppDice::GetClient();
    const auto pumpHost = [&] { host.pump(); };
    // The lobby fills its row from the host's answer to this ping, so BY01 can be tapped only
    // after m_strHost has arrived.
    ASSERT_TRUE(client.GetPeer()->Ping("127.0.0.1", CAppDice::kHostPort, false));
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return client.m_strHost == "LD16Liar's Dice"; }));
    rig.tick();
    CUILobby& lobby = *app.m_pUILobby;
    EXPECT_EQ(TextOf(rig, lobby, "LG01"), "Liar's Dice");
    EXPECT_EQ(TextOf(rig, lobby, "LG02"), "1/6 Players");

    ASSERT_TRUE(support::TapWidget(rig.view(), lobby, MakeUID("BY01")));
    ASSERT_NE(app.m_pUIRoomClient, nullptr);
    CUIRoomClient& room = *app.m_pUIRoomClient;
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &room);
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return host.logins.size() == 1; }));
    // Stands in for the host's player list after the login. The rows keep the list's order, so the
    // handset appears second, after "Host".
    host.sendAll(ListBytes({{7, "Host"}, {9, GameAppRig::kDeviceName}}));
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return client.GetPlayers().size() == 2; }));
    EXPECT_EQ(RoomRows(rig, room), (std::vector<std::string>{"Host", GameAppRig::kDeviceName, "---"}));
    // Takes the client room off the top first. Without this the wait below would succeed at once,
    // whether or not the host's message had any effect.
    app.GoLobby();
    host.sendAll({141, 2});  // the host sends its players back to the waiting room
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return Hollo3D::CWinUI::s_pWinStack == &room; }));
    EXPECT_EQ(RoomRows(rig, room)[1], GameAppRig::kDeviceName);

    ASSERT_TRUE(support::TapWidget(rig.view(), room, MakeUID("buG1")));
    rig.run(0.3);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, app.m_pUILobby);
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return host.departures == 1; }));
    // Gives a late message box time to open. The check then passes both when no box was ever
    // created and when one exists but is closed.
    rig.run(0.2);
    EXPECT_TRUE(app.m_pUIMessage == nullptr || !app.m_pUIMessage->IsOpen(true)) << "leaving shows no message";
}

// A room with no free place turns the handset away: it ends in the lobby, the reason over it.
TEST(GameStartUpNetns, AFullRoomSendsTheHandsetBackToTheLobbyWithTheReason) {
    GameAppRig rig;
    rig.run(1.2);
    CAppDice& app = *rig.app;
    support::FakeGameHost host(DicePassword(), "LD66Liar's Dice");
    // With no incoming connections allowed the peer still answers pings, so the lobby can list the
    // room, but a join is refused. The advertised text agrees with this: 6 players of 6.
    host.peer.SetMaximumIncomingConnections(0);
    CDiceClient& client = *CAppDice::GetClient();
    const auto pumpHost = [&] { host.pump(); };
    ASSERT_TRUE(client.GetPeer()->Ping("127.0.0.1", CAppDice::kHostPort, false));
    ASSERT_TRUE(PumpUntil(rig, pumpHost, [&] { return client.m_strHost == "LD66Liar's Dice"; }));
    rig.tick();
    ASSERT_TRUE(support::TapWidget(rig.view(), *app.m_pUILobby, MakeUID("BY01")));
    // The client room opens on the tap, before the host has answered; the refusal then has to take
    // it away again.
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, app.m_pUIRoomClient);
    ASSERT_TRUE(
        PumpUntil(rig, pumpHost, [&] { return app.m_pUIMessage != nullptr && app.m_pUIMessage->IsOpen(true); }));
    rig.tick();
    EXPECT_EQ(TextOf(rig, *app.m_pUIMessage, "B_tt"), "The game is full, please join another game.");
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, app.m_pUIMessage);
    EXPECT_EQ(app.m_pUIMessage->m_pOwner, app.m_pUILobby) << "over the lobby, not the client room";
    // The refusal comes at the connection, so no login message ever reaches the host.
    EXPECT_TRUE(host.logins.empty());
}

}  // namespace gametest
