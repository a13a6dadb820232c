/*
 * Turns the one-row standings layout into a six-row table and fills it from the seats of the
 * running game. The constructor clones and numbers the rows once; Fill then reads names from the
 * host's players, and money and rank from the table's seats. A player and a seat belong together
 * by having the same index.
 */
#include "game/CUIJackResult.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceServer.h"
#include "game/CUIJackHost.h"
#include "game/CUIJackHostPlayer.h"
#include "game3d/core/IResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kJackResultColumns[] = {"1Rnk", "1usr", "1Chp", "1Res", "1cps"};

uint32_t JackResultUID(const char* column, int row) {
    // The row goes into the lowest byte, the UID's first character: "1Chp" in row 3 becomes
    // "3Chp".
    return Hollo3D::MakeUID(column) + static_cast<uint32_t>(row - 1);
}

}  // namespace

CUIJackResult::CUIJackResult() : CUIBase("data_lumo/ui_bj/bj_host_result.ui2") {
    m_bClipToFrame = true;
    ChildList row;
    for (const char* column : kJackResultColumns) {
        if (Hollo3D::CWidget* widget = GetWidget(Hollo3D::MakeUID(column))) {
            row.push_back(widget);
        }
    }
    for (int k = 1; k < kRows; ++k) {
        CloneWidgets(row, static_cast<uint32_t>(k), 0.0f, kRowStep * static_cast<float>(k));
        for (const char* column : kJackResultColumns) {
            SetWidgetOrder(JackResultUID(column, k + 1), true);
        }
        char text[8];
        std::snprintf(text, sizeof text, "%d", k + 1);
        // The rank text is written only here, because row k + 1 stands for rank k + 1 in every
        // game; row 1 keeps the layout's text.
        SetWidgetText(JackResultUID("1Rnk", k + 1), text);
    }
}

void CUIJackResult::Fill() {
    const CDiceServer* host = CAppDice::GetHost();
    const CAppDice* app = CAppDice::GetApp();
    CUIJackHost* table = app != nullptr ? static_cast<CUIJackHost*>(app->m_pUIJackHost) : nullptr;
    if (host == nullptr || table == nullptr) {
        return;
    }
    // Must come before the loop below, which places each player by the seat's m_nRank.
    table->RankSeats();
    const auto& players = host->GetPlayers();
    const int seated = std::min(static_cast<int>(players.size()), CUIJackHost::kSeats);
    for (int k = 1; k <= kRows; ++k) {
        for (const char* column : kJackResultColumns) {
            ShowWidget(JackResultUID(column, k), k <= seated, 0.0f);
        }
    }
    for (int i = 0; i < seated; ++i) {
        const CUIJackHostPlayer* seat = table->Seat(i);
        // m_nRank counts from 0, so rank 0 lands in row 1. Ranks must differ between seats, or two
        // players would write the same row.
        const int row = seat->m_nRank + 1;
        const std::string& name = players[static_cast<size_t>(i)]->m_strName;
        char text[32];
        SetWidgetText(JackResultUID("1usr", row), name.c_str());
        std::snprintf(text, sizeof text, "$%d", static_cast<int>(seat->m_nMoney));
        SetWidgetText(JackResultUID("1Chp", row), text);
        // The plus flag gives a gain its sign: 150 over the start money reads "+150", no change
        // reads "+0".
        std::snprintf(text, sizeof text, "%+d", static_cast<int>(seat->m_nMoney - CUIJackPoker::kStartMoney));
        SetWidgetText(JackResultUID("1Res", row), text);
        if (Hollo3D::CAppEngine::m_pResource != nullptr) {
            Hollo3D::CAppEngine::m_pResource->Log("%s: Rank(%d)", name.c_str(), static_cast<int>(seat->m_nRank));
        }
    }
    Update(1.0);
}
