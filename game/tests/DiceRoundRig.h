#pragma once
// The application hosting Liar's Dice with its own client and scripted handsets joined, the
// table and the player screens a round opens, and readers for what they show: widgets, grid
// cells, texts and the table frames the TV gets.

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/CUIDiceHost.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/GameAppRig.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWidgetPicture.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// Whether the window's widget is shown.
inline bool WidgetShown(Hollo3D::CWinUI& window, uint32_t uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(uid);
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
}

inline bool WidgetShown(Hollo3D::CWinUI& window, const char* uid) {
    return WidgetShown(window, Hollo3D::MakeUID(uid));
}

inline bool WidgetEnabled(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(Hollo3D::MakeUID(uid));
    return widget != nullptr && widget->GetState() != Hollo3D::CWidget::STATE_DISABLED;
}

inline bool WidgetChecked(Hollo3D::CWinUI& window, uint32_t uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(uid);
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_CHECKED) != 0;
}

// The grid cell a picture shows, found by showing each cell on a scratch copy; -1 for none.
inline int PictureCell(Hollo3D::CWinUI& window, uint32_t uid) {
    Hollo3D::CWidgetPicture* picture = window.GetWidgetPicture(uid);
    if (picture == nullptr || picture->m_pShape == nullptr) {
        return -1;
    }
    std::unique_ptr<Hollo3D::CWidget> scratch(picture->Clone(Hollo3D::MakeUID("scr_")));
    auto* copy = static_cast<Hollo3D::CWidgetPicture*>(scratch.get());
    for (int cell = 0; cell < copy->GetColumns() * copy->GetRows(); ++cell) {
        copy->SetSpriteFrame(cell);
        bool same = true;
        for (int corner = 0; corner < 4; ++corner) {
            same = same && copy->m_pShape->m_vTex[corner].x == picture->m_pShape->m_vTex[corner].x &&
                   copy->m_pShape->m_vTex[corner].y == picture->m_pShape->m_vTex[corner].y;
        }
        if (same) {
            return cell;
        }
    }
    return -1;
}

// Ivory die pixels of a table frame inside a rectangle.
inline int IvoryPixels(const plat::Image& frame, int left, int top, int width, int height) {
    int count = 0;
    for (int y = top; y < top + height && y < frame.height(); ++y) {
        for (int x = left; x < left + width && x < frame.width(); ++x) {
            const uint32_t pixel = frame.pixel(x, y);
            count += ((pixel >> 16) & 0xff) > 230 && ((pixel >> 8) & 0xff) > 225 && (pixel & 0xff) > 200;
        }
    }
    return count;
}

struct DiceRoundRig : GameAppRig {
    explicit DiceRoundRig(const std::vector<std::string>& names = {"Fake One"}, int width = 320, int height = 180)
        : GameAppRig(width, height) {
        run(1.2);
        closeLobby();
        HostWithOwnClient(*this);
        for (const std::string& name : names) {
            fakes.push_back(std::make_unique<support::FakeGamePlayer>(name));
        }
        for (auto& fake : fakes) {
            JoinFake(*this, *fake, rawFakes());
        }
        EXPECT_TRUE(pump([&] { return client().GetPlayers().size() == fakes.size() + 1; }));
    }
    std::vector<support::FakeGamePlayer*> rawFakes() const {
        std::vector<support::FakeGamePlayer*> all;
        for (const auto& fake : fakes) {
            all.push_back(fake.get());
        }
        return all;
    }
    // Application frames without drawing, the handsets pumped, until `done`.
    bool pump(const std::function<bool()>& done) { return PumpUntil(*this, rawFakes(), done); }
    // Drawn frames of 1/60 s, the handsets pumped, until `done` (false after 2000 frames).
    bool frames(const std::function<bool()>& done) {
        for (int frame = 0; frame < 2000; ++frame) {
            if (done()) {
                return true;
            }
            tick();
            for (auto& fake : fakes) {
                fake->pump();
            }
        }
        return done();
    }
    // The host starts the game; every handset has the round and the first turn.
    void startRound() {
        app->StartLiarsDice();
        ASSERT_TRUE(frames([&] {
            bool heard = client().m_nTurnCount >= 1;
            for (auto& fake : fakes) {
                heard = heard && !fake->withPrefix({141, 3}).empty();
            }
            return heard;
        }));
    }
    // A scripted handset's raw turn messages.
    static size_t Turns(const support::FakeGamePlayer& fake) { return fake.withPrefix({141, 3}).size(); }

    CDiceServer& host() const { return *CAppDice::GetHost(); }
    CDiceClient& client() const { return *CAppDice::GetClient(); }
    CDataPlayer& player(size_t index) const { return *host().GetPlayers()[index]; }
    CUIDiceHost& table() const { return *app->GetDiceHost(); }

    std::vector<std::unique_ptr<support::FakeGamePlayer>> fakes;
};

}  // namespace gametest
