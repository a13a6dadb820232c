// What people read off the game: the TV table of three players with every seat in the picture and
// no name under anything else, the handset's screens of a round and the message boxes, each text
// and button standing out from what lies behind it.

#include "game/CUIDiceBid.h"
#include "game/CUIDiceClient.h"
#include "game/CUIDiceHost.h"
#include "game/CUIMessage.h"
#include "game/RootViewController.h"
#include "game/tests/DiceRoundRig.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/LayoutTags.h"
#include "tests/support/game3d/WidgetContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using support::WidgetFrame;
using support::WindowPlacement;

// The lines of ink a text widget has drawn: runs of rows with ink between empty ones.
int InkLines(const Hollo3D::CWidgetText& text) {
    const TextureDescription& pixels = text.m_pTextDC->m_texDesc;
    const auto* bytes = static_cast<const uint8_t*>(pixels.m_pPixels);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < pixels.m_nHeight; ++y) {
        bool ink = false;
        for (int x = 0; x < pixels.m_nWidth && !ink; ++x) {
            ink = bytes[(static_cast<size_t>(y) * static_cast<size_t>(pixels.m_nWidth) + static_cast<size_t>(x)) * 4 +
                        3] != 0;
        }
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// The side of the square as large as the die drawn in its cell: the pixels that are not the
// table's green.
double DieSide(const plat::Image& picture, const plat::Rect& cell) {
    int count = 0;
    for (int y = int(cell.y()); y < int(cell.maxY()); ++y) {
        for (int x = int(cell.x()); x < int(cell.maxX()); ++x) {
            const uint32_t pixel = picture.pixel(x, y);
            const int red = (pixel >> 16) & 0xff;
            const int green = (pixel >> 8) & 0xff;
            count += green <= red + 12 ? 1 : 0;
        }
    }
    return std::sqrt(count);
}

}  // namespace

// Three players sit round the TV table: each name and cup within the picture, nothing else on a
// name (nor a winner's badge on its way up), the marker over a figure, and every text of the table
// readable in the picture sent.
TEST(GameReadableNetns, AThreeSeatTvTableKeepsEveryNameClear) {
    CDataPlayer::resetForTesting();
    DiceRoundRig rig({"Fake One", "Fake Two"});
    rig.startRound();
    ASSERT_TRUE(
        rig.frames([&] { return rig.app->m_pUIDiceClient != nullptr && rig.app->m_pUIDiceClient->IsOpen(false); }));
    rig.run(0.5);
    CUIDiceHost& table = rig.table();
    const plat::Image tv = rig.gameView.lastFrame;
    ASSERT_EQ(tv.width(), CAppDice::kFrameWidth);
    ASSERT_EQ(tv.height(), CAppDice::kFrameHeight);
    const plat::Rect picture(0, 0, tv.width(), tv.height());
    const auto frameOf = [&](const char* uid, int seat) {
        return WidgetFrame(table, *table.GetWidget(CUIDiceHost::SeatUID(uid, seat)), WindowPlacement::OwnSize);
    };

    std::vector<uint32_t> names;
    std::vector<plat::Rect> badgePaths;  // a winner's badge rises to its place from lower down
    double left = picture.maxX();
    double right = 0;
    for (int seat = 0; seat < 3; ++seat) {
        names.push_back(CUIDiceHost::SeatUID("0usr", seat));
        ASSERT_TRUE(support::WidgetShown(*table.GetWidget(names.back())));
        EXPECT_TRUE(support::Inside(frameOf("0usr", seat), picture)) << "seat " << seat << "'s name";
        EXPECT_TRUE(support::Inside(frameOf("0cup", seat), picture)) << "seat " << seat << "'s cup";
        const plat::Rect figure = frameOf("0man", seat);
        const plat::Rect marker = frameOf("0sta", seat);
        EXPECT_GE(marker.midX(), figure.x()) << "seat " << seat << "'s marker over its figure";
        EXPECT_LE(marker.midX(), figure.maxX()) << "seat " << seat << "'s marker over its figure";
        const plat::Rect badge = frameOf("0win", seat);
        badgePaths.emplace_back(badge.x(), badge.y(), badge.width(), badge.height() + CUIDiceHost::kBadgeRise);
        left = std::min(left, figure.midX());
        right = std::max(right, figure.midX());
    }
    EXPECT_GT(right - left, picture.width() / 2) << "the seats spread across the table";
    for (const Hollo3D::CWidget* widget : table.m_children) {
        if (!support::WidgetShown(*widget) || widget->m_nUID == MakeUID("bg__") ||
            std::find(names.begin(), names.end(), widget->m_nUID) != names.end()) {
            continue;
        }
        const plat::Rect frame = WidgetFrame(table, *widget, WindowPlacement::OwnSize);
        for (uint32_t name : names) {
            const plat::Rect nameFrame = WidgetFrame(table, *table.GetWidget(name), WindowPlacement::OwnSize);
            EXPECT_TRUE(support::intersection(frame, nameFrame).isEmpty())
                << Hollo3D::UIDText(widget->m_nUID).text << " lies on " << Hollo3D::UIDText(name).text;
        }
    }
    for (uint32_t name : names) {
        const plat::Rect nameFrame = WidgetFrame(table, *table.GetWidget(name), WindowPlacement::OwnSize);
        for (const plat::Rect& path : badgePaths) {
            EXPECT_TRUE(support::intersection(path, nameFrame).isEmpty())
                << "a badge rises over " << Hollo3D::UIDText(name).text;
        }
    }
    EXPECT_EQ(support::unreadable(support::measureContrast(table, tv, WindowPlacement::OwnSize)), "");
}

// Six players round the TV table, their dice covered, then revealed by a challenge: each win and
// loss count white on a dark ground with nothing on it, each revealed die large, whole (no other
// die or text on its pips) and its pips standing out from its face, and every seat within the
// picture and clear of every other seat.
TEST(GameReadableNetns, SixSeatsShowEveryCountAndRevealedDieClearly) {
    CDataPlayer::resetForTesting();
    DiceRoundRig rig({"Fake One", "Fake Two", "Fake Three", "Fake Four", "Fake Five"});
    rig.startRound();
    rig.client().SendDiceBid(3, 2);
    support::FakeGamePlayer& next = *rig.fakes[0];
    ASSERT_TRUE(rig.frames([&] { return DiceRoundRig::Turns(next) >= 2; }));
    CUIDiceHost& table = rig.table();
    // Each count white on its dark plinth, and nothing but its own figure under it (the cups
    // are on the table now).
    const auto expectCountsClear = [&](const plat::Image& tv) {
        for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
            const uint32_t uid = CUIDiceHost::SeatUID("0_WL", seat);
            const plat::Rect count = WidgetFrame(table, *table.GetWidget(uid), WindowPlacement::OwnSize);
            const support::ContrastFinding finding = support::measureFrame("count", count, tv);
            EXPECT_GE(support::contrastRatio(0xFFFFFF, finding.background), 4.5)
                << "seat " << seat << "'s white count on " << std::hex << finding.background;
            for (const Hollo3D::CWidget* widget : table.m_children) {
                const uint32_t other = widget->m_nUID;
                if (other == uid || other == CUIDiceHost::SeatUID("0man", seat) || other == MakeUID("bg__") ||
                    other == MakeUID("0sta") || !support::WidgetShown(*widget)) {
                    continue;
                }
                EXPECT_TRUE(
                    support::intersection(WidgetFrame(table, *widget, WindowPlacement::OwnSize), count).isEmpty())
                    << Hollo3D::UIDText(other).text << " lies on seat " << seat << "'s count";
            }
        }
    };
    {
        SCOPED_TRACE("covered");
        expectCountsClear(rig.gameView.lastFrame);
    }
    next.send({141, 5});
    ASSERT_TRUE(rig.frames([&] { return rig.player(0).m_nWin + rig.player(0).m_nLose > 0; }));
    rig.run(2.2);  // the winner's badge in its place, before the next round covers the dice
    const plat::Image tv = rig.gameView.lastFrame;
    {
        SCOPED_TRACE("revealed");
        expectCountsClear(tv);
    }
    ASSERT_EQ(tv.width(), CAppDice::kFrameWidth);
    const plat::Rect picture(0, 0, tv.width(), tv.height());
    const auto frameOf = [&](uint32_t uid) {
        return WidgetFrame(table, *table.GetWidget(uid), WindowPlacement::OwnSize);
    };

    // What each seat draws: figure, name, count and dice (the cups are off, the marker and the
    // badge are the table's).
    std::vector<std::vector<uint32_t>> seats(CUIDiceHost::kSeats);
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        for (const char* uid : {"0man", "0usr", "0_WL"}) {
            seats[seat].push_back(CUIDiceHost::SeatUID(uid, seat));
        }
        for (int die = 0; die < CUIDiceHost::kDice; ++die) {
            seats[seat].push_back(CUIDiceHost::DieUID(die, seat));
        }
        EXPECT_FALSE(support::WidgetShown(*table.GetWidget(CUIDiceHost::SeatUID("0cup", seat))));
    }
    for (int seat = 0; seat < CUIDiceHost::kSeats; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        for (uint32_t uid : seats[seat]) {
            ASSERT_TRUE(support::WidgetShown(*table.GetWidget(uid))) << Hollo3D::UIDText(uid).text;
            EXPECT_TRUE(support::Inside(frameOf(uid), picture)) << Hollo3D::UIDText(uid).text;
            for (int other = seat + 1; other < CUIDiceHost::kSeats; ++other) {
                for (uint32_t theirs : seats[other]) {
                    EXPECT_TRUE(support::intersection(frameOf(uid), frameOf(theirs)).isEmpty())
                        << Hollo3D::UIDText(uid).text << " lies on " << Hollo3D::UIDText(theirs).text;
                }
            }
        }
        for (int die = 0; die < CUIDiceHost::kDice; ++die) {
            // The die fills its cell but a sixteenth on each side; its pips lie within 12 to 52
            // of its 64.
            const plat::Rect cell = frameOf(CUIDiceHost::DieUID(die, seat));
            EXPECT_GE(DieSide(tv, cell), 23.0) << "die " << die << "'s side in pixels";
            const plat::Rect pips(cell.x() + cell.width() * 12 / 64, cell.y() + cell.height() * 12 / 64,
                                  cell.width() * 40 / 64, cell.height() * 40 / 64);
            EXPECT_EQ(support::unreadable({support::measureFrame("die " + std::to_string(die), pips, tv)}, 4.5), "");
            for (const Hollo3D::CWidget* widget : table.m_children) {
                if (widget->m_nUID == CUIDiceHost::DieUID(die, seat) || widget->m_nUID == MakeUID("bg__") ||
                    !support::WidgetShown(*widget)) {
                    continue;
                }
                plat::Rect over = WidgetFrame(table, *widget, WindowPlacement::OwnSize);
                const bool isDie = std::string(Hollo3D::UIDText(widget->m_nUID).text).substr(1, 2) == "_P";
                if (isDie) {  // another die covers only with its face
                    over = plat::Rect(over.x() + over.width() / 16, over.y() + over.height() / 16,
                                      over.width() * 14 / 16, over.height() * 14 / 16);
                }
                EXPECT_TRUE(support::intersection(over, pips).isEmpty())
                    << Hollo3D::UIDText(widget->m_nUID).text << " lies on die " << die << "'s pips";
            }
        }
    }
    EXPECT_EQ(support::unreadable(support::measureContrast(table, tv, WindowPlacement::OwnSize)), "");
}

// The handset's screens of a round, then the common box: what it says and its buttons readable,
// a box that only tells with one "OK" in the middle, each sentence on a line of its own.
TEST(GameReadableNetns, TheHandsetScreensAndMessageBoxesCanBeRead) {
    CDataPlayer::resetForTesting();
    DiceRoundRig rig({"Fake One"}, 640, 360);
    rig.startRound();
    CAppDice& app = *rig.app;
    ASSERT_TRUE(rig.frames([&] { return app.m_pUIDiceClient != nullptr && app.m_pUIDiceClient->IsOpen(false); }));
    rig.run(0.5);
    EXPECT_EQ(support::unreadable(support::measureContrast(*app.m_pUIDiceClient, rig.view().frame())), "")
        << "the shake screen";
    app.ShowDiceBid();
    rig.run(1.5);
    EXPECT_EQ(support::unreadable(support::measureContrast(*app.m_pUIDiceBid, rig.view().frame())), "")
        << "the bid screen";

    struct Case {
        CAppDice::CloseAction action;
        const char* title;
        const char* text;
        bool asks;
        int lines;
    };
    const Case cases[] = {
        {nullptr, "Connect Fail", "The game is full, please join another game.", false, 1},
        {&CAppDice::CallbackDisconnect, "Disconnected", "Game host is disconnected, please join a new game.", false, 1},
        {&CAppDice::CallbackDisconnect, "Connect Fail", "Unable to connect to Game host. Please try again.", false, 1},
        {&CAppDice::OnExitAnswer, "Exit Game", "Do you really want to quit?", true, 1},
        {nullptr, RootViewController::kCastFailTitle, RootViewController::kCastFailText, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app.ShowMessage(c.action, c.title, c.text);
        rig.run(0.5);
        CUIMessage& box = *app.m_pUIMessage;
        ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &box);
        EXPECT_EQ(support::unreadable(support::measureContrast(box, rig.view().frame())), "");
        const auto shown = [&](const char* uid) {
            const Hollo3D::CWidget* widget = box.GetWidget(MakeUID(uid));
            return widget != nullptr && support::WidgetShown(*widget);
        };
        const Hollo3D::CWidget& no = *box.GetWidget(MakeUID("b_iN"));
        EXPECT_EQ(shown("b_iY"), c.asks);
        EXPECT_EQ(shown("t_iY"), c.asks) << "the yes button's caption";
        EXPECT_EQ(TextOf(rig, box, "t_iN"), c.asks ? "Cancel" : "OK");
        if (!c.asks) {
            EXPECT_NEAR(no.m_fX + no.m_nWidth / 2.0f, box.m_nWidth / 2.0f, 1.0f) << "the one button in the middle";
        }
        EXPECT_EQ(InkLines(*box.GetWidgetText(MakeUID("B_tt"))), c.lines);
        box.m_pCloseCallback = nullptr;
        box.Close(Hollo3D::CWinUI::RESULT_NONE, false);
        rig.run(0.1);
    }
}

}  // namespace gametest
