// The Black Jack host against its own client and scripted handsets, on the manual clock: the
// shoe, the deal, insurance, the turns, the dealer, the settlement and the next hand; a player
// leaving; and moves the host must not take.

#include "game/CUIJackResult.h"
#include "game/CUIJackResultClient.h"
#include "game/CUIMessage.h"
#include "game/tests/JackTableRig.h"
#include "game/tests/LogText.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetPicture.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using Bytes = std::vector<uint8_t>;

// A uid that no widget carries reads as hidden, so an EXPECT_FALSE on this also passes when the
// widget is absent. LayoutsHoldTheirWidgets checks most of the uids for existence, which keeps
// those checks meaningful.
bool JackHostVisible(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
}

// Gives null when the slot has no picture or the picture no image. Tests compare the pointer with
// CardTexture(), so a match means the very same texture object, not a lookalike. The slot index is
// not range-checked.
const Hollo3D::CTexture* JackHostSlotTexture(const CUIJackPoker& hand, int slot) {
    const Hollo3D::CWidgetPicture* picture = hand.m_slots[slot].picture;
    return picture != nullptr && picture->m_pImage != nullptr ? picture->m_pImage->m_pTexture : nullptr;
}

// Card codes: suit x 13 + rank, rank 0 the ace, 9 the ten, 12 the king.
constexpr int kJackAce = 0, kJackTwo = 1, kJackThree = 2, kJackSix = 5, kJackSeven = 6, kJackEight = 7, kJackTen = 9,
              kJackKing = 12;
// Codes count from 0 in both parts: 4 is suit 0, rank 4, a five; 13 + 5 = 18 is suit 1, rank 5, a
// six. The hand totals in the tests below follow from this.
constexpr int kJackFiveOfClubs = 4, kJackSixOfDiamonds = 13 + 5;

}  // namespace

TEST(JackHostNetns, LayoutsHoldTheirWidgets) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    // The dealer's window and each seat are searched for the same uids, so a uid dropped from one
    // of the two layouts fails under its own name, "dealer" or "seat".
    const std::vector<const char*> hand = {"pok0", "pok1", "pok2", "pok3", "pok4", "0pBG", "pt_t",
                                           "1pBG", "2pBG", "3pBG", "r_bu", "r_bj", "insY", "insN",
                                           "win_", "lose", "push", "$+-t", "2chp", "$b_t", "$m_t"};
    for (const char* uid : hand) {
        EXPECT_NE(table.GetWidget(MakeUID(uid)), nullptr) << "dealer " << uid;
        EXPECT_NE(rig.seat(5).GetWidget(MakeUID(uid)), nullptr) << "seat " << uid;
    }
    for (const char* uid : {"A_tt", "w_BG", "rouT", "Ver0"}) {
        EXPECT_NE(table.GetWidget(MakeUID(uid)), nullptr) << uid;
    }
    for (const char* uid : {"0usr", "curr"}) {
        EXPECT_NE(rig.seat(0).GetWidget(MakeUID(uid)), nullptr) << uid;
    }
    EXPECT_EQ(table.GetWidget(MakeUID("exit")), nullptr);
    rig.tick();
    EXPECT_EQ(TextOf(rig, table, "Ver0"), CAppDice::GetVersion());
    EXPECT_FLOAT_EQ(rig.seat(4).m_fX, 234.0f);
    EXPECT_FLOAT_EQ(rig.seat(4).m_fY, 247.0f);
    EXPECT_FALSE(JackHostVisible(table, "A_tt"));

    CUIJackResult& panel = *table.Result();
    const Hollo3D::CWidget* first = panel.GetWidget(MakeUID("1usr"));
    ASSERT_NE(first, nullptr);
    // Rows sit 80 units apart in one column: row 4's name, for instance, must be at the first
    // row's y plus 240. Only the "usr" column is measured; the others just have to exist.
    for (int row = 1; row <= 6; ++row) {
        for (const char* column : {"Rnk", "usr", "Chp", "Res", "cps"}) {
            const std::string uid = std::to_string(row) + column;
            const Hollo3D::CWidget* widget = panel.GetWidget(MakeUID(uid.c_str()));
            ASSERT_NE(widget, nullptr) << uid;
            if (std::string(column) == "usr") {
                EXPECT_FLOAT_EQ(widget->m_fX, first->m_fX) << uid;
                EXPECT_FLOAT_EQ(widget->m_fY, first->m_fY + 80.0f * static_cast<float>(row - 1)) << uid;
            }
        }
    }
    EXPECT_EQ(TextOf(rig, panel, "4Rnk"), "4");

    rig.app->ShowJackResult(1, 3000, 0);
    for (const char* uid : {"1Rnk", "1Chp", "1Res", "exit", "t_ex"}) {
        EXPECT_NE(rig.app->m_pUIJackResultClient->GetWidget(MakeUID(uid)), nullptr) << uid;
    }
}

TEST(JackHostNetns, ShoeHoldsFourDecksAndReshufflesPastCard155) {
    JackTableRig rig;
    CDiceServer& host = rig.host();
    EXPECT_EQ(host.m_nCardNext, 0) << "a fresh start shuffles";
    std::array<int, 52> count{};
    // The range check comes first because the card is used as an index into the 52 counters. Four
    // of each code adds up to 208 cards, so the test also fixes the size of the shoe.
    for (uint8_t card : host.m_shoe) {
        ASSERT_LT(card, 52);
        ++count[card];
    }
    EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int n) { return n == 4; }));

    // The index is set by hand to stand on both sides of the limit. 155 is the last position at
    // which a new hand goes on with the same shoe; at 156 it reshuffles, which shows as the index
    // going back to 0.
    host.m_nCardNext = 155;
    host.NewJackHand(false);
    EXPECT_EQ(host.m_nCardNext, 155) << "52 cards still left";
    host.m_nCardNext = 156;
    host.NewJackHand(false);
    EXPECT_EQ(host.m_nCardNext, 0);
}

TEST(JackHostNetns, AHandFromTheBetsToTheNextHand) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    CDiceServer& host = rig.host();
    // Seat 0, seat 1, dealer, seat 0, seat 1, dealer; the fake's two hits; the dealer's draw; a spare.
    rig.stack({kJackTen, kJackFiveOfClubs, kJackKing, kJackSeven, kJackSix, kJackSixOfDiamonds, kJackThree, kJackKing,
               kJackTwo, kJackTen});
    // Seat 0 stakes 100 and seat 1 stakes 50. The stacked cards give seat 0 ten and seven, 17;
    // seat 1 five and six, 11; and the dealer king and six, 16.
    rig.betAll(100, 50);

    EXPECT_EQ(JackTableRig::Cards(rig.seat(0)), (std::vector<int>{kJackTen, kJackSeven}));
    EXPECT_EQ(JackTableRig::Cards(rig.seat(1)), (std::vector<int>{kJackFiveOfClubs, kJackSix}));
    EXPECT_EQ(JackTableRig::Cards(table), (std::vector<int>{kJackKing, kJackSixOfDiamonds}));
    // The deal message carries the dealer's two cards first and then the receiver's own two. The
    // hidden card is therefore already on the handset, and hiding it is left to the screen.
    EXPECT_EQ(rig.fake().withPrefix({142, 4}).front(),
              (Bytes{142, 4, kJackKing, kJackSixOfDiamonds, kJackFiveOfClubs, kJackSix}));
    // Dealt seat, seat, dealer, then again: each card shows half a second after the one before.
    EXPECT_DOUBLE_EQ(rig.seat(0).m_slots[0].delay, 0.5);
    // Seat 0's first card shows at 0.5 s and the dealer's first at 1.5 s; the second round runs
    // from 2.0 to 3.0 s in the same order.
    EXPECT_DOUBLE_EQ(rig.seat(1).m_slots[0].delay, 1.0);
    EXPECT_DOUBLE_EQ(table.m_slots[0].delay, 1.5);
    EXPECT_DOUBLE_EQ(rig.seat(1).m_slots[1].delay, 2.5);
    EXPECT_DOUBLE_EQ(table.m_slots[1].delay, 3.0);
    // m_cards already holds the dealer's real second card, but its picture must show the back
    // until the dealer plays.
    EXPECT_EQ(JackHostSlotTexture(table, 1), rig.app->m_pUIJackClient->CardTexture(CUIJackPoker::kCardBack));
    // Six cards at half a second each take 3.0 s, and another half second follows before the table
    // moves on. The two advances below, 3.4 and then 3.7 s in total, stand on both sides of that.
    EXPECT_DOUBLE_EQ(table.m_dTimer, 3.5);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_READY);

    rig.advance(3.4);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_READY);
    EXPECT_FALSE(JackHostVisible(table, "pt_t")) << "the dealer's total stays hidden while players act";
    rig.advance(0.3);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
    EXPECT_FALSE(JackHostVisible(table, "A_tt"));
    EXPECT_TRUE(JackHostVisible(rig.seat(0), "curr"));
    EXPECT_FALSE(JackHostVisible(rig.seat(1), "curr"));
    EXPECT_EQ(rig.heard(0, {142, 3}), 0u) << "the first turn is the host's own player's";

    // The stand travels over the connection, so its effect has to be pumped for. Passing the turn
    // is what sends 142, 3 to the scripted handset, which makes that message a reliable sign to
    // wait on.
    rig.own().SendJackCode(GameMessages::JACK_STAND);
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.heard(0, {142, 3}) == 1; }));
    EXPECT_TRUE(JackHostVisible(rig.seat(1), "curr"));
    // 142, 6 asks for a card and the host answers with 142, 13 and the card code. Waiting for each
    // answer before sending again keeps the hits in step with the stacked cards.
    rig.fake().send({142, 6});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.heard(0, {142, 13}) == 1; }));
    EXPECT_EQ(rig.fake().withPrefix({142, 13}).front(), (Bytes{142, 13, kJackThree}));
    rig.fake().send({142, 6});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.heard(0, {142, 13}) == 2; }));
    // The second hit has taken seat 1 from 14 to 24, so it goes into the settlement busted. The
    // stand is sent all the same before the wait for the dealer.
    rig.fake().send({142, 8});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_DEALER_DONE; }));

    // 16 draws, 18 stands; the hidden card turns over.
    EXPECT_EQ(JackTableRig::Cards(rig.seat(1)), (std::vector<int>{kJackFiveOfClubs, kJackSix, kJackThree, kJackKing}));
    EXPECT_EQ(JackTableRig::Cards(table), (std::vector<int>{kJackKing, kJackSixOfDiamonds, kJackTwo}));
    EXPECT_EQ(host.m_pTurnCurr, nullptr);
    // The wait is 1 s plus half a second for the one card the dealer drew. Three drawn cards give
    // 2.5 s in the next test.
    EXPECT_DOUBLE_EQ(table.m_dTimer, 1.5);
    rig.advance(1.3);
    EXPECT_EQ(JackHostSlotTexture(table, 1), rig.app->m_pUIJackClient->CardTexture(kJackSixOfDiamonds));
    EXPECT_EQ(rig.heard(0, {142, 14}), 0u);
    rig.advance(0.4);
    ASSERT_EQ(rig.heard(0, {142, 14}), 1u);
    // The third byte is the dealer's total, 16 + 2 = 18. The last is 0 for an ordinary hand;
    // JackInsuranceNetnsTest expects 0x80 there when the dealer has Black Jack.
    EXPECT_EQ(rig.fake().withPrefix({142, 14}).front(), (Bytes{142, 14, 18, 0}));
    EXPECT_EQ(TextOf(rig, table, "pt_t"), "18");
    EXPECT_TRUE(JackHostVisible(rig.seat(1), "r_bu"));
    // 17 loses to 18 and costs seat 0 its 100; seat 1 loses its 50 by going over 21. Both started
    // at 3000.
    EXPECT_EQ(rig.seat(0).m_nMoney, 2900);
    EXPECT_EQ(rig.seat(1).m_nMoney, 2950);
    rig.tick();
    EXPECT_EQ(TextOf(rig, rig.seat(1), "$m_t"), "$2950");

    // The results came at 1.5 s and the clock stood at 1.7 s, so 0.2 s of the 4 s pause is already
    // used. 3.7 more makes 3.9, still the old hand, and the next 0.5 crosses the limit.
    rig.advance(3.7);
    EXPECT_EQ(rig.heard(0, {142, 1}), 1u);
    rig.advance(0.5);
    EXPECT_EQ(rig.heard(0, {142, 1}), 2u) << "the next hand 4 s after the results";
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_IDLE);
    EXPECT_TRUE(table.m_cards.empty());
    EXPECT_TRUE(rig.seat(1).m_cards.empty());
    EXPECT_FALSE(JackHostVisible(rig.seat(1), "r_bu")) << "no bust mark left from the last hand";
    EXPECT_EQ(rig.seat(1).m_nMoney, 2950) << "money stays between hands";
    EXPECT_EQ(rig.app->m_nRound, 2u);
    rig.tick();
    EXPECT_EQ(TextOf(rig, table, "rouT"), "2");
}

// Alone at the table, a stand hands over to the dealer at once; the dealer draws to 17, or
// stops at five cards whatever the total.
TEST(JackHostNetns, AloneAStandGoesStraightToTheDealer) {
    // An empty list of names means no scripted handset joins, so the stack is dealt seat, dealer,
    // seat, dealer and the dealer draws next.
    JackTableRig rig({});
    CUIJackHost& table = rig.table();
    rig.stack({kJackTen, kJackKing, kJackSeven, kJackSix, kJackAce, kJackTen});
    rig.betAll(100);
    // Four cards at half a second each, plus the closing half second.
    EXPECT_DOUBLE_EQ(table.m_dTimer, 2.5);
    rig.advance(2.7);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
    rig.own().SendJackCode(GameMessages::JACK_STAND);
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_DEALER_DONE; }));
    EXPECT_EQ(JackTableRig::Cards(table), (std::vector<int>{kJackKing, kJackSix, kJackAce})) << "16 draws, 17 stands";
    EXPECT_EQ(rig.host().m_pTurnCurr, nullptr);

    // One drawn card gives a 1.5 s wait for the results, and 4 s more lead to the next hand: 5.5
    // s, which 5.8 passes.
    rig.advance(5.8);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_IDLE) << "the next hand";
    // The dealer gets two and three, then draws two, two and three for 12. The ten left on the
    // stack would be the sixth card, so a dealer who ignored the five-card limit would show it
    // here.
    rig.stack({kJackTen, kJackTwo, kJackSeven, kJackThree, kJackTwo, kJackTwo, kJackThree, kJackTen});
    rig.betAll(100);
    rig.advance(2.7);
    rig.own().SendJackCode(GameMessages::JACK_STAND);
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_DEALER_DONE; }));
    EXPECT_EQ(JackTableRig::Cards(table), (std::vector<int>{kJackTwo, kJackThree, kJackTwo, kJackTwo, kJackThree}))
        << "five cards at 12";
    EXPECT_DOUBLE_EQ(table.m_dTimer, 2.5);
}

// An ace as the dealer's first card puts the table on the insurance path instead of READY. The
// hole card is a king, so the seat that insures is paid and the one that refuses is not.
TEST(JackHostNetns, InsuranceAgainstADealerBlackJack) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    rig.stack({kJackTen, kJackFiveOfClubs, kJackAce, kJackSeven, kJackSix, kJackKing});
    rig.betAll(100, 50);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_DEALT_ACE);
    EXPECT_EQ(rig.seat(1).m_nInsurance, CUIJackPoker::kInsuranceOffered);

    rig.advance(3.6);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE);
    EXPECT_EQ(rig.heard(0, {142, 9}), 1u);
    EXPECT_TRUE(JackHostVisible(table, "A_tt"));

    // Insurance stays open until both seats have answered; one answer alone sends no 142, 10. The
    // drain gives a wrong early close the chance to show before the count is checked.
    rig.own().SendJackCode(GameMessages::JACK_INSURANCE_TAKE);
    rig.drain();
    EXPECT_EQ(rig.heard(0, {142, 10}), 0u) << "the fake has not answered yet";
    rig.fake().send({142, 12});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.heard(0, {142, 10}) == 1; }));
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE_CLOSED);
    EXPECT_DOUBLE_EQ(table.m_dTimer, 1.0);

    rig.advance(1.1);
    EXPECT_EQ(rig.seat(0).m_nMoney, 3100) << "insured against a Black Jack: the bet won";
    // Only the insurance has been paid so far. Seat 1 refused, and the settlement that would take
    // its 50 has not run yet, so it still has 3000.
    EXPECT_EQ(rig.seat(1).m_nMoney, 3000);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_DEALER_DONE) << "the dealer plays in the same step";
    EXPECT_EQ(JackTableRig::Cards(table), (std::vector<int>{kJackAce, kJackKing}));
    EXPECT_EQ(rig.seat(0).m_nInsurance, CUIJackPoker::kInsuranceNone);
    // No turn is given here, where an insured seat met the Black Jack. When everyone declines, as
    // in JackInsuranceNetnsTest, the table goes on to the turns even against a Black Jack.
    EXPECT_EQ(rig.heard(0, {142, 3}), 0u);
}

// A seat that never answers the insurance offer has refused it once the time-out has passed (the
// setting "jackInsuranceTimeout", else 15 s): the table goes on, and a late answer changes nothing.
TEST(JackHostNetns, UnansweredInsuranceTimesOutAsRefused) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    EXPECT_DOUBLE_EQ(CDiceServer::JackInsuranceTimeout(), 15.0);
    // The timeout is read from the settings at each call, so a written value counts at once. The
    // empty object written afterwards brings back the 15 s that the timings below are based on.
    plat::Value settings;
    settings["jackInsuranceTimeout"] = 4.0;
    rig.home().writeConfig(settings);
    EXPECT_DOUBLE_EQ(CDiceServer::JackInsuranceTimeout(), 4.0);
    rig.home().writeConfig(plat::Value(Json::objectValue));

    rig.stack({kJackTen, kJackFiveOfClubs, kJackAce, kJackSeven, kJackSix, kJackKing});
    rig.betAll(100, 50);
    rig.advance(3.6);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE);
    rig.own().SendJackCode(GameMessages::JACK_INSURANCE_TAKE);
    // The deal took 3.5 of the 3.6 s, so 0.1 s of the offer is already gone. This advance brings
    // it to 14.9 s, just short of 15, and the next 0.3 s goes past it.
    rig.advance(14.8);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE) << "the fake may still answer";
    EXPECT_EQ(rig.heard(0, {142, 10}), 0u);
    rig.advance(0.3);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE_CLOSED);
    EXPECT_EQ(rig.heard(0, {142, 10}), 1u);
    EXPECT_EQ(rig.seat(1).m_nInsurance, CUIJackPoker::kInsuranceDeclined);
    EXPECT_EQ(rig.seat(0).m_nInsurance, CUIJackPoker::kInsuranceTaken);

    // 142, 11 takes insurance. Had it still counted, seat 1 would be paid its 50 against the Black
    // Jack and stand at 3050 instead of 3000.
    rig.fake().send({142, 11});  // too late
    rig.advance(1.1);
    EXPECT_EQ(rig.seat(0).m_nMoney, 3100) << "insured against the dealer's Black Jack";
    EXPECT_EQ(rig.seat(1).m_nMoney, 3000) << "the late answer took no insurance";
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_DEALER_DONE);
    EXPECT_EQ(rig.heard(0, {142, 10}), 1u);
}

// A stand from the player whose turn comes first, sent before the table's first turn message,
// passes the turn as soon as the turns start; a stand from anyone else changes nothing. Alone at
// the table, an early stand hands over to the dealer.
TEST(JackHostNetns, AStandRightAfterTheDealPassesTheTurn) {
    {
        // The block ends this rig before the one for the lone player is built, so the two tables
        // do not exist at the same time.
        JackTableRig rig;
        CUIJackHost& table = rig.table();
        rig.stack({kJackTen, kJackFiveOfClubs, kJackKing, kJackSeven, kJackSix, kJackSixOfDiamonds, kJackThree});
        rig.betAll(100, 50);
        ASSERT_EQ(table.m_nState, CUIJackHost::STATE_READY);
        // This stand arrives before the first turn too, but from seat 1. If the host kept it, seat
        // 1's turn would also be passed below and the table would not be found waiting in TURNS.
        rig.fake().send({142, 8});  // not the first turn's player
        rig.drain();
        rig.own().SendJackCode(GameMessages::JACK_STAND);
        rig.drain();
        EXPECT_EQ(rig.heard(0, {142, 3}), 0u) << "no turn before the table gives the first";
        rig.advance(3.7);
        ASSERT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
        // The host's own player is first and has already stood, so the one turn message heard is
        // the one that hands the turn to seat 1.
        EXPECT_EQ(rig.heard(0, {142, 3}), 1u) << "the second player's turn";
        EXPECT_EQ(rig.host().m_pTurnCurr, rig.host().GetPlayers()[1].get());
        EXPECT_TRUE(JackHostVisible(rig.seat(1), "curr"));
        EXPECT_FALSE(JackHostVisible(rig.seat(0), "curr"));
        rig.fake().send({142, 8});
        ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_DEALER_DONE; }));
    }
    JackTableRig alone({});
    // 17 against king and eight, 18: the dealer needs no card. The early stand leaves the table in
    // READY until the 2.5 s of the deal are over, and then the turns open and close within the
    // same advance.
    alone.stack({kJackTen, kJackKing, kJackSeven, kJackEight});
    alone.betAll(100);
    alone.own().SendJackCode(GameMessages::JACK_STAND);
    alone.drain();
    EXPECT_EQ(alone.table().m_nState, CUIJackHost::STATE_READY);
    alone.advance(2.7);
    EXPECT_EQ(alone.table().m_nState, CUIJackHost::STATE_DEALER_DONE);
    EXPECT_EQ(alone.host().m_pTurnCurr, nullptr);
}

TEST(JackHostNetns, APlayerLeavingEndsTheGame) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    rig.stack({kJackTen, kJackFiveOfClubs, kJackKing, kJackSeven, kJackSix, kJackSixOfDiamonds, kJackThree});
    rig.betAll();
    rig.advance(3.7);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);

    rig.fake().leave();
    // The host drops the leaver from its player list, so the standings must be taken before that
    // or the second row would be missing.
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.host().GetPlayers().size() == 1; }));
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_OVER);
    ASSERT_NE(rig.app->m_pUIMessage, nullptr);
    EXPECT_TRUE(rig.app->m_pUIMessage->IsOpen(false));
    rig.tick();
    EXPECT_EQ(TextOf(rig, *rig.app->m_pUIMessage, "A_tt"), "Disconnected");
    EXPECT_TRUE(JackHostVisible(*table.Result(), "2usr")) << "the standings were taken with both players";

    // A hit in an ended game must leave both copies of the hand alone: the seat on the table and
    // the hosting handset's own screen.
    rig.own().SendJackCode(GameMessages::JACK_HIT);
    rig.drain();
    EXPECT_EQ(rig.seat(0).m_cards.size(), 2u);
    EXPECT_EQ(rig.app->m_pUIJackClient->m_cards.size(), 2u);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_OVER);
}

// Bets out of the betting state, twice or out of 1..500, moves off turn, answers nobody asked
// for and a handset's deal request: the table does not move.
TEST(JackHostNetns, MovesTheHostMustNotTakeChangeNothing) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    CDiceServer& host = rig.host();
    // The two threes at the end are there to be drawn: a hit that is wrongly taken during the
    // turns would add a card and change the sizes checked below.
    rig.stack(
        {kJackTen, kJackFiveOfClubs, kJackKing, kJackSeven, kJackSix, kJackSixOfDiamonds, kJackThree, kJackThree});
    const uint32_t round = rig.app->m_nRound;
    // 0 and 501 lie just outside the limits, and 0xFFFFFFFF would be -1 if read as signed.
    // Bytes{142, 5, 0} is a bet cut short, with one byte of amount where a whole bet carries four.
    for (const Bytes& bytes : {JackTableRig::Bet(0), JackTableRig::Bet(501), JackTableRig::Bet(0xFFFFFFFFu),
                               Bytes{142, 1}, Bytes{142, 6}, Bytes{142, 11}, Bytes{142, 5, 0}}) {
        rig.fake().send(bytes);
    }
    rig.drain();
    EXPECT_EQ(rig.seat(1).m_nBet, 0);
    EXPECT_EQ(rig.app->m_nRound, round) << "a handset cannot start a hand";
    EXPECT_EQ(rig.heard(0, {142, 1}), 1u);
    // Both amounts are within the limits, so it is the bet already placed, and not the range, that
    // must turn down the 300.
    rig.fake().send(JackTableRig::Bet(40));
    rig.fake().send(JackTableRig::Bet(300));
    rig.drain();
    EXPECT_EQ(rig.seat(1).m_nBet, 40) << "one bet a hand";
    rig.betAll(100, 40);
    rig.advance(3.7);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
    ASSERT_EQ(host.m_pTurnCurr, host.GetPlayers()[0].get());

    // Seat 0 is on turn, so seat 1's moves must fail. The list also sends back 1, 9 and 13, which
    // the host itself sends to handsets, and 200, which matches no message used in these tests.
    for (const Bytes& bytes : {JackTableRig::Bet(50), Bytes{142, 6}, Bytes{142, 7}, Bytes{142, 8}, Bytes{142, 11},
                               Bytes{142, 12}, Bytes{142, 1}, Bytes{142, 9}, Bytes{142, 13}, Bytes{142, 200}}) {
        rig.fake().send(bytes);
    }
    rig.drain();
    EXPECT_EQ(rig.seat(1).m_nBet, 40);
    EXPECT_FALSE(rig.seat(1).m_bDoubled);
    EXPECT_EQ(rig.seat(1).m_cards.size(), 2u);
    EXPECT_EQ(rig.seat(1).m_nInsurance, CUIJackPoker::kInsuranceNone);
    EXPECT_EQ(rig.seat(0).m_cards.size(), 2u) << "no card for the player on turn either";
    EXPECT_EQ(rig.heard(0, {142, 13}), 0u);
    EXPECT_EQ(rig.heard(0, {142, 3}), 0u);
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
    EXPECT_EQ(host.m_pTurnCurr, host.GetPlayers()[0].get());
    EXPECT_EQ(rig.app->m_nRound, round);
}

TEST(JackHostNetns, SettlementPaysByTheTotals) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    // Hands are written straight into the seat and the table, so totals can be tried without a
    // deal. gain is the change in the seat's money, negative for a loss.
    struct Case {
        int32_t bet;
        bool doubled;
        std::vector<int8_t> player;
        std::vector<int8_t> dealer;
        int32_t gain;
    };
    // Bare numbers are card codes, so 7 is an eight and 8 a nine. The second case pays 3 x 150% =
    // 4.5, cut to 4. In the sixth, ten, six and six make 22, which loses twice the bet though the
    // dealer has only 17.
    const std::vector<Case> cases = {
        {150, false, {kJackAce, kJackKing}, {kJackTen, 8}, 225},                         // Black Jack pays 150%
        {3, false, {kJackAce, kJackKing}, {kJackTen, 8}, 4},                             // the fraction dropped
        {100, true, {kJackTen, 7}, {kJackTen, 8}, -200},                                 // a doubled loss
        {100, false, {kJackAce, kJackKing}, {kJackSeven, kJackSeven, kJackSeven}, 150},  // against 21 of three cards
        {100, false, {kJackAce, kJackKing}, {kJackAce, kJackKing}, 0},       // Black Jack against Black Jack
        {100, true, {kJackTen, 5, kJackSix}, {kJackTen, kJackSeven}, -200},  // a doubled bust
        {500, false, {kJackTen, 8}, {kJackTen, kJackSix, kJackKing}, 500},   // the dealer busted
    };
    for (const Case& c : cases) {
        // Each field the settlement depends on is set again for every case, so a doubled bet or
        // changed money from one case does not reach the next.
        CUIJackHostPlayer& seat = rig.seat(0);
        seat.m_nMoney = 3000;
        seat.m_nBet = c.bet;
        seat.m_bDoubled = c.doubled;
        seat.m_cards = c.player;
        table.m_cards = c.dealer;
        // The number of log lines before the call limits the search to what this settlement
        // printed; without it an earlier case's line could match.
        const size_t logged = rig.log.lines().size();
        rig.host().SendPlayJackResult();
        const std::string printed = LogText(rig.log, logged);
        EXPECT_EQ(seat.m_nMoney, 3000 + c.gain) << c.bet;
        const std::string line =
            "SendPlayJackResult: [#0]Player " + std::to_string(c.gain) + "/($" + std::to_string(3000 + c.gain) + ")\n";
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
    }
    // 500 x 150% is 750, and doubling makes it 1500. The negative case below tells cutting from
    // rounding down: -4.5 must become -4, not -5.
    EXPECT_EQ(CDiceServer::JackGain(500, 150, true), 1500);
    EXPECT_EQ(CDiceServer::JackGain(3, -150, false), -4) << "toward zero";
}

TEST(JackHostNetns, StandingsOnTheTableAndEachHandset) {
    JackTableRig rig({"Fake One", "Fake Two"});
    CUIJackHost& table = rig.table();
    rig.seat(0).m_nMoney = 3000;
    rig.seat(1).m_nMoney = 3500;
    rig.seat(2).m_nMoney = 2500;
    // The hosting handset keeps its own money apart from the table's seat 0, so both are set to
    // the same amount.
    rig.app->m_pUIJackClient->m_nMoney = 3000;

    CAppDice::OnExitAnswer(static_cast<int>(MakeUID("b_iY")));
    EXPECT_EQ(table.m_nState, CUIJackHost::STATE_OVER);
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] {
        return rig.heard(0, {142, 15}) == 1 && rig.heard(1, {142, 15}) == 1 &&
               rig.app->m_pUIJackResultClient != nullptr;
    }));
    // The byte after 142, 15 is the place counted from 0: 3500 comes first and gets 0, 2500 comes
    // third and gets 2. The hosting handset, in between, shows its place counted from 1, as "2".
    EXPECT_EQ(rig.fake(0).withPrefix({142, 15}).front(), (Bytes{142, 15, 0}));
    EXPECT_EQ(rig.fake(1).withPrefix({142, 15}).front(), (Bytes{142, 15, 2}));

    CUIJackResult& panel = *table.Result();
    rig.tick();
    // Rows are ordered by money, not by seat, so seat 1 leads seat 0. The last column is the
    // difference from the 3000 each player starts with, and an even result is written "+0".
    const std::vector<std::array<std::string, 3>> rows = {
        {"Fake One", "$3500", "+500"}, {GameAppRig::kDeviceName, "$3000", "+0"}, {"Fake Two", "$2500", "-500"}};
    for (size_t r = 0; r < rows.size(); ++r) {
        const char digit = static_cast<char>('1' + r);
        EXPECT_EQ(TextOf(rig, panel, (std::string(1, digit) + "usr").c_str()), rows[r][0]);
        EXPECT_EQ(TextOf(rig, panel, (std::string(1, digit) + "Chp").c_str()), rows[r][1]);
        EXPECT_EQ(TextOf(rig, panel, (std::string(1, digit) + "Res").c_str()), rows[r][2]);
    }
    EXPECT_TRUE(JackHostVisible(panel, "3Rnk"));
    EXPECT_FALSE(JackHostVisible(panel, "4Rnk"));
    EXPECT_FALSE(JackHostVisible(panel, "6cps"));

    CUIJackResultClient& mine = *rig.app->m_pUIJackResultClient;
    EXPECT_TRUE(mine.IsOpen(false));
    rig.tick();
    EXPECT_EQ(TextOf(rig, mine, "1Rnk"), "2");
    EXPECT_EQ(TextOf(rig, mine, "1Chp"), "$3000");
    EXPECT_EQ(TextOf(rig, mine, "1Res"), "+0");
    EXPECT_TRUE(JackHostVisible(mine, "exit"));
    EXPECT_TRUE(JackHostVisible(mine, "t_ex"));
    EXPECT_EQ(rig.app->m_pUIJackClient->m_nMoney, 3000);

    // The flag is changed by hand to see the panel as a joined handset would show it. It has to be
    // set back, and the panel shown again, before the exit can be tapped.
    rig.app->m_bHosting = 0;
    mine.ShowRank(3, 2500, -500);
    EXPECT_FALSE(JackHostVisible(mine, "exit")) << "only the host leaves from here";
    rig.app->m_bHosting = 1;
    mine.ShowRank(2, 3000, 0);
    ASSERT_TRUE(support::TapWidget(rig.view(), mine, MakeUID("exit")));
    rig.run(0.2);
    ASSERT_NE(rig.app->m_pUIJackClient, nullptr);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);
    EXPECT_FALSE(rig.own().IsConnected());
    EXPECT_EQ(rig.app->m_bHosting, 0);
}

// A game that a player's quit ended gives the next game no money of its own: the hosting
// handset's screen starts it at 3000 like the table.
TEST(JackHostNetns, ANewGameAfterAQuitStartsEveryoneAtTheStartMoney) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    // The reference is kept across both games on purpose: the later check that the app still uses
    // this same object shows that its old money has to be reset, not just left behind with a
    // discarded screen.
    CUIJackClient& mine = *rig.app->m_pUIJackClient;
    const auto tap = [&](Hollo3D::CWinUI& window, const char* uid) {
        // ASSERT inside the lambda leaves only the lambda. A missed tap is reported, but the test
        // itself runs on to its next step.
        ASSERT_TRUE(support::TapWidget(rig.view(), window, MakeUID(uid))) << uid;
        rig.run(0.7);  // a box slides out before its action runs
    };
    // Seat 0, seat 1, dealer, seat 0, seat 1, dealer: 17 and 18 against 18.
    rig.stack({kJackTen, kJackTen, kJackKing, kJackSeven, kJackEight, kJackEight});
    rig.fake().send(JackTableRig::Bet(50));
    // The hosting player bets through the screen's own controls instead of betAll, so the handset
    // goes through the same steps as in play. Its 17 then loses to 18, and the 100 staked leaves
    // the $2900 checked below.
    tap(mine, "ch1H");
    tap(mine, "b_dl");
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState != CUIJackHost::STATE_IDLE; }));
    rig.advance(3.7);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_TURNS);
    rig.run(0.7);
    tap(mine, "b_st");
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.heard(0, {142, 3}) == 1; }));
    rig.fake().send({142, 8});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_DEALER_DONE; }));
    rig.advance(1.7);
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.played("chpC") == 1; }));
    rig.tick();
    ASSERT_EQ(TextOf(rig, mine, "$m_t"), "$2900");

    // Leaving after the settlement ends the game while the hosting screen still holds $2900, the
    // amount that must not carry over into the next game.
    rig.fake().leave();
    ASSERT_TRUE(PumpUntil(rig, rig.all(),
                          [&] { return rig.app->m_pUIMessage != nullptr && rig.app->m_pUIMessage->IsOpen(false); }));
    rig.run(0.7);
    tap(*rig.app->m_pUIMessage, "b_iN");  // its OK
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);

    rig.closeLobby();
    rig.startGame({"Fake Two"});
    ASSERT_EQ(rig.app->m_pUIJackClient, &mine);
    EXPECT_TRUE(mine.IsOpen(false));
    rig.tick();
    EXPECT_EQ(TextOf(rig, mine, "$m_t"), "$3000");
    // The new table's seats are checked as well as the handset, since each side keeps its own
    // count of the money.
    for (int seat : {0, 1}) {
        EXPECT_EQ(TextOf(rig, rig.seat(seat), "$m_t"), "$3000") << seat;
    }
}

}  // namespace gametest
