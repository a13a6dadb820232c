// The Black Jack table as the TV gets it (Mesa, 1280 x 720): the seats at their places, drawn
// from the last seat to the first where moved to overlap, a seat nobody sits at left out, the
// dealer's total hidden while players act, a dealt hand against its golden picture (its texts
// left out), and the dealer's hole card giving nothing away until it turns.

#include "game/CUIJackResult.h"
#include "game/CUIJackResultClient.h"
#include "game/tests/JackTableRig.h"
#include "tests/support/game3d/WidgetTap.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace gametest {
namespace {

// The last TV frame (the controller has turned it top row first).
plat::Image JackTableFrame(const CAppDice& app) {
    const size_t row = 4 * CAppDice::kFrameWidth;
    return plat::Image::fromPixels(CAppDice::kFrameWidth, CAppDice::kFrameHeight, app.m_texFrame.m_pPixels, row,
                                   plat::Image::PixelFormat::RGBA, plat::Image::AlphaMode::Ignored);
}

// Red, green and blue.
std::array<int, 3> JackTableColour(const plat::Image& image, int x, int y) {
    const uint32_t pixel = image.pixel(x, y);
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff)};
}

bool JackTableWhite(const std::array<int, 3>& c) {
    return c[0] > 220 && c[1] > 220 && c[2] > 220;
}

// The share of the widget's pixels that are red rather than the table's green: the Black Jack
// and bust badges are red, the table under them green.
double JackTableRed(const plat::Image& image, const Hollo3D::CWidget& widget) {
    int red = 0;
    int total = 0;
    for (int y = static_cast<int>(widget.m_fY); y < static_cast<int>(widget.m_fY) + widget.m_nHeight; ++y) {
        for (int x = static_cast<int>(widget.m_fX); x < static_cast<int>(widget.m_fX) + widget.m_nWidth; ++x) {
            const auto c = JackTableColour(image, x, y);
            red += c[0] > c[1] + 20 ? 1 : 0;
            ++total;
        }
    }
    return static_cast<double>(red) / total;
}

}  // namespace

TEST(JackTableNetns, DealtHandOnTheTvTable) {
    JackTableRig rig({"Fake One", "Fake Two", "Fake Three", "Fake Four"});
    // Seats 0 to 4, the dealer (a ten showing), again, the dealer's hidden nine.
    rig.stack({9, 16, 37, 45, 1, 35, 43, 20, 10, 28, 25, 47});
    rig.betAll(100, 50);
    // Seat 3 holds five cards, the last face down.
    CUIJackHostPlayer& third = rig.seat(3);
    for (int8_t card : {3, 4, 5}) {
        third.AddCard(card, 0.0f, -300.0f);
    }
    third.DealToSlot(4, CUIJackPoker::kCardBack, 0.0f, -300.0f, third.m_slots[4].delay);
    rig.advance(10.0, 0.25);
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_TURNS);
    rig.tick();
    const plat::Image frame = JackTableFrame(*rig.app);

    // Each seat's first card, where the seat's layout puts it.
    const Hollo3D::CWidget& first = *rig.seat(0).GetWidget(Hollo3D::MakeUID("pok0"));
    const auto firstCard = [&](const plat::Image& image, int i) {
        const auto& place = CUIJackHost::kSeatPositions[static_cast<size_t>(i)];
        return JackTableColour(image, static_cast<int>(place[0] + first.m_fX) + 10,
                               static_cast<int>(place[1] + first.m_fY) + 60);
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(JackTableWhite(firstCard(frame, i))) << "seat " << i << "'s first card";
    }
    EXPECT_FALSE(JackTableWhite(firstCard(frame, 5))) << "nobody sits at seat 5";
    const Hollo3D::CWidget& total = *rig.table().GetWidget(Hollo3D::MakeUID("0pBG"));
    EXPECT_FALSE(JackTableWhite(JackTableColour(frame, static_cast<int>(total.m_fX + total.m_nWidth / 2.0f),
                                                static_cast<int>(total.m_fY + total.m_nHeight / 2.0f))))
        << "no dealer total while players act";

    // The seats keep apart; moved so that seat 3's face-down fifth card lies over seat 2's first,
    // seat 2 is on top where they meet.
    const Hollo3D::CWidget& fifth = *third.GetWidget(Hollo3D::MakeUID("pok4"));
    const auto& second = CUIJackHost::kSeatPositions[2];
    const float cardX = second[0] + first.m_fX;
    const float cardY = second[1] + first.m_fY;
    third.SetPosition(cardX - 40.0f - fifth.m_fX, cardY - fifth.m_fY, 0.0f);
    const float overX = cardX + 8.0f;  // left of the first card's pip, clear of the second card
    const float overY = cardY + 70.0f;
    rig.tick();
    const plat::Image moved = JackTableFrame(*rig.app);
    EXPECT_TRUE(JackTableWhite(JackTableColour(moved, static_cast<int>(overX), static_cast<int>(overY))));
    const auto back = JackTableColour(moved, static_cast<int>(cardX) - 20, static_cast<int>(overY));
    EXPECT_GT(back[2], back[0] + 60) << "seat 3's card back beside the overlap";
    const auto& own = CUIJackHost::kSeatPositions[3];
    third.SetPosition(own[0], own[1], 0.0f);

    // Text is drawn with whatever fonts the process set up first, so the golden goes without it.
    for (const char* uid : {"0usr", "pt_t", "$b_t", "$m_t", "rouT", "Ver0"}) {
        rig.table().ShowWidget(Hollo3D::MakeUID(uid), false, 0.0f);
        for (int i = 0; i < CUIJackHost::kSeats; ++i) {
            rig.seat(i).ShowWidget(Hollo3D::MakeUID(uid), false, 0.0f);
        }
    }
    rig.tick();
    support::expectGoldenImage(JackTableFrame(*rig.app), "jack-table-dealt");
}

// The dealer shows an ace over a hidden king, and insurance is offered: everyone sees the table,
// so until the hole card turns the dealer's hand reads as the ace alone, with no Black Jack badge
// on the picture; once it turns, the badge shows. The host still settles by the real cards: the
// insured seat wins its bet.
TEST(JackTableNetns, TheDealersHoleCardGivesNothingAwayUntilItTurns) {
    JackTableRig rig;
    CUIJackHost& table = rig.table();
    const Hollo3D::CWidget& badge = *table.GetWidget(Hollo3D::MakeUID("r_bj"));
    const auto badgeShown = [&] { return (badge.m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0; };
    // Own seat a ten, the fake a five, the dealer the ace; then a seven, a six and the king.
    rig.stack({9, 4, 0, 6, 5, 12});
    rig.betAll(100, 50);
    rig.advance(3.6);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_INSURANCE);
    ASSERT_EQ(table.m_cards, (std::vector<int8_t>{0, 12}));
    rig.tick();
    const plat::Image offered = JackTableFrame(*rig.app);
    EXPECT_EQ(table.ShownCards(), std::vector<int8_t>{0}) << "the hole card shows its back";
    EXPECT_EQ(CUIJackPoker::HandTotal(table.ShownCards()), 11);
    EXPECT_FALSE(badgeShown());
    EXPECT_LT(JackTableRed(offered, badge), 0.01) << "no Black Jack badge on the TV";
    EXPECT_EQ(table.Total(), 21) << "the host's rules still see the real cards";

    rig.own().SendJackCode(GameMessages::JACK_INSURANCE_TAKE);
    rig.fake().send({142, 12});
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return table.m_nState == CUIJackHost::STATE_INSURANCE_CLOSED; }));
    EXPECT_FALSE(badgeShown()) << "the answers are in, the card not yet turned";
    rig.advance(1.1);
    ASSERT_EQ(table.m_nState, CUIJackHost::STATE_DEALER_DONE);
    rig.advance(0.2);
    rig.tick();
    EXPECT_EQ(table.ShownCards(), (std::vector<int8_t>{0, 12}));
    EXPECT_TRUE(badgeShown());
    EXPECT_GT(JackTableRed(JackTableFrame(*rig.app), badge), 0.1) << "the badge on the TV";
    EXPECT_EQ(rig.seat(0).m_nMoney, 3100) << "insured against the Black Jack: the bet won";
    EXPECT_EQ(rig.seat(1).m_nMoney, 3000);
}

// The standings with long money figures, on a 4:3 handset (letterboxed) and on the TV: nothing of
// theirs, nor of the player screen under the handset's result (its turned money text), is drawn
// outside their frames. Each picture goes against its golden with its frame painted over, so the
// golden holds only what lies outside: the bare letterbox, the bare table.
TEST(JackTableNetns, TheStandingsStayInsideTheirFrames) {
    JackTableRig rig({"Fake One", "Fake Two"}, 400, 300);
    const int32_t money[] = {101765, -96999, 87654};
    for (int i = 0; i < 3; ++i) {
        rig.seat(i).m_nMoney = money[i];
        rig.seat(i).ShowMoney();
    }
    CUIJackClient& mine = *rig.app->m_pUIJackClient;
    mine.m_nMoney = money[0];
    mine.ShowMoney();
    rig.advance(0.5);
    CAppDice::OnExitAnswer(static_cast<int>(Hollo3D::MakeUID("b_iY")));
    ASSERT_TRUE(PumpUntil(rig, rig.all(), [&] { return rig.app->m_pUIJackResultClient != nullptr; }));
    for (const char* uid : {"rouT", "Ver0"}) {  // the table's own texts, drawn with whatever fonts came first
        rig.table().ShowWidget(Hollo3D::MakeUID(uid), false, 0.0f);
    }
    rig.advance(1.5);
    CUIJackResultClient& result = *rig.app->m_pUIJackResultClient;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &result);
    EXPECT_EQ(TextOf(rig, result, "1Chp"), "$101765");
    EXPECT_EQ(TextOf(rig, *rig.table().Result(), "3Res"), "-99999");

    // Paints the rectangle over and counts the pixels outside it that differ from the background.
    const auto outside = [](plat::Image picture, const plat::Rect& frame, uint32_t background) {
        int differing = 0;
        uint32_t* pixels = picture.mutablePixels();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (frame.contains(plat::Point{x + 0.5, y + 0.5})) {
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width()) + static_cast<size_t>(x)] =
                        0xff000000u;
                } else if (picture.pixel(x, y) != background) {
                    ++differing;
                }
            }
        }
        return std::make_pair(picture, differing);
    };
    const lumo2d::Vec2 top = support::WindowToView(result, 0.0f, 0.0f);
    const lumo2d::Vec2 bottom =
        support::WindowToView(result, static_cast<float>(result.m_nWidth), static_cast<float>(result.m_nHeight));
    const plat::Image handset = rig.view().frame();
    ASSERT_GT(top.y, 10.0f) << "letterboxed";
    const auto [letterbox, stray] =
        outside(handset, plat::Rect(top.x, top.y, bottom.x - top.x, bottom.y - top.y), handset.pixel(0, 0));
    EXPECT_EQ(stray, 0) << "pixels drawn in the letterbox";
    support::expectGoldenImage(letterbox, "jack-result-letterbox");

    const plat::Image tv = JackTableFrame(*rig.app);
    const Hollo3D::CWidget& box = *rig.table().Result()->GetWidget(Hollo3D::MakeUID("rsBG"));
    const auto [table, peeking] = outside(tv, plat::Rect(box.m_fX, box.m_fY, box.m_nWidth, box.m_nHeight), 0);
    (void)peeking;  // the felt shades off: its golden tells
    support::expectGoldenImage(table, "jack-result-tv");
}

}  // namespace gametest
