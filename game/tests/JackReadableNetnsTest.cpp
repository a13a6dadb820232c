// What people read off the Black Jack table the TV gets, six players seated: every card's rank in
// full where the next card lies over it, every total, bet, gain and mark standing out from what
// lies behind it, each seat's drawing (the turn's frame and the gain on its way up included)
// inside the picture and clear of every other seat and of the dealer.

#include "game/tests/JackTableRig.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/LayoutTags.h"
#include "tests/support/game3d/WidgetContrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using support::WindowPlacement;

// Card codes: suit x 13 + rank, rank 0 the ace, 9 the ten.
struct JackRankOf {
    enum : int { Ace = 0, Two = 1, Three = 2, Five = 4, Six = 5, Seven = 6, Eight = 7, Nine = 8, Ten = 9, King = 12 };
};
constexpr int JackReadableCard(int suit, int rank) {
    return suit * 13 + rank;
}
// The card pictures keep their corner index (rank and suit) in their top fifth.
constexpr double kIndexBand = 0.2;
// How far the gain rises as it fades away.
constexpr double kGainRise = 100.0;
// The pictures with texts: marks, totals' backgrounds and the like.
const char* const kMarks[] = {"r_bu", "r_bj", "win_", "lose", "push", "insY", "insN"};

std::string Describe(const plat::Rect& r) {
    return "(" + std::to_string(int(r.x())) + ", " + std::to_string(int(r.y())) + ", " +
           std::to_string(int(r.width())) + " x " + std::to_string(int(r.height())) + ")";
}

// A hand view's drawing on the table: every widget shown (the table's background aside), the
// gain with its whole way up.
struct HandDrawing {
    std::string name;
    std::vector<std::pair<std::string, plat::Rect>> parts;
};

plat::Rect OnTable(Hollo3D::CWinUI& window, const Hollo3D::CWidget& widget) {
    return support::WidgetFrame(window, widget, WindowPlacement::OwnSize);
}

HandDrawing DrawingOf(const std::string& name, CUIJackPoker& hand) {
    HandDrawing drawing{name, {}};
    for (const Hollo3D::CWidget* widget : hand.m_children) {
        if (!support::WidgetShown(*widget) || widget->m_nUID == MakeUID("bg__")) {
            continue;
        }
        plat::Rect frame = OnTable(hand, *widget);
        if (widget->m_nUID == MakeUID("$+-t")) {
            frame = plat::Rect(frame.x(), frame.y() - kGainRise, frame.width(), frame.height() + kGainRise);
        }
        drawing.parts.emplace_back(Hollo3D::UIDText(widget->m_nUID).text, frame);
    }
    return drawing;
}

// Each card shown: its corner index clear of the cards dealt after it and standing out from the
// card; and the card's picture drawn.
void ExpectRanksReadable(const std::string& name, CUIJackPoker& hand, const plat::Image& tv) {
    std::vector<plat::Rect> cards;
    for (const auto& slot : hand.m_slots) {
        if (slot.picture != nullptr && support::WidgetShown(*slot.picture) && !support::WidgetMoving(*slot.picture)) {
            cards.push_back(OnTable(hand, *slot.picture));
        }
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        const plat::Rect index(cards[i].x(), cards[i].y(), cards[i].width(), cards[i].height() * kIndexBand);
        for (size_t later = i + 1; later < cards.size(); ++later) {
            EXPECT_TRUE(support::intersection(index, cards[later]).isEmpty())
                << name << ": card " << later << " lies on the rank of card " << i;
        }
        EXPECT_EQ(
            support::unreadable({support::measureFrame(name + " card " + std::to_string(i) + "'s rank", index, tv)}),
            "");
    }
}

// The marks shown (their words are part of their pictures) and the gain where it starts.
void ExpectMarksReadable(const std::string& name, CUIJackPoker& hand, const plat::Image& tv) {
    std::vector<support::ContrastFinding> findings;
    for (const char* uid : kMarks) {
        const Hollo3D::CWidget* mark = hand.GetWidget(MakeUID(uid));
        if (mark != nullptr && support::WidgetShown(*mark) && !support::WidgetMoving(*mark)) {
            findings.push_back(support::measureFrame(name + " " + uid, OnTable(hand, *mark), tv));
        }
    }
    const Hollo3D::CWidget* gain = hand.GetWidget(MakeUID("$+-t"));
    if (gain != nullptr && support::WidgetShown(*gain)) {
        Hollo3D::CBodyImage* body = const_cast<Hollo3D::CWidget*>(gain)->GetBodyImage();
        const plat::Rect place = OnTable(hand, *gain);
        findings.push_back(support::measureFrame(
            name + " gain",
            plat::Rect(place.x() + body->m_key.x, place.y() + body->m_key.y, place.width(), place.height()), tv));
    }
    EXPECT_EQ(support::unreadable(findings), "");
}

struct JackReadableRig : JackTableRig {
    JackReadableRig() : JackTableRig({"Fake One", "Fake Two", "Fake Three", "Fake Four", "Fake Five"}) {}

    // Waits for the turn of seat `seat`.
    void turnOf(int seat) {
        EXPECT_TRUE(PumpUntil(*this, all(), [&] { return host().m_pTurnCurr == host().GetPlayers()[seat].get(); }))
            << "seat " << seat << "'s turn";
        drain();
    }
    // The last picture sent to the TV after a frame.
    plat::Image picture() {
        tick();
        return gameView.lastFrame;
    }

    // Every hand readable and every seat's drawing in the picture, clear of the others.
    void expectReadable(const plat::Image& tv) {
        ASSERT_EQ(tv.width(), CAppDice::kFrameWidth);
        ASSERT_EQ(tv.height(), CAppDice::kFrameHeight);
        const plat::Rect whole(0, 0, tv.width(), tv.height());
        std::vector<HandDrawing> drawings{DrawingOf("dealer", table())};
        ExpectRanksReadable("dealer", table(), tv);
        ExpectMarksReadable("dealer", table(), tv);
        EXPECT_EQ(support::unreadable(support::measureContrast(table(), tv, WindowPlacement::OwnSize)), "") << "dealer";
        for (int i = 0; i < CUIJackHost::kSeats; ++i) {
            const std::string name = "seat " + std::to_string(i);
            drawings.push_back(DrawingOf(name, seat(i)));
            ExpectRanksReadable(name, seat(i), tv);
            ExpectMarksReadable(name, seat(i), tv);
            EXPECT_EQ(support::unreadable(support::measureContrast(seat(i), tv, WindowPlacement::OwnSize)), "") << name;
        }
        for (size_t a = 0; a < drawings.size(); ++a) {
            for (const auto& [what, frame] : drawings[a].parts) {
                EXPECT_TRUE(support::Inside(frame, whole))
                    << drawings[a].name << "'s " << what << " " << Describe(frame);
                for (size_t b = a + 1; b < drawings.size(); ++b) {
                    for (const auto& [other, otherFrame] : drawings[b].parts) {
                        EXPECT_TRUE(support::intersection(frame, otherFrame).isEmpty())
                            << drawings[a].name << "'s " << what << " " << Describe(frame) << " lies on "
                            << drawings[b].name << "'s " << other << " " << Describe(otherFrame);
                    }
                }
            }
        }
    }
};

}  // namespace

// A hand at a full table: a ten under a second card, a bust, the last seat to act marked; then
// the dealer stands on 18 and the results show a win, a loss, a push and the bust's loss, each
// gain starting its way up. The next hand the dealer shows an ace: the offer's caption and the
// insured and refused marks, then the insured seats' losses.
TEST(JackReadableNetns, AFullTableCanBeReadThroughAHand) {
    JackReadableRig rig;
    ASSERT_EQ(rig.host().GetPlayers().size(), 6u);
    // Seat 0 holds 19 (the ten of hearts under a nine), seat 1 busts on a hit, seat 2 has 20,
    // seat 3 17, seat 4 18, seat 5 draws to 17; the dealer shows a ten and holds 18.
    rig.stack({JackReadableCard(2, JackRankOf::Ten), JackRankOf::King, JackRankOf::Ace,
               JackReadableCard(1, JackRankOf::Ten), JackRankOf::Nine, JackRankOf::Five,
               JackReadableCard(3, JackRankOf::Ten),  //
               JackRankOf::Nine, JackRankOf::Six, JackRankOf::Nine, JackRankOf::Seven,
               JackReadableCard(1, JackRankOf::Nine), JackRankOf::Ten, JackRankOf::Eight,  //
               JackRankOf::Ten, JackRankOf::Two});
    rig.betAll(100, 50);
    // Fourteen cards show half a second apart; then the first turn comes.
    for (int step = 0; step < 50 && rig.table().m_nState != CUIJackHost::STATE_TURNS; ++step) {
        rig.advance(0.25, 0.25);
    }
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_TURNS);
    rig.turnOf(0);
    rig.own().SendJackCode(GameMessages::JACK_STAND);
    rig.turnOf(1);
    rig.fake(0).send({142, 6});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.seat(1).m_cards.size() == 3; }));
    rig.fake(0).send({142, 8});  // a busted handset stands
    for (int seat = 2; seat <= 4; ++seat) {
        rig.turnOf(seat);
        rig.fake(static_cast<size_t>(seat - 1)).send({142, 8});
    }
    rig.turnOf(5);
    rig.advance(2.0);  // the cards have slid in
    EXPECT_TRUE(support::WidgetShown(*rig.seat(1).GetWidget(MakeUID("r_bu"))));
    EXPECT_TRUE(support::WidgetShown(*rig.seat(5).GetWidget(MakeUID("curr"))));
    {
        SCOPED_TRACE("the last seat's turn");
        rig.expectReadable(rig.picture());
    }

    rig.fake(4).send({142, 6});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.seat(5).m_cards.size() == 3; }));
    rig.fake(4).send({142, 8});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.table().m_nState == CUIJackHost::STATE_DEALER_DONE; }));
    for (int step = 0; step < 100 && rig.table().m_nState != CUIJackHost::STATE_RESULTS; ++step) {
        rig.advance(0.05, 0.05);
    }
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_RESULTS);
    for (int seat : {0, 2}) {
        EXPECT_TRUE(support::WidgetShown(*rig.seat(seat).GetWidget(MakeUID("win_")))) << seat;
    }
    for (int seat : {1, 3, 5}) {
        EXPECT_TRUE(support::WidgetShown(*rig.seat(seat).GetWidget(MakeUID("lose")))) << seat;
    }
    EXPECT_TRUE(support::WidgetShown(*rig.seat(4).GetWidget(MakeUID("push"))));
    {
        SCOPED_TRACE("the results");
        rig.expectReadable(rig.picture());
    }

    // The next hand: the dealer shows an ace. Every seat but the last has answered the offer.
    rig.advance(4.2);
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_IDLE);
    rig.stack({JackRankOf::Two, JackRankOf::Three, JackRankOf::Five, JackRankOf::Six, JackRankOf::Seven,
               JackRankOf::Eight, JackRankOf::Ace, JackRankOf::Nine, JackRankOf::Ten, JackRankOf::Two,
               JackRankOf::Three, JackRankOf::Five, JackRankOf::Six, JackRankOf::Seven});
    rig.betAll(100, 50);
    for (int step = 0; step < 50 && rig.table().m_nState != CUIJackHost::STATE_INSURANCE; ++step) {
        rig.advance(0.25, 0.25);
    }
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_INSURANCE);
    rig.own().SendJackCode(GameMessages::JACK_INSURANCE_TAKE);
    for (size_t fake = 0; fake < 4; ++fake) {
        rig.fake(fake).send(
            {142, fake % 2 == 0 ? GameMessages::JACK_INSURANCE_REFUSE : GameMessages::JACK_INSURANCE_TAKE});
    }
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.seat(4).m_nInsurance == CUIJackPoker::kInsuranceTaken; }));
    rig.advance(0.5);  // the marks have faded in
    EXPECT_TRUE(support::WidgetShown(*rig.table().GetWidget(MakeUID("A_tt"))));
    EXPECT_TRUE(support::WidgetShown(*rig.seat(1).GetWidget(MakeUID("insN"))));
    {
        SCOPED_TRACE("the insurance offer");
        rig.expectReadable(rig.picture());
    }
    // The last answer closes the offer; the insured seats lose half their bets to a dealer without
    // Black Jack.
    rig.fake(4).send({142, GameMessages::JACK_INSURANCE_REFUSE});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.table().m_nState == CUIJackHost::STATE_INSURANCE_CLOSED; }));
    for (int step = 0; step < 50 && rig.table().m_nState == CUIJackHost::STATE_INSURANCE_CLOSED; ++step) {
        rig.advance(0.05, 0.05);
    }
    rig.advance(0.25);  // the insurance marks have faded out
    EXPECT_TRUE(support::WidgetShown(*rig.seat(0).GetWidget(MakeUID("lose"))));
    {
        SCOPED_TRACE("the insurance settled");
        rig.expectReadable(rig.picture());
    }
}

}  // namespace gametest
