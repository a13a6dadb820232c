// The Liar's Dice table on the hosting handset, on Mesa with real peers: the seats follow the
// host's players, a bid glides the marker and shows its face and quantity, a challenge counts the
// bid's face and the wild ones and raises the winner's badge, and the TV sees the dice covered,
// then the whole table revealed all through the wait after a challenge, while the handset's own
// screens still take taps.

#include "game/CUIDiceBid.h"
#include "game/CUIDiceClient.h"
#include "game/CUIDiceHost.h"
#include "game/CUIDiceResult.h"
#include "game/tests/DiceRoundRig.h"
#include "game3d/core/CBodyImage.h"
#include "tests/support/game3d/WidgetTap.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;

// Takes a seat 0 UID and moves it to another seat by its first character: DiceSeat("0usr", 1) is
// "1usr". The seats run from 0 to CUIDiceHost::kSeats - 1.
uint32_t DiceSeat(const char* uid, int seat) {
    return CUIDiceHost::SeatUID(uid, seat);
}

// The UIDs of a screen: plain ones, and runs of `count` from a first one whose first character
// counts up.
std::vector<uint32_t> DiceUids(std::initializer_list<const char*> plain, std::initializer_list<const char*> runs = {},
                               int count = 0) {
    std::vector<uint32_t> uids;
    for (const char* uid : plain) {
        uids.push_back(MakeUID(uid));
    }
    for (const char* first : runs) {
        for (int i = 0; i < count; ++i) {
            // The first character is the UID's lowest byte, so adding i steps it alone: "A_up"
            // with a count of 10 runs to "J_up".
            uids.push_back(MakeUID(first) + static_cast<uint32_t>(i));
        }
    }
    return uids;
}

TEST(DiceTableNetns, TheFourLayoutsHoldEveryWidgetAndTheSeatsAreLaidOut) {
    GameAppRig rig;
    rig.run(1.2);
    rig.closeLobby();
    CUIDiceHost table;
    rig.app->StartLiarsDiceClient();
    rig.app->ShowDiceBid();
    rig.app->ShowDiceResult(2);
    std::vector<uint32_t> tableUids =
        DiceUids({"rouT", "rd63", "rdBG", "Anum", "you_", "30di", "t_di", "30_1", "t__1", "Ver0", "exit"});
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        for (const char* uid : {"0man", "0usr", "0_WL", "0cup", "0sta", "0win"}) {
            tableUids.push_back(DiceSeat(uid, seat));
        }
        for (int die = 0; die < CUIDiceHost::kDice; ++die) {
            tableUids.push_back(CUIDiceHost::DieUID(die, seat));
        }
    }
    // The die picks the first letter, from 'a', and the seat the last digit: die 4 of seat 5 is
    // "e_P5".
    EXPECT_EQ(CUIDiceHost::DieUID(4, 5), MakeUID("e_P5"));
    std::vector<uint32_t> shakeUids = DiceUids({"A_up", "strt", "exit"});
    shakeUids.push_back(CUIDiceClient::kUIDReadout);
    std::vector<uint32_t> bidUids =
        DiceUids({"l_pe", "l_qu", "Anum", "..qu", "bid_", "chal", "turn", "bg_c", "strt", "exit"}, {"A_up"}, 10);
    for (uint32_t uid : DiceUids({}, {"a_my"}, 5)) {
        bidUids.push_back(uid);
    }
    for (uint32_t uid : DiceUids({}, {"1ptS", "1ptD"}, 6)) {
        bidUids.push_back(uid);
    }
    struct Screen {
        const char* name;
        Hollo3D::CWinUI* window;
        std::vector<uint32_t> uids;
    };
    const Screen screens[] = {
        {"dice_host", &table, tableUids},
        {"dice_client_start", rig.app->m_pUIDiceClient, shakeUids},
        {"dice_client_bid", rig.app->m_pUIDiceBid, bidUids},
        {"dice_client_result", rig.app->m_pUIDiceResult, DiceUids({"win_", "lose", "safe", "agai", "exit", "bg_c"})},
    };
    for (const Screen& screen : screens) {
        for (uint32_t uid : screen.uids) {
            EXPECT_NE(screen.window->GetWidget(uid), nullptr)
                << screen.name << " '" << std::string(reinterpret_cast<const char*>(&uid), 4) << "'";
        }
    }
    EXPECT_EQ(rig.app->m_pUIDiceResult->m_children.back()->m_nUID, MakeUID("bg_c")) << "the dimming at the back";

    // Each seat: the name 8 below its figure and the score's lower edge 5 below the figure's, both
    // centred on it; the first die grown by 1.6 about its centre (from the layout's 20, 19, 24, 24,
    // 18 and 20, as large as each seat's steps allow), the copies stepped from it.
    const float steps[CUIDiceHost::kSeats][2] = {{0, 28}, {-18, 24}, {34, 0}, {34, 0}, {22, 22}, {0, 28}};
    // Truncated and not rounded: 18 * 1.6 = 28.8 gives 28, and 19 * 1.6 = 30.4 gives 30.
    const int grown[CUIDiceHost::kSeats] = {32, 30, 38, 38, 28, 32};
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        const Hollo3D::CWidget& figure = *table.GetWidget(DiceSeat("0man", seat));
        const Hollo3D::CWidget& name = *table.GetWidget(DiceSeat("0usr", seat));
        const Hollo3D::CWidget& score = *table.GetWidget(DiceSeat("0_WL", seat));
        EXPECT_EQ(figure.m_nFlags & Hollo3D::CWidget::WIDGET_TOUCHABLE, 0u);
        EXPECT_EQ(name.m_fY, figure.m_fY + static_cast<float>(figure.m_nHeight) + 8.0f);
        // The halving is done on whole numbers before the cast, as the table must do it too: an
        // odd difference of 51 moves the name by 25, not 25.5.
        EXPECT_EQ(name.m_fX, figure.m_fX + static_cast<float>((figure.m_nWidth - name.m_nWidth) / 2));
        EXPECT_EQ((std::pair{score.m_nWidth, score.m_nHeight}), (std::pair{136, 36}));
        EXPECT_EQ(score.m_fY + static_cast<float>(score.m_nHeight),
                  figure.m_fY + static_cast<float>(figure.m_nHeight) + 5.0f);
        EXPECT_EQ(score.m_fX, figure.m_fX + static_cast<float>((figure.m_nWidth - score.m_nWidth) / 2));
        const Hollo3D::CWidget& first = *table.GetWidget(CUIDiceHost::DieUID(0, seat));
        EXPECT_EQ(first.m_nWidth, grown[seat]) << "grown by 1.6, truncated";
        for (int die = 1; die < CUIDiceHost::kDice; ++die) {
            const Hollo3D::CWidget& copy = *table.GetWidget(CUIDiceHost::DieUID(die, seat));
            // Each copy is measured from the first die and not from its neighbour, so the fifth
            // die of seat 1 lies 4 * -18 = -72 across and 4 * 24 = 96 down.
            EXPECT_FLOAT_EQ(copy.m_fX - first.m_fX, static_cast<float>(die) * steps[seat][0]) << seat << " " << die;
            EXPECT_FLOAT_EQ(copy.m_fY - first.m_fY, static_cast<float>(die) * steps[seat][1]) << seat << " " << die;
        }
    }
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, table, "Ver0"), CAppDice::GetVersion());
}

TEST(DiceTableNetns, SeatsShowThePlayersTheirScoresAndCoveredOrRevealedDice) {
    DiceRoundRig rig;
    rig.startRound();
    CUIDiceHost& table = rig.table();
    rig.tick();
    EXPECT_EQ(TextOf(rig, table, "rouT"), "1");
    EXPECT_EQ(TextOf(*rig.resource, table, "0usr"), GameAppRig::kDeviceName);
    EXPECT_EQ(TextOf(*rig.resource, table, "1usr"), "Fake One");
    EXPECT_EQ(TextOf(*rig.resource, table, "0_WL"), "0W  0L");
    // Expects one of three states of a seat: empty with everything hidden, taken with the cup over
    // the dice, or taken with the dice out and no cup. A cup and its dice are thus not to be shown
    // together.
    const auto seatShows = [&](int seat, bool player, bool dice) {
        for (const char* uid : {"0man", "0usr", "0_WL"}) {
            EXPECT_EQ(WidgetShown(table, DiceSeat(uid, seat)), player) << uid << " of seat " << seat;
        }
        EXPECT_EQ(WidgetShown(table, DiceSeat("0cup", seat)), player && !dice) << "cup of seat " << seat;
        for (int die = 0; die < CUIDiceHost::kDice; ++die) {
            EXPECT_EQ(WidgetShown(table, CUIDiceHost::DieUID(die, seat)), player && dice) << die << " of seat " << seat;
        }
    };
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        seatShows(seat, seat < 2, false);
    }
    // Every die's cell is one of its face's ten.
    for (int seat = 0; seat < 2; ++seat) {
        for (int die = 0; die < CUIDiceHost::kDice; ++die) {
            // Dividing by ten drops the choice of picture and leaves the face: cells 30 to 39 are
            // all face 3. The cells are already right while the cup hides them.
            EXPECT_EQ(PictureCell(table, CUIDiceHost::DieUID(die, seat)) / 10, rig.player(seat).m_dice[die]);
        }
    }
    rig.player(1).m_nWin = 2;
    rig.player(1).m_nLose = 11;
    // The scores are written straight into the host's player, so the table shows them once it is
    // refreshed; the true second argument takes the cups off.
    table.Refresh(false, true);
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        seatShows(seat, seat < 2, true);
    }
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, table, "1_WL"), "2W  11L");
    EXPECT_TRUE(WidgetShown(table, "0sta")) << "the marker";
}

TEST(DiceTableNetns, ABidGlidesTheMarkerToTheSeatAndShowsItsQuantityOnItsFace) {
    DiceRoundRig rig({"Fake One", "Fake Two"});
    rig.startRound();
    CUIDiceHost& table = rig.table();
    Hollo3D::CBodyImage& marker = *table.m_pMarker;
    const Hollo3D::CWidget& from = *table.GetWidget(DiceSeat("0sta", 0));
    const Hollo3D::CWidget& to = *table.GetWidget(DiceSeat("0sta", 2));
    // The marker's key is an offset from seat 0's place, so the distance between the two "0sta"
    // widgets is where it should come to rest.
    const float dx = to.m_fX - from.m_fX;
    const float dy = to.m_fY - from.m_fY;
    ASSERT_NE(dx, 0.0f);
    EXPECT_FLOAT_EQ(marker.m_key.x, 0.0f) << "at seat 0 for the round's first turn";

    CDataPlayer& bidder = rig.player(1);
    bidder.m_bidPoint = 3;
    bidder.m_bidNum = 4;
    // The bidder and the seat given are different: the bid belongs to seat 1, whose figure gets
    // checked, while the marker goes on to seat 2, whose turn is next.
    table.ShowBid(&bidder, 2);
    // The glide is over within a second. Halfway in time the marker must be strictly between the
    // seats, and the second half brings it to the end.
    table.Update(0.5);
    EXPECT_GT(std::abs(marker.m_key.x), 0.0f);
    EXPECT_LT(std::abs(marker.m_key.x), std::abs(dx));
    table.Update(0.5);
    EXPECT_NEAR(marker.m_key.x, dx, 0.01f);
    EXPECT_NEAR(marker.m_key.y, dy, 0.01f);
    for (const char* uid : {"rd63", "rdBG", "Anum"}) {
        EXPECT_TRUE(WidgetShown(table, uid)) << uid;
    }
    EXPECT_EQ(PictureCell(table, MakeUID("rd63")) / 10, 3);
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, table, "Anum"), "*4");
    EXPECT_EQ((std::vector<bool>{WidgetChecked(table, DiceSeat("0man", 0)), WidgetChecked(table, DiceSeat("0man", 1)),
                                 WidgetChecked(table, DiceSeat("0man", 2))}),
              (std::vector<bool>{false, true, false}));

    // A null bidder clears the bid panel and the check on the figure that the last bid left.
    table.ShowBid(nullptr, 0);
    for (const char* uid : {"rd63", "rdBG", "Anum"}) {
        EXPECT_FALSE(WidgetShown(table, uid)) << uid << " without a bid";
    }
    EXPECT_FALSE(WidgetChecked(table, DiceSeat("0man", 1)));
}

// A player who leaves the round is taken off the TV's table whoever's turn it is: the others close
// up in the list's order, the marker stays with the turn player, and only a turn that left with
// the leaver is told again. The TV's picture of the freed seat is the same both ways.
TEST(DiceTableNetns, APlayerLeavingIsTakenOffTheTableOnAnyTurn) {
    // Kept outside the loop, since each case builds and ends a rig of its own and the two final
    // frames are compared after the second.
    std::vector<plat::Image> freed;
    for (const bool leaversTurn : {false, true}) {
        SCOPED_TRACE(leaversTurn ? "on the leaver's own turn" : "on another player's turn");
        DiceRoundRig rig({"Fake One", "Fake Two"});
        rig.startRound();
        CUIDiceHost& table = rig.table();
        support::FakeGamePlayer& one = *rig.fakes[0];
        support::FakeGamePlayer& two = *rig.fakes[1];
        if (leaversTurn) {
            // The own client in seat 0 bids, which passes the turn to seat 1, the handset about to
            // leave. Its second turn message shows that the host has taken the bid.
            rig.client().SendDiceBid(3, 2);
            ASSERT_TRUE(rig.frames([&] { return DiceRoundRig::Turns(one) >= 2; }));
        }
        // Longer than the marker's one-second glide, so the picture taken next holds a table at
        // rest.
        rig.run(1.2);
        // The UID already names seat 2, hence the offset 0.
        const Hollo3D::CWidget& figure = *table.GetWidget(DiceSeat("2man", 0));
        // Collects the frame's pixels inside the third figure's rectangle, row by row. It relies
        // on the widget keeping its place when hidden, so that the same rectangle is read before
        // and after the player leaves.
        const auto seatTwo = [&](const plat::Image& frame) {
            std::vector<uint32_t> pixels;
            for (int y = static_cast<int>(figure.m_fY); y < static_cast<int>(figure.m_fY) + figure.m_nHeight; ++y) {
                for (int x = static_cast<int>(figure.m_fX); x < static_cast<int>(figure.m_fX) + figure.m_nWidth; ++x) {
                    pixels.push_back(frame.pixel(x, y));
                }
            }
            return pixels;
        };
        const std::vector<uint32_t> seated = seatTwo(rig.gameView.lastFrame);
        const size_t turnsOfTwo = DiceRoundRig::Turns(two);

        one.leave();
        ASSERT_TRUE(rig.frames([&] { return rig.host().GetPlayers().size() == 2; }));
        rig.run(1.2);
        for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
            for (const char* uid : {"0man", "0usr", "0_WL", "0cup"}) {
                EXPECT_EQ(WidgetShown(table, DiceSeat(uid, seat)), seat < 2) << uid << " of seat " << seat;
            }
        }
        EXPECT_EQ(TextOf(*rig.resource, table, "1usr"), "Fake Two");
        // When the leaver had the turn, it goes to "Fake Two", who has moved up from seat 2 to
        // seat 1; otherwise it stays with the own client in seat 0.
        const int turnSeat = leaversTurn ? 1 : 0;
        EXPECT_EQ(rig.host().m_pTurnCurr, &rig.player(static_cast<size_t>(turnSeat)));
        const Hollo3D::CWidget& first = *table.GetWidget(DiceSeat("0sta", 0));
        const Hollo3D::CWidget& turn = *table.GetWidget(DiceSeat("0sta", turnSeat));
        EXPECT_NEAR(table.m_pMarker->m_key.x, turn.m_fX - first.m_fX, 0.01f);
        EXPECT_NEAR(table.m_pMarker->m_key.y, turn.m_fY - first.m_fY, 0.01f);
        EXPECT_EQ(DiceRoundRig::Turns(two) - turnsOfTwo, leaversTurn ? 1u : 0u);
        freed.push_back(rig.gameView.lastFrame);
        EXPECT_NE(seatTwo(freed.back()), seated) << "the TV no longer shows the third figure";
        if (freed.size() == 2) {
            EXPECT_EQ(seatTwo(freed[0]), seatTwo(freed[1]));
        }
    }
}

// The own client leaves before the host ends, so no disconnection box follows the table.
TEST(DiceTableNetns, ItsExitClicksAndTakesTheHostToTheLobby) {
    DiceRoundRig rig;
    rig.startRound();
    CUIDiceHost& table = rig.table();
    const size_t clicks = rig.played("bbtn");
    // The command is given directly, because the player's screens lie over the table and a tap
    // would reach them first.
    table.DoCommand(table.GetWidget(MakeUID("exit")));
    EXPECT_EQ(rig.played("bbtn"), clicks + 1);
    rig.run(0.5);
    EXPECT_FALSE(table.IsOpen(true));
    rig.run(0.5);  // the host's end reaches the own client
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby) << "no disconnection box over it";
    EXPECT_EQ(rig.app->m_bHosting, 0);
}

// On the hosting handset the table lies under the player's screens; closing the shake screen
// brings it up, and a tap on its "exit" takes the host to the lobby.
TEST(DiceTableNetns, ItsExitIsTappedOnceTheShakeScreenIsClosed) {
    DiceRoundRig rig;
    rig.startRound();
    ASSERT_TRUE(
        rig.frames([&] { return rig.app->m_pUIDiceClient != nullptr && rig.app->m_pUIDiceClient->IsOpen(false); }));
    rig.run(1.0);
    // This "exit" belongs to the shake screen and closes just that screen; the table stays open
    // beneath it until its own "exit" is tapped.
    ASSERT_TRUE(support::TapWidget(rig.view(), *rig.app->m_pUIDiceClient, MakeUID("exit")));
    rig.run(0.5);
    CUIDiceHost& table = rig.table();
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &table);
    ASSERT_TRUE(support::TapWidget(rig.view(), table, MakeUID("exit")));
    rig.run(1.0);
    EXPECT_FALSE(table.IsOpen(true));
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);
    EXPECT_EQ(rig.app->m_bHosting, 0);
}

// One challenge, with both hands and what the table should show. Faces run from 0 to 5 and 0 is
// the wild one; seat 0 bids and seat 1 challenges.
struct DiceChallengeCase {
    const char* name;
    uint8_t face;
    uint8_t quantity;
    std::array<uint8_t, 5> bidderDice;
    std::array<uint8_t, 5> challengerDice;
    const char* count;  // "t_di"
    const char* ones;   // "t__1", null when the wild ones stay hidden
    bool challengerWins;
};

TEST(DiceTableNetns, AChallengeCountsTheFaceAndTheWildOnesAndRaisesTheWinnersBadge) {
    DiceRoundRig rig;
    rig.startRound();
    CUIDiceHost& table = rig.table();
    // The first two cases share ten dice with three 3s and one 0, four in all, so a bid of 4
    // stands and one of 5 is a lie. On face 0 the lone zero counts once, short of 2. In the last
    // case a single 4 meets a bid of 1. The "+" goes with a count of wild ones.
    const DiceChallengeCase cases[] = {
        {"three threes and a zero make four: the bid stands",
         3,
         4,
         {3, 3, 0, 1, 2},
         {3, 4, 5, 1, 2},
         "*3 +",
         "*1",
         false},
        {"five on the same dice is a lie", 3, 5, {3, 3, 0, 1, 2}, {3, 4, 5, 1, 2}, "*3 +", "*1", true},
        {"a bid on face 0 counts no wild ones", 0, 2, {3, 3, 0, 1, 2}, {3, 4, 5, 1, 2}, "*1 ", nullptr, true},
        {"no zeros on the table", 4, 1, {4, 1, 2, 3, 5}, {1, 1, 1, 1, 1}, "*1 ", nullptr, false},
    };
    for (const DiceChallengeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDataPlayer& bidder = rig.player(0);
        CDataPlayer& challenger = rig.player(1);
        bidder.m_dice = c.bidderDice;
        challenger.m_dice = c.challengerDice;
        bidder.m_bidPoint = c.face;
        bidder.m_bidNum = c.quantity;
        // Together with ShowBid this clears what the last case's challenge left, so each case
        // starts without "you_".
        table.Refresh(true, false);
        table.ShowBid(&bidder, 1);
        EXPECT_FALSE(WidgetShown(table, "you_"));
        EXPECT_EQ(table.ShowChallenge(&bidder, &challenger), c.challengerWins);
        // Asked a second time, the table gives the same answer, and it agrees with the host's own
        // rule.
        EXPECT_EQ(table.ShowChallenge(&bidder, &challenger),
                  CDiceServer::DecideChallenge(rig.host().GetPlayers(), c.face, c.quantity).challengerWins);
        rig.tick();
        EXPECT_TRUE(WidgetShown(table, "you_"));
        EXPECT_TRUE(WidgetShown(table, "30di"));
        // This picture has one cell a face, so the cell is the face itself, unlike the dice with
        // ten cells each.
        EXPECT_EQ(PictureCell(table, MakeUID("30di")), c.face);
        EXPECT_EQ(TextOf(*rig.resource, table, "t_di"), c.count);
        EXPECT_EQ(WidgetShown(table, "30_1"), c.ones != nullptr);
        EXPECT_EQ(WidgetShown(table, "t__1"), c.ones != nullptr);
        if (c.ones != nullptr) {
            EXPECT_EQ(TextOf(*rig.resource, table, "t__1"), c.ones);
        }
        const int winner = c.challengerWins ? 1 : 0;
        EXPECT_TRUE(WidgetShown(table, DiceSeat("0win", winner)));
        EXPECT_FALSE(WidgetShown(table, DiceSeat("0win", 1 - winner)));
        Hollo3D::CBodyImage& badge = *table.GetWidgetBodyImage(DiceSeat("0win", winner));
        // The key's y counts downwards from the badge's resting place, so a rise is a fall in y
        // towards 0. One frame after the start it has gone less than 10.
        EXPECT_GT(badge.m_key.y, CUIDiceHost::kBadgeRise - 10.0f) << "starts 100 lower, a frame ago";
        table.Update(1.0);
        EXPECT_LT(badge.m_key.y, CUIDiceHost::kBadgeRise - 50.0f) << "rising";
        table.Update(1.0);
        EXPECT_NEAR(badge.m_key.y, 0.0f, 0.01f);
    }
}

// The host keeps its loop running through the 2.5 s before a challenge's outcome: the TV gets
// the revealed table frame after frame, and the handset answers a tap meanwhile.
TEST(DiceTableNetns, TheTVSeesCoveredDiceThenTheRevealedTableThroughTheWait) {
    // CDataPlayer keeps static state from one test to the next; it is reset here because the final
    // picture has to come out the same each time.
    CDataPlayer::resetForTesting();
    DiceRoundRig rig;
    // Seeded after the joins and before the deal, so that the dice are the same in each run, as
    // the golden image needs.
    std::srand(145);
    rig.startRound();
    // The own client's screens have drawn their dice too, so the table's draws come in one order.
    ASSERT_TRUE(
        rig.frames([&] { return rig.app->m_pUIDiceClient != nullptr && rig.app->m_pUIDiceClient->IsOpen(false); }));
    rig.run(0.5);
    // Seat 0's five dice, grown and stacked downwards under the cup.
    const auto seatZeroDice = [](const plat::Image& frame) { return IvoryPixels(frame, 222, 232, 28, 140); };
    EXPECT_EQ(seatZeroDice(rig.gameView.lastFrame), 0) << "covered";
    rig.client().SendDiceBid(3, 2);
    support::FakeGamePlayer& fake = *rig.fakes[0];
    ASSERT_TRUE(rig.frames([&] { return DiceRoundRig::Turns(fake) >= 2; }));
    rig.run(1.0);
    EXPECT_EQ(seatZeroDice(rig.gameView.lastFrame), 0) << "still covered after the bid";

    fake.send({141, 5});
    // The host adds the win or loss when it takes the challenge, ahead of the {141, 6} outcome, so
    // a score above zero marks the start of the wait.
    const auto settled = [&] { return rig.player(0).m_nWin + rig.player(0).m_nLose > 0; };
    ASSERT_TRUE(rig.frames(settled));
    // The frame that took the challenge sent the revealed table at once.
    const plat::Image revealed = rig.gameView.lastFrame;
    const double challenged = rig.view().clock().now();
    const int sent = rig.gameView.frames;
    CUIDiceClient& shake = *rig.app->m_pUIDiceClient;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &shake);
    ASSERT_TRUE(support::TapWidget(rig.view(), shake, MakeUID("strt")));
    double answered = -1.0;
    // Runs its own loop in place of frames(), as it must also note when the bid screen appears.
    // The limit of 600 frames of 1/60 s is 10 s, well past the wait.
    for (int frame = 0; frame < 600 && fake.withPrefix({141, 6}).empty(); ++frame) {
        rig.tick();
        // A negative value means not answered yet, so the time is taken once, on the first frame
        // that has the bid screen on top.
        if (answered < 0 && Hollo3D::CWinUI::s_pWinStack == rig.app->m_pUIDiceBid) {
            answered = rig.view().clock().now() - challenged;
        }
        fake.pump();
    }
    ASSERT_FALSE(fake.withPrefix({141, 6}).empty());
    const double waited = rig.view().clock().now() - challenged;
    // The tiny allowance absorbs the rounding in a clock summed from many frames.
    EXPECT_GE(waited, 2.5 - 1e-9);
    EXPECT_LT(waited, 2.7);
    // The wait spans about 150 drawn frames; 20 is a floor that a loop stalled for the wait could
    // not reach.
    EXPECT_GE(rig.gameView.frames - sent, 20) << "TV frames during the wait";
    EXPECT_GE(answered, 0.0) << "the tap opened the bid screen";
    EXPECT_LT(answered, 2.5) << "during the wait";
    EXPECT_GT(seatZeroDice(revealed), 100) << "revealed";
    EXPECT_GT(seatZeroDice(rig.gameView.lastFrame), 100) << "and still after the wait";
    // Compared last, on the frame taken as the challenge was settled, after the looser pixel
    // counts have shown that the dice are there at all.
    support::expectGoldenImage(revealed, "dice-table-revealed");
}

}  // namespace
}  // namespace gametest
