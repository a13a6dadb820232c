// The player's Black Jack screen driven by a scripted host: a hand opened, the bet placed,
// insurance asked and settled, the turn, a card that makes 21 and the hand settled; hitting on
// 21 and the stands the screen sends by itself.

#include "game/CDiceClient.h"
#include "game/CUIJackClient.h"
#include "game/CUIJackMessage.h"
#include "game/CUIMessage.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/JackClientRig.h"
#include "game3d/core/CBodyImage.h"
#include "tests/support/game3d/FakeGameHost.h"
#include "tests/support/game3d/WidgetContrast.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using Bytes = std::vector<uint8_t>;

// The application's own screen, joined to a scripted Black Jack host.
struct JackHostRig : JackScreenRig {
    JackHostRig() : host(std::string("Black Jack") + CAppDice::GetVersion(), "BJ16Black Jack") {
        app->m_pUIJackClient->Close(Hollo3D::CWinUI::RESULT_NONE, false);
        join();
    }
    // Joins the host, as the lobby does.
    void join() {
        CDiceClient& client = *CAppDice::GetClient();
        client.m_strHost = "BJ16Black Jack";
        client.m_addrHost = plat::peer::SystemAddress("127.0.0.1", CAppDice::kHostPort);
        const size_t logins = host.logins.size();
        EXPECT_TRUE(client.Connect(true));
        EXPECT_TRUE(pump([&] { return host.logins.size() == logins + 1; }));
    }
    bool pump(const std::function<bool()>& done) {
        return PumpUntil(
            *this, [&] { host.pump(); }, done);
    }
    // Sends the bytes and waits for the condition.
    bool hear(const Bytes& bytes, const std::function<bool()>& done) {
        host.sendAll(bytes);
        return pump(done);
    }
    size_t received(const Bytes& bytes) const {
        return static_cast<size_t>(std::count(host.messages.begin(), host.messages.end(), bytes));
    }
    void tap(Hollo3D::CWinUI& window, const char* uid) {
        ASSERT_TRUE(support::TapWidget(view(), window, MakeUID(uid))) << uid;
        run(0.7);  // a box slides out before its action runs
    }
    CUIJackMessage& box() { return *app->m_pUIJackMessage; }
    bool boxOpen() { return app->m_pUIJackMessage != nullptr && app->m_pUIJackMessage->IsOpen(false); }
    std::string boxText() {
        tick();
        return TextOf(*this, box(), "A_tt");
    }
    // A new hand opened by the host and the bet placed with the chips.
    void openHandAndBet(std::initializer_list<const char*> chips) {
        ASSERT_TRUE(hear({142, 1}, [&] { return screen->IsOpen(false); }));
        run(0.3);
        for (const char* chip : chips) {
            tap(*screen, chip);
        }
        tap(*screen, "b_dl");
    }

    support::FakeGameHost host;
};

}  // namespace

TEST(JackClientNetns, AHandFromBetToSettlementAgainstTheHost) {
    JackHostRig rig;
    CUIJackClient& screen = *rig.screen;
    CAppDice& app = *rig.app;
    rig.openHandAndBet({"ch50"});
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &rig.box());
    EXPECT_EQ(rig.boxText(), "Please wait...");
    ASSERT_TRUE(rig.pump([&] { return rig.received({142, 5, 0, 0, 0, 50}) == 1; }));
    EXPECT_FALSE(rig.enabled("ch_5")) << "chips stay off once the bet is placed";

    // Dealer: ace and ten of clubs; player: ten and five of diamonds.
    ASSERT_TRUE(rig.hear({142, 4, 0, 9, 22, 17}, [&] { return screen.m_cards.size() == 2; }));
    EXPECT_EQ(CAppDice::GetClient()->m_cardDealer[0], 0);
    EXPECT_EQ(CAppDice::GetClient()->m_cardDealer[1], 9);
    rig.run(1.2);
    EXPECT_EQ(rig.text("pt_t"), "15");
    EXPECT_EQ(rig.played("card"), 2u);

    ASSERT_TRUE(rig.hear({142, 9}, [&] { return rig.boxOpen() && rig.box().m_pCloseCallback != nullptr; }));
    EXPECT_EQ(rig.boxText(), "Insurance?");
    rig.run(0.7);
    rig.tap(rig.box(), "b_iY");
    ASSERT_TRUE(rig.pump([&] { return rig.received({142, 11}) == 1; }));
    EXPECT_EQ(screen.m_nInsurance, CUIJackPoker::kInsuranceTaken);
    EXPECT_EQ(rig.boxText(), "Please wait...");

    ASSERT_TRUE(rig.hear({142, 10}, [&] { return screen.m_nInsurance == CUIJackPoker::kInsuranceNone; }));
    EXPECT_EQ(rig.text("$m_t"), "$3050") << "the dealer's ace and ten pay the insurance";

    const size_t turns = rig.played("turn");
    ASSERT_TRUE(rig.hear({142, 3}, [&] { return rig.played("turn") > turns; }));
    rig.run(0.7);
    EXPECT_FALSE(rig.boxOpen());
    EXPECT_TRUE(rig.visible("b_ht"));
    EXPECT_TRUE(rig.visible("b_st"));
    EXPECT_FALSE(rig.visible("b_db"));

    rig.host.sendAll({142, 13, 60});
    ASSERT_TRUE(rig.hear({142, 13, 5}, [&] { return screen.m_cards.size() == 3; }));
    EXPECT_EQ(screen.m_cards.back(), 5) << "the card of code 60 changed nothing";
    ASSERT_TRUE(rig.pump([&] { return rig.received({142, 8}) >= 1; })) << "21 of three cards stands by itself";
    EXPECT_FALSE(rig.visible("b_ht"));

    ASSERT_TRUE(rig.hear({142, 14, 21, 0x80}, [&] { return rig.played("safe") == 1; }));
    EXPECT_TRUE(rig.visible("push")) << "21 of three cards against a dealer Black Jack";
    EXPECT_EQ(rig.text("$m_t"), "$3050");
    EXPECT_EQ(rig.played("chpC"), 1u);
    EXPECT_EQ(app.m_pUIJackClient, &screen);
}

TEST(JackClientNetns, HittingOnTwentyOneAsksFirst) {
    JackHostRig rig;
    CUIJackClient& screen = *rig.screen;
    rig.openHandAndBet({"ch1H"});
    ASSERT_TRUE(rig.hear({142, 4, 1, 2, 0, 12}, [&] { return screen.m_cards.size() == 2; }));
    rig.run(1.2);
    EXPECT_TRUE(rig.visible("r_bj"));
    ASSERT_TRUE(rig.hear({142, 3}, [&] { return !rig.boxOpen(); }));
    EXPECT_EQ(rig.received({142, 8}), 1u) << "a Black Jack's turn stands at once";

    struct Case {
        std::vector<int8_t> cards;
        const char* question;
        const char* answer;
        Bytes sent;
    };
    const Case cases[] = {
        {{0, 12}, "You already have Black Jack. Ask for another card?", "b_iY", {142, 6}},
        {{6, 19, 32}, "You already have 21. Ask for another card?", "b_iN", {142, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        screen.NewHand();
        for (int8_t code : c.cards) {
            screen.AddCard(code, 0.0f, 0.0f);
        }
        rig.run(2.0);
        screen.EnableActions(true);
        screen.ShowDouble(true);
        const size_t before = rig.received(c.sent);
        const size_t hits = rig.received({142, 6});
        rig.tap(screen, "b_ht");
        rig.pump([] { return false; });
        EXPECT_EQ(rig.received({142, 6}), hits) << "nothing sent before the answer";
        ASSERT_TRUE(rig.boxOpen());
        EXPECT_EQ(rig.boxText(), c.question);
        rig.run(0.7);
        rig.tap(rig.box(), c.answer);
        ASSERT_TRUE(rig.pump([&] { return rig.received(c.sent) == before + 1; }));
        EXPECT_FALSE(rig.visible("b_db"));
        EXPECT_FALSE(rig.visible("b_ht"));
    }
}

TEST(JackClientNetns, AFullHandStandsWithoutATap) {
    JackHostRig rig;
    CUIJackClient& screen = *rig.screen;
    struct Case {
        const char* name;
        Bytes deal;  // the own two cards
        Bytes more;  // cards that come after, each with a turn
        bool stands;
    };
    const Case cases[] = {
        {"fifth card", {0, 1}, {14, 2, 27}, true},  // ace, 2, 2, 3, 2: 20
        {"three cards 21", {9, 4}, {5}, true},      // 10, 5, 6
        {"three cards 22", {9, 4}, {6}, true},      // 10, 5, 7
        {"four cards 18", {0, 1}, {14, 2}, false},  // ace, 2, 2, 3
        {"two cards 21", {0, 12}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig.hear({142, 1}, [&] { return screen.m_cards.empty(); }));
        const size_t before = rig.received({142, 8});
        const size_t cards = c.deal.size() + c.more.size();
        rig.host.sendAll({142, 4, 3, 4, c.deal[0], c.deal[1]});
        for (uint8_t card : c.more) {
            rig.host.sendAll({142, 13, card});
        }
        ASSERT_TRUE(rig.pump([&] { return screen.m_cards.size() == cards; }));
        rig.pump([] { return false; });  // every message in flight taken
        EXPECT_EQ(rig.received({142, 8}) > before, c.stands);
    }
}

// A lost hand's chips fly off clear of the "LOSE" they would hide, and no mark of the hand lies
// on another; the two audio boxes, both ticked, still tell music from sound; and the screen can
// be read.
TEST(JackClientNetns, ALostHandKeepsItsOutcomeInSightAndTheAudioBoxesApart) {
    JackHostRig rig;
    CUIJackClient& screen = *rig.screen;
    rig.app->m_bHosting = 1;  // the music box shows on the hosting handset
    rig.openHandAndBet({"ch1H", "ch1H", "ch50"});
    ASSERT_TRUE(rig.pump([&] { return rig.received({142, 5, 0, 0, 0, 250}) == 1; }));
    // Dealer: ten and nine of clubs; player: ten and five of diamonds.
    ASSERT_TRUE(rig.hear({142, 4, 9, 8, 22, 17}, [&] { return screen.m_cards.size() == 2; }));
    ASSERT_TRUE(rig.hear({142, 14, 19, 0}, [&] { return rig.played("lose") == 1; }));
    rig.run(1.5);
    ASSERT_TRUE(rig.visible("lose"));
    ASSERT_EQ(screen.m_tableChips.size(), 3u);

    const auto frameOf = [&](const char* uid, support::WindowPlacement placement) {
        return support::WidgetFrame(screen, *screen.GetWidget(MakeUID(uid)), placement);
    };
    const plat::Rect lose = frameOf("lose", support::WindowPlacement::OwnSize);
    constexpr float kChipReach = 78.0f;  // half the diagonal of a 110-unit chip, turned any way
    for (const auto& chip : screen.m_tableChips) {
        const plat::Rect reach(chip->m_key.x - kChipReach, chip->m_key.y - kChipReach, 2 * kChipReach, 2 * kChipReach);
        EXPECT_TRUE(support::intersection(reach, lose).isEmpty())
            << "a chip at (" << chip->m_key.x << ", " << chip->m_key.y << ") on \"LOSE\"";
    }

    // The marks a hand can end with keep clear of the outcome and of the gain.
    for (const char* mark : {"r_bj", "r_bu"}) {
        for (const char* other : {"win_", "lose", "push", "$+-t"}) {
            EXPECT_TRUE(support::intersection(frameOf(mark, support::WindowPlacement::OwnSize),
                                              frameOf(other, support::WindowPlacement::OwnSize))
                            .isEmpty())
                << mark << " on " << other;
        }
    }

    const plat::Image frame = rig.view().frame();
    // Inside each box, clear of its rounded corners and the table behind them.
    const auto inner = [&](const char* uid) {
        const plat::Rect box = frameOf(uid, support::WindowPlacement::InView);
        return plat::Rect(box.x() + box.width() / 4, box.y() + box.height() / 4, box.width() / 2, box.height() / 2);
    };
    const plat::Rect music = inner("mus_");
    const plat::Rect sound = inner("snd_");
    ASSERT_TRUE(rig.visible("mus_"));
    int different = 0;
    for (int y = 0; y < static_cast<int>(music.height()); ++y) {
        for (int x = 0; x < static_cast<int>(music.width()); ++x) {
            different += frame.pixel(static_cast<int>(music.x()) + x, static_cast<int>(music.y()) + y) !=
                         frame.pixel(static_cast<int>(sound.x()) + x, static_cast<int>(sound.y()) + y);
        }
    }
    EXPECT_GT(different, static_cast<int>(music.width() * music.height() / 20)) << "both ticked, the boxes differ";
    EXPECT_EQ(support::unreadable(support::measureContrast(screen, frame)), "");
}

// A game that ended with the host gone (a player quit, and the host ended the game for everybody)
// gives the next game no money of its own: the handset starts it at 3000.
TEST(JackClientNetns, ANewGameAfterTheHostWentStartsAtTheStartMoney) {
    JackHostRig rig;
    CUIJackClient& screen = *rig.screen;
    rig.openHandAndBet({"ch50"});
    // Dealer: ten and eight of clubs; player: ten and five of diamonds.
    ASSERT_TRUE(rig.hear({142, 4, 9, 7, 22, 17}, [&] { return screen.m_cards.size() == 2; }));
    ASSERT_TRUE(rig.hear({142, 3}, [&] { return !rig.boxOpen(); }));
    rig.run(0.7);
    rig.tap(screen, "b_st");
    ASSERT_TRUE(rig.pump([&] { return rig.received({142, 8}) == 1; }));
    ASSERT_TRUE(rig.hear({142, 14, 18, 0}, [&] { return rig.played("lose") == 1; }));
    ASSERT_EQ(rig.text("$m_t"), "$2950");

    rig.host.closeAll();
    ASSERT_TRUE(rig.pump([&] { return rig.app->m_pUIMessage != nullptr && rig.app->m_pUIMessage->IsOpen(false); }));
    rig.run(0.7);
    rig.tap(*rig.app->m_pUIMessage, "b_iN");  // its OK
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);

    rig.join();
    ASSERT_TRUE(rig.hear({142, 1}, [&] { return screen.IsOpen(false); }));
    EXPECT_EQ(rig.text("$m_t"), "$3000");
}

}  // namespace gametest
