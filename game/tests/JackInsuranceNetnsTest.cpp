// An insurance question left to run out: the hosting handset's own screen at a table of three,
// driven through its controls, and a joined handset's screen against a scripted host. The question
// closes when the table closes insurance, the player's turn then offers its actions and answers
// them, and the hand pays as the cards say, with the dealer's Black Jack too.

#include "game/CDiceClient.h"
#include "game/CUIJackMessage.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/JackClientRig.h"
#include "game/tests/JackTableRig.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/WidgetContrast.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using Bytes = std::vector<uint8_t>;

constexpr int kAce = 0, kFour = 3, kFive = 4, kSix = 5, kNine = 8, kTen = 9, kKing = 12;

struct InsuranceCase {
    const char* name;
    int holeCard;  // the dealer's second card, under the ace
    bool dealerBlackJack;
    int32_t money;  // after the hand: 19 against the dealer's 17 wins the bet of 50
};
const InsuranceCase kInsuranceCases[] = {
    {"dealer 17", kSix, false, 3050},
    {"dealer Black Jack", kKing, true, 2950},
};

bool JackBoxOpen(const CAppDice& app) {
    return app.m_pUIJackMessage != nullptr && app.m_pUIJackMessage->IsOpen(true);
}

bool JackShown(CUIJackClient& screen, const char* uid) {
    const Hollo3D::CWidget* widget = screen.GetWidget(MakeUID(uid));
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0 &&
           widget->GetState() != Hollo3D::CWidget::STATE_DISABLED;
}

}  // namespace

// The host's own player and two scripted handsets; the others answer, the host lets it run out.
TEST(JackInsuranceNetns, TheHostLettingInsuranceRunOutPlaysItsTurn) {
    for (const InsuranceCase& c : kInsuranceCases) {
        SCOPED_TRACE(c.name);
        JackTableRig rig({"Fake One", "Fake Two"});
        CAppDice& app = *rig.app;
        CUIJackClient& screen = *app.m_pUIJackClient;
        const auto tap = [&](Hollo3D::CWinUI& window, const char* uid) {
            ASSERT_TRUE(support::TapWidget(rig.view(), window, MakeUID(uid))) << uid;
            rig.advance(0.7);  // a box slides out before its action runs
        };
        // Seats 0-2, the dealer's ace, again, the hole card; then the host's hit.
        rig.stack({kFive, kTen, kTen, kAce, kFour, kNine, kNine, c.holeCard, kTen});
        rig.advance(0.5);
        tap(screen, "ch50");
        for (auto& fake : rig.fakes) {
            fake->send(JackTableRig::Bet(50));
        }
        tap(screen, "b_dl");
        ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return screen.m_cards.size() == 2; }));

        rig.advance(0.5 * (2 * 3 + 3) + 0.7);  // the table offers insurance once the cards are down
        ASSERT_EQ(rig.heard(0, {142, 9}), 1u);
        ASSERT_TRUE(JackBoxOpen(app));
        EXPECT_EQ(app.m_pUIJackMessage->m_pCloseCallback, &CAppDice::OnInsuranceAnswer);
        rig.fake(0).send({142, 12});
        rig.fake(1).send({142, 12});
        rig.advance(CDiceServer::JackInsuranceTimeout() - 1.5);  // 0.7 s of it went by already
        EXPECT_EQ(rig.heard(0, {142, 10}), 0u) << "the host may still answer";
        EXPECT_TRUE(JackBoxOpen(app));
        for (int step = 0; step < 12 && rig.heard(0, {142, 10}) == 0; ++step) {
            rig.advance(0.1);
        }
        ASSERT_EQ(rig.heard(0, {142, 10}), 1u);
        EXPECT_EQ(rig.seat(0).m_nInsurance, CUIJackPoker::kInsuranceDeclined) << "NO INSURANCE on the TV";
        EXPECT_FALSE(app.m_pUIJackMessage->IsOpen(false)) << "the question closes with the insurance";
        rig.advance(0.3);
        EXPECT_TRUE(support::WidgetShown(*rig.seat(0).GetWidget(MakeUID("insN"))));
        rig.advance(0.4);
        EXPECT_FALSE(JackBoxOpen(app)) << "and has slid out";

        rig.advance(0.3 + 2.0 + 0.5);
        ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_TURNS);
        EXPECT_FALSE(JackBoxOpen(app));
        EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &screen);
        ASSERT_TRUE(JackShown(screen, "b_ht"));
        ASSERT_TRUE(JackShown(screen, "b_st"));
        tap(screen, "b_ht");
        ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return screen.m_cards.size() == 3; }));
        rig.advance(0.5);
        EXPECT_EQ(screen.Total(), 19);
        tap(screen, "b_st");
        ASSERT_TRUE(
            PumpUntil(rig, rig.all(), [&] { return rig.host().m_pTurnCurr == rig.host().GetPlayers()[1].get(); }));
        rig.fake(0).send({142, 8});
        ASSERT_TRUE(
            PumpUntil(rig, rig.all(), [&] { return rig.host().m_pTurnCurr == rig.host().GetPlayers()[2].get(); }));
        rig.fake(1).send({142, 8});
        rig.advance(3.0);  // the dealer plays, then the table settles
        ASSERT_EQ(rig.heard(0, {142, 14}), 1u) << rig.table().m_nState;
        rig.advance(0.5);
        EXPECT_EQ(screen.m_nMoney, c.money);
        EXPECT_EQ(rig.seat(0).m_nMoney, c.money);
        EXPECT_EQ(rig.fake(0).withPrefix({142, 14}).back(),
                  (Bytes{142, 14, static_cast<uint8_t>(c.dealerBlackJack ? 21 : 17),
                         static_cast<uint8_t>(c.dealerBlackJack ? 0x80 : 0)}));
        EXPECT_FALSE(JackBoxOpen(app));
    }
}

// A joined handset against a scripted host that closes insurance nobody answered.
TEST(JackInsuranceNetns, AJoinerLettingInsuranceRunOutPlaysItsTurn) {
    for (const InsuranceCase& c : kInsuranceCases) {
        SCOPED_TRACE(c.name);
        JackScreenRig rig;
        support::FakeGameHost host(std::string("Black Jack") + CAppDice::GetVersion(), "BJ16Black Jack");
        CAppDice& app = *rig.app;
        CUIJackClient& screen = *rig.screen;
        screen.Close(Hollo3D::CWinUI::RESULT_NONE, false);
        const auto pump = [&](const std::function<bool()>& done) {
            return PumpUntil(
                rig, [&] { host.pump(); }, done);
        };
        const auto hear = [&](const Bytes& bytes, const std::function<bool()>& done) {
            host.sendAll(bytes);
            return pump(done);
        };
        const auto received = [&](const Bytes& bytes) {
            return static_cast<size_t>(std::count(host.messages.begin(), host.messages.end(), bytes));
        };
        const auto tap = [&](Hollo3D::CWinUI& window, const char* uid) {
            ASSERT_TRUE(support::TapWidget(rig.view(), window, MakeUID(uid))) << uid;
            rig.run(0.7);
        };
        CDiceClient& client = *CAppDice::GetClient();
        client.m_strHost = "BJ16Black Jack";
        client.m_addrHost = plat::peer::SystemAddress("127.0.0.1", CAppDice::kHostPort);
        ASSERT_TRUE(client.Connect(true));
        ASSERT_TRUE(pump([&] { return host.logins.size() == 1; }));
        EXPECT_EQ(app.m_bHosting, 0);

        ASSERT_TRUE(hear({142, 1}, [&] { return screen.IsOpen(false); }));
        rig.run(0.3);
        tap(screen, "ch50");
        tap(screen, "b_dl");
        ASSERT_TRUE(pump([&] { return received({142, 5, 0, 0, 0, 50}) == 1; }));
        const Bytes deal = {142, 4, kAce, static_cast<uint8_t>(c.holeCard), kFive, kFour};
        ASSERT_TRUE(hear(deal, [&] { return screen.m_cards.size() == 2; }));
        ASSERT_TRUE(hear({142, 9}, [&] { return JackBoxOpen(app) && app.m_pUIJackMessage->m_pCloseCallback; }));
        rig.run(0.7);
        ASSERT_TRUE(hear({142, 10}, [&] { return !app.m_pUIJackMessage->IsOpen(false); }));
        rig.run(0.7);
        EXPECT_FALSE(JackBoxOpen(app)) << "the question closed with the insurance";
        EXPECT_EQ(received({142, 11}) + received({142, 12}), 0u) << "nobody answered it";

        ASSERT_TRUE(hear({142, 3}, [&] { return JackShown(screen, "b_ht"); }));
        rig.run(0.7);
        EXPECT_FALSE(JackBoxOpen(app));
        ASSERT_TRUE(JackShown(screen, "b_st"));
        tap(screen, "b_ht");
        ASSERT_TRUE(pump([&] { return received({142, 6}) == 1; }));
        ASSERT_TRUE(hear({142, 13, kTen}, [&] { return screen.m_cards.size() == 3; }));
        rig.run(0.7);
        ASSERT_TRUE(JackShown(screen, "b_st"));
        tap(screen, "b_st");
        ASSERT_TRUE(pump([&] { return received({142, 8}) == 1; }));
        const uint8_t dealerTotal = 17 + (c.dealerBlackJack ? 4 : 0);
        ASSERT_TRUE(hear({142, 14, dealerTotal, static_cast<uint8_t>(c.dealerBlackJack ? 0x80 : 0)},
                         [&] { return screen.m_nMoney != CUIJackPoker::kStartMoney; }));
        EXPECT_EQ(screen.m_nMoney, c.money);
        EXPECT_FALSE(JackBoxOpen(app));
    }
}

}  // namespace gametest
