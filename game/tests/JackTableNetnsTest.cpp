// The Black Jack table as the TV gets it (Mesa, 1280 x 720): the seats at their places, drawn
// from the last seat to the first, a seat nobody sits at left out, the dealer's total hidden
// while players act, and a dealt hand against its golden picture (its texts left out).

#include "game/tests/JackTableRig.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace gametest {
namespace {

// The last TV frame (the controller has turned it top row first).
plat::Image JackTableFrame(const CAppDice& app) {
    const size_t row = 4 * CAppDice::kFrameWidth;
    return plat::Image::fromPixels(CAppDice::kFrameWidth, CAppDice::kFrameHeight, app.m_texFrame.m_pPixels, row,
                                   plat::Image::PixelFormat::RGBA, plat::Image::AlphaMode::Ignored);
}

std::array<int, 3> JackTableColour(const plat::Image& image, int x, int y) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&image.pixels()[y * image.width() + x]);
    return {bytes[0], bytes[1], bytes[2]};
}

bool JackTableWhite(const std::array<int, 3>& c) {
    return c[0] > 220 && c[1] > 220 && c[2] > 220;
}

}  // namespace

TEST(JackTableNetns, DealtHandOnTheTvTable) {
    JackTableRig rig({"Fake One", "Fake Two", "Fake Three", "Fake Four"});
    // Seats 0 to 4, the dealer (a ten showing), again, the dealer's hidden nine.
    rig.stack({9, 16, 37, 45, 1, 35, 43, 20, 10, 28, 25, 47});
    rig.betAll(100, 50);
    // Seat 3 holds five cards, the last face down, reaching over seat 2.
    CUIJackHostPlayer& third = rig.seat(3);
    for (int8_t card : {3, 4, 5}) {
        third.AddCard(card, 0.0f, -300.0f);
    }
    third.DealToSlot(4, CUIJackPoker::kCardBack, 0.0f, -300.0f, third.m_slots[4].delay);
    rig.advance(10.0, 0.25);
    ASSERT_EQ(rig.table().m_nState, CUIJackHost::STATE_TURNS);
    rig.tick();
    const plat::Image frame = JackTableFrame(*rig.app);

    for (int i = 0; i < 5; ++i) {
        const auto& place = CUIJackHost::kSeatPositions[static_cast<size_t>(i)];
        EXPECT_TRUE(
            JackTableWhite(JackTableColour(frame, static_cast<int>(place[0]) + 10, static_cast<int>(place[1]) + 200)))
            << "seat " << i << "'s first card";
    }
    const auto& empty = CUIJackHost::kSeatPositions[5];
    EXPECT_FALSE(
        JackTableWhite(JackTableColour(frame, static_cast<int>(empty[0]) + 10, static_cast<int>(empty[1]) + 200)))
        << "nobody sits at seat 5";
    // Where seat 3's face-down fifth card meets seat 2's first, seat 2 is on top.
    EXPECT_TRUE(JackTableWhite(JackTableColour(frame, 660, 450)));
    const auto back = JackTableColour(frame, 600, 450);
    EXPECT_GT(back[2], back[0] + 60) << "seat 3's card back beside the overlap";
    EXPECT_FALSE(JackTableWhite(JackTableColour(frame, 346, 94))) << "no dealer total while players act";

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

}  // namespace gametest
