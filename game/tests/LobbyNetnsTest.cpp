// The lobby and both waiting rooms on the running application: what they show, what taps do, and
// how the lobby looks for hosts.

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CUILobby.h"
#include "game/CUIRoomClient.h"
#include "game/CUIRoomHost.h"
#include "game/tests/GameAppRig.h"
#include "game/tests/LogText.h"
#include "game/tests/PortListener.h"
#include "game3d/render/RenderFlags.h"
#include "platform/foundation/Value.h"
#include "tests/support/game3d/WidgetContrast.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using ::testing::HasSubstr;

// Only the widget's own visible flag is read. A uid the window lacks also reads as not visible, so
// an EXPECT_FALSE on this alone can't tell a hidden widget from a missing one.
bool LobbyVisible(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
}

// Looks at the state alone, not at visibility, and answers false for a uid the window lacks.
bool LobbyEnabled(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return widget != nullptr && widget->GetState() != Hollo3D::CWidget::STATE_DISABLED;
}

// Position in the window's child list. A uid that isn't found gives the list's size, one past the
// last valid index, so a comparison with `count - 1` or lower fails instead of passing by
// accident.
size_t ChildIndex(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return static_cast<size_t>(std::find(window.m_children.begin(), window.m_children.end(), widget) -
                               window.m_children.begin());
}

// The application started, its start-up indicator gone, the lobby on top.
struct LobbyRig : GameAppRig {
    LobbyRig() {
        // The lobby pointer is taken only after this run, because the first test expects the lobby
        // on top once the start-up time has passed.
        run(1.2);
        lobby = app->m_pUILobby;
    }
    // Borrowed from the application and not deleted here; once a test has ended the game it must
    // not be used again.
    CUILobby* lobby = nullptr;
};

}  // namespace

TEST(GameLobbyNetns, BuildsItsCellsOverTheFramesWithNameAndVersion) {
    LobbyRig rig;
    ASSERT_NE(rig.lobby, nullptr);
    CUILobby& lobby = *rig.lobby;
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &lobby);
    // Because BY01 is known to exist after this loop, the later check that it isn't visible really
    // means hidden.
    for (const char* uid : {"BU01", "BV01", "BY01", "PG01", "PG02", "PG03", "IM01", "titl", "t_LU", "sett", "LB01"}) {
        EXPECT_NE(lobby.GetWidget(MakeUID(uid)), nullptr) << uid;
    }
    EXPECT_EQ(TextOf(rig, lobby, "LC01"), "Black Jack");
    EXPECT_EQ(TextOf(rig, lobby, "LC02"), "Players: 1-6");
    EXPECT_EQ(TextOf(rig, lobby, "LC04"), "Host");
    EXPECT_EQ(TextOf(rig, lobby, "LD01"), "Liar's Dice");
    EXPECT_EQ(TextOf(rig, lobby, "LD02"), "Players: 2-6");
    // The state before any host is found: the cell's title says it is scanning, while its player
    // line (LG02) and join button (BY01) stay hidden.
    EXPECT_EQ(TextOf(rig, lobby, "LG01"), "Scanning");
    EXPECT_TRUE(LobbyVisible(lobby, "IN03"));
    EXPECT_FALSE(LobbyVisible(lobby, "IN04"));
    EXPECT_TRUE(LobbyVisible(lobby, "IO04"));
    EXPECT_FALSE(LobbyVisible(lobby, "LC03"));
    EXPECT_FALSE(LobbyVisible(lobby, "LG02"));
    EXPECT_FALSE(LobbyVisible(lobby, "BY01"));
    EXPECT_FALSE(LobbyVisible(lobby, "BT01"));
    EXPECT_EQ(TextOf(rig, lobby, "t_my"), GameAppRig::kDeviceName);
    EXPECT_EQ(TextOf(rig, lobby, "Ver0"), "1.000.000");
    const Hollo3D::CWidget& name = *lobby.GetWidget(MakeUID("t_my"));
    EXPECT_FLOAT_EQ(name.m_fX, 1080.0f);
    EXPECT_FLOAT_EQ(name.m_fY, 96.0f);
    EXPECT_EQ(name.m_nFlags & Hollo3D::CWidget::WIDGET_TOUCHABLE, 0u);

    // Each cell sits on its frame, and every frame and the background draw before any cell.
    const Hollo3D::CWidget& frame = *lobby.GetWidget(MakeUID("PG03"));
    const Hollo3D::CWidget& button = *lobby.GetWidget(MakeUID("BV01"));
    const Hollo3D::CWidget& model = *rig.lobby->GetWidget(MakeUID("BU01"));
    // Both cells must have the same horizontal offset from their own frames: BV01 is measured
    // against PG03 and BU01 against PG02.
    EXPECT_FLOAT_EQ(button.m_fX - frame.m_fX, model.m_fX - lobby.GetWidget(MakeUID("PG02"))->m_fX);
    EXPECT_GT(button.m_fY, frame.m_fY);
    // The last four children must be PG02, PG03, PG01 and IM01, in that order. What sits nearer
    // the end of the list draws earlier, so a widget appended after them would be painted
    // underneath and would break these indices.
    const size_t count = lobby.m_children.size();
    EXPECT_EQ(ChildIndex(lobby, "IM01"), count - 1);
    EXPECT_EQ(ChildIndex(lobby, "PG01"), count - 2);
    EXPECT_EQ(ChildIndex(lobby, "PG03"), count - 3);
    EXPECT_EQ(ChildIndex(lobby, "PG02"), count - 4);
}

TEST(GameLobbyNetns, ShowsTheFoundHostAndScanningAgainWhenItFallsSilent) {
    // A null `title` or `line` means that the widget is expected to be hidden, not empty.
    struct Case {
        const char* advertisement;
        const char* title;
        const char* line;
        bool join;
    };
    // The first two characters choose the game, the third is the player count, and the fourth is
    // the room's limit or a dot for a game under way. So "BJ36Black Jack" gives "3/6 Players", and
    // "LD4." gives "4 Players in game..." without a join. An unknown game still shows its player
    // line but hides the title, and a text of two characters falls back to scanning.
    const Case cases[] = {
        {"BJ36Black Jack", "Black Jack", "3/6 Players", true},
        {"LD4.Liar's Dice", "Liar's Dice", "4 Players in game...", false},
        {"XX26Other", nullptr, "2/6 Players", false},
        {"LD", "Scanning", nullptr, false},
    };
    LobbyRig rig;
    CUILobby& lobby = *rig.lobby;
    // One lobby goes through all cases in order, so each advertisement must also undo what the one
    // before it left, such as the join button enabled by the first case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advertisement);
        lobby.ShowFoundHost(c.advertisement);
        rig.tick();
        EXPECT_EQ(LobbyVisible(lobby, "LG01"), c.title != nullptr);
        if (c.title != nullptr) {
            EXPECT_EQ(TextOf(rig, lobby, "LG01"), c.title);
        }
        EXPECT_EQ(LobbyVisible(lobby, "LG02"), c.line != nullptr);
        if (c.line != nullptr) {
            EXPECT_EQ(TextOf(rig, lobby, "LG02"), c.line);
            EXPECT_EQ(TextOf(rig, lobby, "LG04"), "Join");
        }
        EXPECT_EQ(LobbyEnabled(lobby, "BY01"), c.join);
        // IR03 goes with Black Jack alone; the null test comes first because strcmp must not get a
        // null title.
        EXPECT_EQ(LobbyVisible(lobby, "IR03"), c.title != nullptr && std::strcmp(c.title, "Black Jack") == 0);
    }
    // A found host stays for about three seconds after its last advertisement: it is still listed
    // at 2.9 seconds and gone at 3.1, with the join button disabled again.
    lobby.ShowFoundHost("BJ36Black Jack");
    rig.run(2.9);
    EXPECT_EQ(TextOf(rig, lobby, "LG01"), "Black Jack");
    rig.run(0.2);
    EXPECT_EQ(TextOf(rig, lobby, "LG01"), "Scanning");
    EXPECT_FALSE(LobbyEnabled(lobby, "BY01"));
}

// A game already under way offers its "Join" dimmed, and a tap on it joins nothing; the button
// of an open room shows at full light.
TEST(GameLobbyNetns, AGameUnderWayIsListedWithJoinDisabled) {
    LobbyRig rig;
    CUILobby& lobby = *rig.lobby;
    // Measures how brightly the join button is drawn by counting green pixels inside its frame.
    // The half second it runs first stays well under the three seconds after which a silent host
    // drops out of the cell.
    const auto joinLight = [&] {
        rig.run(0.5);
        const plat::Rect frame =
            support::WidgetFrame(lobby, *lobby.GetWidget(MakeUID("BY01")), support::WindowPlacement::InView);
        const plat::Image picture = rig.view().frame();
        int green = 0;  // pixels of the button's full green
        for (int y = static_cast<int>(frame.y()); y < static_cast<int>(frame.maxY()); ++y) {
            for (int x = static_cast<int>(frame.x()); x < static_cast<int>(frame.maxX()); ++x) {
                // The colour is in the low 24 bits as red, green, blue; the top byte is ignored.
                const uint32_t pixel = picture.pixel(x, y);
                const int r = static_cast<int>((pixel >> 16) & 0xff);
                const int g = static_cast<int>((pixel >> 8) & 0xff);
                const int b = static_cast<int>(pixel & 0xff);
                // Green must exceed 100 and beat both other channels by more than 40. A pixel of
                // 60, 160, 50 counts; white doesn't, since its channels are equal.
                green += g > 100 && g > r + 40 && g > b + 40 ? 1 : 0;
            }
        }
        return green;
    };
    lobby.ShowFoundHost("LD26Liar's Dice");
    const int open = joinLight();
    // The open room's count is the yardstick for the dimmed one, so it must be large enough to
    // divide: with 500 green pixels here, a dimmed button must stay below 100.
    ASSERT_GT(open, 100);
    // The first pass turns an open room into a running game; the second repeats the same
    // advertisement and would catch a refill that enables or brightens the button again.
    for (int ping = 0; ping < 2; ++ping) {  // each answer of the host fills the cell again
        lobby.ShowFoundHost("LD2.Liar's Dice");
        rig.tick();
        EXPECT_EQ(TextOf(rig, lobby, "LG02"), "2 Players in game...");
        EXPECT_FALSE(LobbyEnabled(lobby, "BY01"));
        EXPECT_LT(joinLight(), open / 5) << "dimmed";
    }
    ASSERT_TRUE(support::TapWidget(rig.view(), lobby, MakeUID("BY01")));
    rig.run(0.5);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &lobby) << "no room opened";
    EXPECT_EQ(CAppDice::GetClient()->m_nState, 2) << "no connection asked for";

    // Fresh from "Scanning" (the button hidden and disabled), too.
    lobby.ShowFoundHost(nullptr);
    rig.run(0.5);
    lobby.ShowFoundHost("LD2.Liar's Dice");
    EXPECT_LT(joinLight(), open / 5);
}

TEST(GameLobbyNetns, PingsTheHostPortOnceASecond) {
    LobbyRig rig;
    plat::Value settings;
    // The loopback broadcast address keeps the pings on this machine, where the listener, bound to
    // every address, can receive them.
    settings["gameBroadcastAddress"] = "127.255.255.255";
    rig.home().writeConfig(settings);
    PortListener listener(CAppDice::kHostPort);
    // Runs past one ping period and throws away what arrived, so that the count below covers just
    // the five seconds that follow.
    rig.run(1.1);
    listener.drain();
    rig.run(5.0);
    // Four to six pings pass, since the window may begin and end at any point of the one-second
    // period.
    EXPECT_NEAR(listener.drain(), 5, 1);
    rig.closeLobby();
    // The socket was emptied by the previous drain, so two further seconds with nothing received
    // show that the pinging stopped.
    rig.run(2.0);
    EXPECT_EQ(listener.drain(), 0) << "a closed lobby does not ping";
}

TEST(GameLobbyNetns, CommandsAreLoggedAndHostSetsTheGameAndAsksForTheTV) {
    LobbyRig rig;
    CUILobby& lobby = *rig.lobby;
    // Marks the end of the log before the taps, so the patterns below can't match start-up lines.
    const size_t logged = rig.log.lines().size();
    ASSERT_TRUE(support::TapWidget(rig.view(), lobby, MakeUID("BU01")));
    ASSERT_TRUE(support::TapWidget(rig.view(), lobby, MakeUID("BV01")));
    const std::string output = LogText(rig.log, logged);
    EXPECT_THAT(output, ::testing::ContainsRegex("DoCommand\\(BU01:#000\\), LongPress\\([0-9]\\.[0-9]{3} sec\\)\n"));
    EXPECT_THAT(output, ::testing::ContainsRegex("DoCommand\\(BV01:#001\\), LongPress\\([0-9]\\.[0-9]{3} sec\\)\n"));
    // The second tap overwrites the game chosen by the first. Exactly four characters are
    // compared, so no terminator is needed in the code.
    EXPECT_EQ(std::string(rig.app->m_gameCode, 4), "LD--");
    EXPECT_EQ(rig.gameView.calls, (std::vector<std::string>{"occupy", "occupy"}));
    EXPECT_EQ(rig.audio.count("playEffect"), 2u);
    EXPECT_FALSE(rig.app->IsHostActive()) << "the host waits for the TV's answer";
}

TEST(GameLobbyNetns, FifthQuickTapOnTheTitleTogglesOutlinesAndPreview) {
    LobbyRig rig;
    CUILobby& lobby = *rig.lobby;
    // These settings are global and outlive a rig, so both are put to a known value before the
    // taps.
    Hollo3D::RenderFlags = Hollo3D::kDefaultRenderFlags;
    CAppDice::s_bPreview = 0;
    // The checks come before each tap, so the passes prove that zero to four taps change nothing;
    // the effect of the fifth is checked after the loop.
    for (int tap = 1; tap <= 5; ++tap) {
        SCOPED_TRACE(tap);
        EXPECT_EQ(Hollo3D::RenderFlags, Hollo3D::kDefaultRenderFlags);
        EXPECT_EQ(CAppDice::s_bPreview, 0);
        ASSERT_TRUE(support::TapWidget(rig.view(), lobby, MakeUID("titl")));
        rig.tick();
    }
    EXPECT_EQ(Hollo3D::RenderFlags,
              Hollo3D::kDefaultRenderFlags | Hollo3D::RENDER_SHOW_TOUCHES | Hollo3D::RENDER_DEBUG_WINDOWS);
    EXPECT_EQ(CAppDice::s_bPreview, 1);
    Hollo3D::RenderFlags = Hollo3D::kDefaultRenderFlags;
}

// "sett" closes the lobby and brings it back (the game has no settings screen): the player is
// never left before an empty screen. "LB01" leaves the game.
TEST(GameLobbyNetns, SettingsBringsTheLobbyBackAndLeaveEndsTheGame) {
    {
        // The inner block destroys this rig before the next is built, since the application is
        // reached through one global pointer.
        LobbyRig rig;
        ASSERT_TRUE(support::TapWidget(rig.view(), *rig.lobby, MakeUID("sett")));
        rig.run(0.5);
        EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.lobby);
        EXPECT_TRUE(rig.lobby->IsOpen(false));
        EXPECT_NE(CAppDice::GetApp(), nullptr);
        rig.run(0.5);
        EXPECT_TRUE(support::TapWidget(rig.view(), *rig.lobby, MakeUID("BV01"))) << "the lobby takes taps again";
    }
    LobbyRig rig;
    ASSERT_TRUE(support::TapWidget(rig.view(), *rig.lobby, MakeUID("LB01")));
    // Waits up to 60 frames but stops as soon as the application is gone, so no frame is run after
    // that.
    for (int frame = 0; frame < 60 && CAppDice::GetApp() != nullptr; ++frame) {
        rig.tick();
    }
    EXPECT_EQ(CAppDice::GetApp(), nullptr) << "the director ended and took the game along";
    EXPECT_THAT(rig.gameView.calls, ::testing::Contains("dismiss"));
}

// Rooms.

std::vector<std::unique_ptr<CDataPlayer>> Players(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<CDataPlayer>> players;
    for (const std::string& name : names) {
        // Order and repeated names are kept, so two entries called "P" count as two players.
        players.push_back(std::make_unique<CDataPlayer>(name));
    }
    return players;
}

TEST(GameRoomsNetns, HostRoomNeedsPlayersByGameAndListsThem) {
    struct Case {
        const char* code;
        const char* title;
        const char* hint;
        size_t players;
        bool play;
    };
    // Black Jack can start with one player, Liar's Dice needs two. An unknown code gets a general
    // title and the two-player minimum, so its single player can't start.
    const Case cases[] = {
        {"BJ--", "Black Jack", "It needs 1-6 players to start the game", 1, true},
        {"LD--", "Liar's Dice", "It needs 2-6 players to start the game", 1, false},
        {"LD--", "Liar's Dice", "It needs 2-6 players to start the game", 2, true},
        {"XX--", "HOST GAME", "It needs 2-6 players to start the game", 1, false},
    };
    GameAppRig rig;
    // Declared after the rig so that it is destroyed first, while the application still exists.
    CUIRoomHost room;
    EXPECT_FALSE(LobbyVisible(room, "sett"));
    EXPECT_EQ(room.m_nMinPlayers, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.players));
        // Copies the four code characters without a terminator; SetupHost must come afterwards to
        // pick up the new code.
        std::memcpy(rig.app->m_gameCode, c.code, 4);
        room.SetupHost();
        room.SetPlayers(Players(std::vector<std::string>(c.players, "P")));
        room.Draw();
        EXPECT_EQ(TextOf(rig, room, "titl"), c.title);
        EXPECT_EQ(TextOf(rig, room, "t_pn"), c.hint);
        EXPECT_EQ(LobbyEnabled(room, "play"), c.play);
    }
    // Replaces the earlier list; the six rows are fixed, and those without a player show dashes.
    room.SetPlayers(Players({"Ann", "Bo", "Cy"}));
    room.Draw();
    std::vector<std::string> rows;
    for (const char* uid : {"0usr", "1usr", "2usr", "3usr", "4usr", "5usr"}) {
        rows.push_back(TextOf(rig, room, uid));
        const Hollo3D::CWidget& row = *room.GetWidget(MakeUID(uid));
        EXPECT_FLOAT_EQ(row.m_fX, 327.0f) << uid;
        EXPECT_EQ(row.m_nWidth, 400) << uid;
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann", "Bo", "Cy", "---", "---", "---"}));
    EXPECT_FLOAT_EQ(room.GetWidget(MakeUID("5usr"))->m_fY, 190.0f + 75.0f * 5);
    EXPECT_EQ(TextOf(rig, room, "Ver0"), "1.000.000");
}

TEST(GameRoomsNetns, ClientRoomShowsTheHostLikeTheLobbyInTwoColumns) {
    struct Case {
        const char* advertisement;
        bool jack;
        bool dice;
        const char* game;
        const char* line;
    };
    // Unlike the lobby's cell, an unknown game here reads as scanning with no player line, just
    // like no host at all.
    const Case cases[] = {
        {"BJ36Black Jack", true, false, "Black Jack", "3/6 Players"},
        {"LD4.Liar's Dice", false, true, "Liar's Dice", "4 Players in game..."},
        {"XX26Other", false, false, "Scanning", nullptr},
        {nullptr, false, false, "Scanning", nullptr},
    };
    GameAppRig rig;
    CUIRoomClient& room = *rig.app->m_pUIRoomClient;
    room.Draw();
    EXPECT_EQ(TextOf(rig, room, "tbG1"), "Leave");
    EXPECT_EQ(TextOf(rig, room, "t_G1"), "Scanning");
    EXPECT_NE(room.GetWidget(MakeUID("t_LU"))->m_nFlags & Hollo3D::CWidget::WIDGET_TOUCHABLE, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advertisement != nullptr ? c.advertisement : "none");
        room.ShowHost(c.advertisement);
        room.Draw();
        EXPECT_EQ(LobbyVisible(room, "icBJ"), c.jack);
        EXPECT_EQ(LobbyVisible(room, "icLD"), c.dice);
        EXPECT_EQ(TextOf(rig, room, "t_G1"), c.game);
        EXPECT_EQ(LobbyVisible(room, "tdG1"), c.line != nullptr);
        if (c.line != nullptr) {
            EXPECT_EQ(TextOf(rig, room, "tdG1"), c.line);
        }
    }
    // Rows fill the left column downwards, then the right. The second column starts at 327 + 350 =
    // 677, directly where the first ends, and rows are 75 apart.
    const float places[6][2] = {{327, 431}, {327, 506}, {327, 581}, {677, 431}, {677, 506}, {677, 581}};
    for (int i = 0; i < 6; ++i) {
        // The six rows have consecutive numeric ids, so adding the index to the first one reaches
        // each of them.
        const Hollo3D::CWidget& row = *room.GetWidget(MakeUID("0usr") + static_cast<uint32_t>(i));
        EXPECT_FLOAT_EQ(row.m_fX, places[i][0]) << i;
        EXPECT_FLOAT_EQ(row.m_fY, places[i][1]) << i;
        EXPECT_EQ(row.m_nWidth, 350) << i;
    }
}

}  // namespace gametest
