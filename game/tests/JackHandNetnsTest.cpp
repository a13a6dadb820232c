// The Black Jack hand view on the player's screen: totals and their marks, cards dealt with the
// shared delay and sliding in, settling a hand and insurance, chips and the double button, and a
// dealt card's own picture on Mesa.

#include "game/CDiceServer.h"
#include "game/CUIJackClient.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/JackClientRig.h"
#include "game3d/core/CBodyImage.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;

// Card codes: suit x 13 + rank, rank 0 the ace.
constexpr int8_t Card(int suit, int rank) {
    // The highest code, Card(3, 12), is 3 x 13 + 12 = 51, so a card fits an int8_t. Card(2, 4),
    // the five of the third suit, is 30.
    return static_cast<int8_t>(suit * 13 + rank);
}

// Deals every card from the same offset, 400 above its slot in y. The hand needs room for all of
// them, since a refused card fails the assertion. That failure leaves only this helper, and the
// calling test runs on.
void Deal(CUIJackClient& screen, const std::vector<int8_t>& cards) {
    for (int8_t code : cards) {
        ASSERT_TRUE(screen.AddCard(code, 0.0f, -400.0f));
    }
}

}  // namespace

// Looks the widgets up by name on a fresh screen, and goes on after a miss so that one run reports
// every missing name. The two texts pin the state before any hand: 3000 in money and no bet.
TEST(JackHandNetns, TheLayoutHoldsEveryWidgetOfTheScreen) {
    JackScreenRig rig;
    for (const char* uid :
         {"pok0", "pok1", "pok2", "pok3", "pok4", "0pBG", "pt_t", "1pBG", "2pBG", "3pBG", "r_bu", "r_bj", "insY",
          "insN", "win_", "lose", "push", "$+-t", "2chp", "$b_t", "$m_t", "exit", "ch_5", "ch25", "ch50", "ch1H",
          "b_dl", "t_dl", "rbet", "b_ht", "t_ht", "b_st", "t_st", "b_db", "t_db", "mus_", "snd_"}) {
        EXPECT_NE(rig.screen->GetWidget(MakeUID(uid)), nullptr) << uid;
    }
    EXPECT_TRUE(rig.screen->m_bHasExit);
    EXPECT_EQ(rig.screen->GetWidget(MakeUID("BJ21")), nullptr) << "no test button without the preview";
    EXPECT_EQ(rig.text("$m_t"), "$3000");
    EXPECT_EQ(rig.text("$b_t"), "0");
}

// The test button, on the hosting handset: the next deal gives the player and the dealer an ace
// and a ten, wrapping round the end of the shoe.
TEST(JackHandNetns, TestButtonStacksTheHostsShoe) {
    JackScreenRig rig;
    // Set before the second screen is built, because the button must be there as soon as the
    // constructor returns. The rig's own screen was built earlier and cannot serve here.
    CAppDice::s_bPreview = 1;
    CUIJackClient preview;
    Hollo3D::CWidget* button = preview.GetWidget(MakeUID("BJ21"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_fX, 200.0f);
    EXPECT_EQ(button->m_nWidth, 100);

    HostWithOwnClient(rig, "BJ--");
    CDiceServer& host = *CAppDice::GetHost();
    // One value all through the shoe makes any written card stand out. With the next card at 206
    // of 208, four stacked cards must take places 206, 207, 0 and 1, which crosses the end.
    std::fill(std::begin(host.m_shoe), std::end(host.m_shoe), 30);
    host.m_nCardNext = 206;
    rig.app->m_bHosting = 0;
    preview.DoCommand(button);
    EXPECT_EQ(host.m_shoe[206], 30) << "only on the hosting handset";
    rig.app->m_bHosting = 1;
    preview.DoCommand(button);
    // The two aces (code 0) come first and the two tens (code 9) after them. The neighbours at 205
    // and 2 still hold 30, so exactly the next four cards were replaced.
    EXPECT_EQ((std::vector<int>{host.m_shoe[205], host.m_shoe[206], host.m_shoe[207], host.m_shoe[0], host.m_shoe[1],
                                host.m_shoe[2]}),
              (std::vector<int>{30, 0, 0, 9, 9, 30}));
    // Reads the flag from this button itself, since the rig's visible() looks only in the rig's
    // own screen.
    const auto shown = [&] { return (button->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0; };
    EXPECT_FALSE(shown()) << "its use is over";
    preview.NewHand();
    EXPECT_TRUE(shown()) << "for the next deal, on the hosting handset";
    preview.PlaceBet();
    EXPECT_FALSE(shown()) << "that deal under way";
}

// Each hand is dealt on the same screen, so NewHand must also clear the marks of the hand before.
// The empty hand comes last for that reason: it follows a 21 whose mark has to be gone.
TEST(JackHandNetns, TotalsShowTheirMarksAsTheCardsAppear) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    struct Case {
        std::vector<int8_t> cards;
        int total;
        bool blackJack, bust, twentyOne;
    };
    // An ace counts 11 until that would pass 21. Ace, five, ace is 11 + 5 + 1 = 17, while king,
    // queen, two is 10 + 10 + 2 = 22 and a bust. Three sevens make 21 but get their own mark,
    // because a Black Jack needs two cards.
    const Case cases[] = {
        {{Card(0, 0), Card(1, 12)}, 21, true, false, false},
        {{Card(0, 0), Card(2, 4), Card(3, 0)}, 17, false, false, false},
        {{Card(0, 12), Card(1, 11), Card(2, 1)}, 22, false, true, false},
        {{Card(0, 6), Card(1, 6), Card(2, 6)}, 21, false, false, true},
        {{}, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        screen.NewHand();
        rig.run(0.3);
        // The rig counts sounds over the whole test, so each case compares with the count taken
        // before its own deal.
        const size_t busts = rig.played("bust");
        const size_t blackJacks = rig.played("bjBJ");
        Deal(screen, c.cards);
        // A third card appears 1.5 s after the deal, so two seconds bring out the longest hand
        // here together with its marks and sounds.
        rig.run(2.0);
        EXPECT_EQ(CUIJackPoker::HandTotal(c.cards), c.total);
        EXPECT_EQ(rig.visible("pt_t"), c.total > 0);
        EXPECT_EQ(rig.visible("0pBG"), c.total > 0);
        if (c.total > 0) {
            EXPECT_EQ(rig.text("pt_t"), std::to_string(c.total));
        }
        EXPECT_EQ(rig.visible("r_bj"), c.blackJack);
        EXPECT_EQ(rig.visible("3pBG"), c.bust);
        EXPECT_EQ(rig.visible("r_bu"), c.bust);
        EXPECT_EQ(rig.visible("2pBG"), c.twentyOne);
        EXPECT_EQ(rig.played("bust") - busts, c.bust ? 1u : 0u);
        EXPECT_EQ(rig.played("bjBJ") - blackJacks, c.blackJack ? 1u : 0u);
    }
}

TEST(JackHandNetns, CardsDealtInOneFrameAppearHalfASecondApartAndSlideIn) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    screen.NewHand();
    Deal(screen, {Card(0, 9), Card(1, 4), Card(2, 2)});
    // Reads the three slots together, so that one comparison shows both which cards are out and
    // which still wait.
    const auto shown = [&] {
        std::vector<bool> slots;
        for (const char* uid : {"pok0", "pok1", "pok2"}) {
            slots.push_back(rig.visible(uid));
        }
        return slots;
    };
    const Hollo3D::CBodyImage* first = screen.GetWidgetBodyImage(MakeUID("pok0"));
    ASSERT_NE(first, nullptr);
    // Frames of a quarter second on the engine's clock.
    rig.tick(0.25);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(rig.visible("pt_t"));
    rig.tick(0.25);  // 0.5 s
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // Must be read before text(), which runs a frame of its own and would move the card off its
    // starting point.
    EXPECT_FLOAT_EQ(first->m_key.y, -400.0f) << "starts from its offset";
    EXPECT_EQ(rig.text("pt_t"), "10");  // a frame of 1/60 s more
    // Shortened by the 1/60 s that text() has just used, so that the next full tick lands on 1.0 s
    // exactly. Without it the clock would drift from the half-second marks.
    rig.tick(0.25 - 1.0 / 60);
    rig.tick(0.25);  // 1.0 s
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(rig.text("pt_t"), "15");
    EXPECT_GT(first->m_key.y, -400.0f);
    EXPECT_LT(first->m_key.y, 0.0f) << "half way through its slide";
    rig.tick(0.25 - 1.0 / 60);
    rig.tick(0.25);  // 1.5 s
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(rig.text("pt_t"), "18");
    EXPECT_FLOAT_EQ(first->m_key.y, 0.0f) << "in place 1.0 s after it appeared";

    // These two fill the hand to five cards. The sixth is refused with false and leaves the hand
    // as it was, with the fifth card still last.
    Deal(screen, {Card(3, 1), Card(3, 2)});
    EXPECT_FALSE(screen.AddCard(Card(3, 3), 0.0f, -400.0f));
    EXPECT_EQ(screen.m_cards.size(), 5u);
    EXPECT_EQ(screen.m_cards.back(), Card(3, 2));
}

// Checks the payout rule by itself and then the settlement that applies it, for a bet of 100. The
// gain is the bet times the percentage, and a doubled bet counts twice: 19 against 18 gives 100 x
// 2 x 100 % = 200.
TEST(JackHandNetns, SettlingPaysByThePayoutRuleAndMovesTheChips) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    struct Case {
        const char* name;
        std::vector<int8_t> cards;
        bool doubled;
        int dealerTotal;
        bool dealerBlackJack;
        int percent;
        int gain;
        const char* mark;
        const char* sound;
        float dx, dy;
    };
    // The last two columns are how far the chip travels from where it lay: 200 in y for a win,
    // -500 in x for a push and -450 in y for a loss.
    const Case cases[] = {
        {"doubled win", {Card(0, 9), Card(1, 8)}, true, 18, false, 100, 200, "win_", "win_", 0, 200},
        {"black jack", {Card(0, 0), Card(1, 12)}, false, 20, false, 150, 150, "win_", "win_", 0, 200},
        {"21 against black jack", {Card(0, 6), Card(1, 6), Card(2, 6)}, false, 21, true, 0, 0, "push", "safe", -500, 0},
        {"bust", {Card(0, 12), Card(1, 11), Card(2, 1)}, false, 18, false, -100, -100, "lose", "lose", 0, -450},
        {"dealer bust", {Card(0, 9), Card(1, 1)}, false, 23, false, 100, 100, "win_", "win_", 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the money back to 3000, which every expected sum below starts from. Without it the
        // gains of earlier cases would add up.
        screen.Reset(true);
        screen.NewHand();
        screen.AddChip(screen.GetWidget(MakeUID("ch1H")), 100);
        screen.m_bDoubled = c.doubled;
        Deal(screen, c.cards);
        rig.run(2.0);
        const int total = screen.Total();
        // A total of 21 alone does not tell a Black Jack from three sevens, so the number of cards
        // is passed in as part of the condition.
        EXPECT_EQ(
            CUIJackClient::PayoutPercent(total, c.cards.size() == 2 && total == 21, c.dealerTotal, c.dealerBlackJack),
            c.percent);
        ASSERT_EQ(screen.m_tableChips.size(), 1u);
        // A copy, taken before settling, because the chip's own key changes as it moves. The
        // distances below are measured from this point.
        const Hollo3D::CAnimKey2D thrown = screen.m_tableChips[0]->m_key;
        const size_t sounds = rig.played(c.sound);
        screen.SettleHand(c.dealerTotal, c.dealerBlackJack);
        // The money is already right before any frame has run; only the chips need time, and 1.1 s
        // lets them reach their end.
        EXPECT_EQ(screen.m_nMoney, 3000 + c.gain);
        EXPECT_EQ(rig.text("$m_t"), "$" + std::to_string(3000 + c.gain));
        EXPECT_TRUE(rig.visible(c.mark));
        EXPECT_EQ(rig.visible("$+-t"), c.gain != 0);
        EXPECT_EQ(rig.played(c.sound), sounds + 1);
        rig.run(1.1);
        EXPECT_NEAR(screen.m_tableChips[0]->m_key.x - thrown.x, c.dx, 0.01);
        EXPECT_NEAR(screen.m_tableChips[0]->m_key.y - thrown.y, c.dy, 0.01);
    }
}

// Settles twice for each dealer hand. Without insurance the first call changes nothing; once
// taken, a bet of 50 wins 50 against a Black Jack and otherwise loses half, 25.
TEST(JackHandNetns, InsuranceTakenWinsTheBetOrLosesHalf) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    for (const auto& [dealerBlackJack, money] : {std::pair{true, "$3050"}, std::pair{false, "$2975"}}) {
        screen.Reset(true);
        screen.m_nBet = 50;
        screen.SettleInsurance(dealerBlackJack);
        EXPECT_EQ(screen.m_nMoney, 3000) << "not taken";
        screen.SetInsurance(CUIJackPoker::kInsuranceTaken);
        EXPECT_TRUE(rig.visible("insY"));
        screen.SettleInsurance(dealerBlackJack);
        EXPECT_EQ(rig.text("$m_t"), money);
        EXPECT_EQ(rig.text("$+-t"), dealerBlackJack ? "+50" : "-25");
    }
}

TEST(JackHandNetns, ChipsBuildTheBetUpToTheLimitAndTakeItBack) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    EXPECT_FALSE(rig.visible("b_dl"));
    EXPECT_FALSE(rig.visible("rbet"));
    const auto tap = [&](const char* uid) {
        ASSERT_TRUE(support::TapWidget(rig.view(), screen, MakeUID(uid)));
        rig.run(0.3);
    };
    tap("ch1H");
    EXPECT_EQ(screen.m_nBet, 100);
    EXPECT_TRUE(rig.visible("b_dl"));
    EXPECT_TRUE(rig.visible("t_dl"));
    EXPECT_TRUE(rig.visible("rbet"));
    EXPECT_EQ(rig.played("chp0"), 1u);
    for (const char* uid : {"ch1H", "ch1H", "ch1H", "ch50", "ch25", "ch_5"}) {
        tap(uid);
    }
    // 100 + 3 x 100 + 50 + 25 + 5 = 480. That leaves 20 below the limit of 500, so only the chip
    // of 5 still fits and the larger ones go off.
    EXPECT_EQ(screen.m_nBet, 480);
    EXPECT_EQ(rig.text("$b_t"), "480");
    EXPECT_TRUE(rig.enabled("ch_5"));
    for (const char* uid : {"ch25", "ch50", "ch1H"}) {
        EXPECT_FALSE(rig.enabled(uid)) << uid;
    }
    tap("ch50");  // disabled: nothing
    EXPECT_EQ(screen.m_nBet, 480);
    tap("ch_5");
    tap("ch_5");
    tap("ch_5");
    tap("ch_5");
    EXPECT_EQ(screen.m_nBet, 500);
    for (const char* uid : {"ch_5", "ch25", "ch50", "ch1H"}) {
        EXPECT_FALSE(rig.enabled(uid)) << uid;
    }
    // Seven chips up to 480 and four fives up to 500. The tap on the disabled chip added none.
    EXPECT_EQ(screen.m_tableChips.size(), 11u);

    tap("rbet");
    EXPECT_EQ(screen.m_nBet, 0);
    EXPECT_TRUE(screen.m_tableChips.empty());
    EXPECT_EQ(rig.text("$b_t"), "0");
    EXPECT_FALSE(rig.visible("b_dl"));
    for (const char* uid : {"ch_5", "ch25", "ch50", "ch1H"}) {
        EXPECT_TRUE(rig.enabled(uid)) << uid;
    }
}

// No frame runs between the deal and EnableActions, so the double button follows the cards in the
// hand and not those already shown on the table.
TEST(JackHandNetns, DoubleShowsOnlyOnTwoCardsTotallingEleven) {
    JackScreenRig rig;
    CUIJackClient& screen = *rig.screen;
    struct Case {
        std::vector<int8_t> cards;
        bool shown;
    };
    const Case cases[] = {
        {{Card(0, 4), Card(1, 5)}, true},              // 5 + 6
        {{Card(0, 9), Card(1, 0)}, false},             // 21
        {{Card(0, 4), Card(1, 4)}, false},             // 10
        {{Card(0, 1), Card(1, 2), Card(2, 5)}, false}  // 11 of three cards
    };
    for (const Case& c : cases) {
        screen.NewHand();
        Deal(screen, c.cards);
        screen.EnableActions(true);
        EXPECT_TRUE(rig.visible("b_ht"));
        EXPECT_EQ(rig.visible("b_db"), c.shown) << c.cards.size();
        EXPECT_EQ(rig.visible("t_db"), c.shown);
    }
}

// The total reads dark on its light box: the middle of the box holds dark ink and no white.
TEST(JackHandNetns, TheTotalIsDarkOnItsLightBox) {
    JackScreenRig rig(1280, 720);
    CUIJackClient& screen = *rig.screen;
    screen.NewHand();
    Deal(screen, {Card(0, 9), Card(1, 6)});
    rig.run(2.5);
    ASSERT_TRUE(rig.visible("pt_t"));
    rig.view().finish();
    // The box is 120 x 100 at (180, 160); its text 120 x 60 at (180, 180): the middle 60 x 40.
    const std::vector<uint8_t> rgba = rig.view().region(210, 720 - 180 - 50, 60, 40);
    int dark = 0;
    int white = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        dark += rgba[i] < 80 && rgba[i + 1] < 80 && rgba[i + 2] < 80 ? 1 : 0;
        white += rgba[i] > 250 && rgba[i + 1] > 250 && rgba[i + 2] > 250 ? 1 : 0;
    }
    EXPECT_GT(dark, 100) << "the digits of 17";
    EXPECT_EQ(white, 0);
}

// Each card is its own picture: a red heart and a black spade in the first two slots.
TEST(JackHandNetns, ADealtCardShowsItsPictureInItsSlot) {
    JackScreenRig rig(1280, 720);
    CUIJackClient& screen = *rig.screen;
    std::set<const Hollo3D::CTexture*> pictures;
    for (int code = 0; code < CUIJackClient::kCardPictures; ++code) {
        pictures.insert(screen.CardTexture(code));
    }
    // The set drops duplicates, so 53 entries mean that no two codes share a picture. A null would
    // count as one entry, hence the separate check for it.
    EXPECT_EQ(pictures.size(), 53u);
    EXPECT_FALSE(pictures.count(nullptr));
    EXPECT_EQ(screen.CardTexture(53), nullptr);

    screen.NewHand();
    Deal(screen, {Card(2, 0), Card(3, 0)});
    rig.run(2.5);
    rig.view().finish();
    // Slots at x 330 and 460, 120 x 170 from y 130 down: the middle 60 x 60 of each.
    struct Ink {
        int red = 0, dark = 0;
    };
    const auto inkAt = [&](int left) {
        Ink ink;
        // Centres the square in the slot: (120 - 60) / 2 = 30 from the left, and rows 185 to 245
        // from the top, whose lower edge is 720 - 245 = 475 from the bottom.
        const std::vector<uint8_t> rgba = rig.view().region(left + 30, 720 - 130 - 115, 60, 60);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // The two tests cannot both hold for a pixel, and the light card face passes neither.
            // So a red count with no dark pixels, or the reverse, tells the suits' pictures apart.
            ink.red += rgba[i] > 150 && rgba[i + 1] < 80 && rgba[i + 2] < 80 ? 1 : 0;
            ink.dark += rgba[i] < 50 && rgba[i + 1] < 50 && rgba[i + 2] < 50 ? 1 : 0;
        }
        return ink;
    };
    const Ink heart = inkAt(330);
    const Ink spade = inkAt(460);
    EXPECT_GT(heart.red, 300);
    EXPECT_EQ(heart.dark, 0);
    EXPECT_GT(spade.dark, 300);
    EXPECT_EQ(spade.red, 0);

    // A second hand reuses the screen and its pictures.
    const Hollo3D::CTexture* back = screen.CardTexture(52);
    rig.app->StartBlackJackClient();
    EXPECT_EQ(rig.app->m_pUIJackClient, &screen);
    EXPECT_EQ(screen.CardTexture(52), back);
}

}  // namespace gametest
