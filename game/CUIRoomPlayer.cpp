/*
 * Supplies what both waiting rooms share: the version text, the player rows and the check for
 * enough players. A derived constructor calls AddPlayerRows to create the rows in its own
 * arrangement, and SetPlayers then finds them by UID and fills them. The rows are created without
 * a text, so names and "---" appear with the first SetPlayers.
 */
#include "game/CUIRoomPlayer.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/STextRequest.h"
#include "game3d/ui/CWidgetText.h"

namespace {

constexpr uint32_t kRoomPlay = Hollo3D::MakeUID("play");
constexpr uint32_t kRoomVersion = Hollo3D::MakeUID("Ver0");

uint32_t RowUID(int row) {
    // The number is added to the first character, so row 3 is "3usr".
    return Hollo3D::MakeUID("0usr") + static_cast<uint32_t>(row);
}

}  // namespace

CUIRoomPlayer::CUIRoomPlayer(const char* layoutFile) : CUIBase(layoutFile) {
    ShowWidget(Hollo3D::MakeUID("sett"), false, 0.0f);
    if (Hollo3D::CWidgetText* version = AddWidgetText(kRoomVersion, 200, 32, CAppDice::GetVersion())) {
        version->SetPos(1080.0f, 64.0f);
        version->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
    }
}

void CUIRoomPlayer::AddPlayerRows(int width, bool twoColumns) {
    for (int i = 0; i < kRows; ++i) {
        Hollo3D::CWidgetText* row = AddWidgetText(RowUID(i), width, 52, nullptr);
        if (row == nullptr) {
            continue;
        }
        const int column = twoColumns ? i / 3 : 0;
        const int line = twoColumns ? i % 3 : i;
        row->SetPos(327.0f + static_cast<float>(width * column), (twoColumns ? 431.0f : 190.0f) + 75.0f * line);
        row->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
        if (row->m_pTextDC != nullptr) {
            STextRequest& style = row->m_pTextDC->m_textRequest;
            style.m_vColor[0] = style.m_vColor[1] = style.m_vColor[2] = style.m_vColor[3] = 1.0f;
            style.m_fFontSize = 38.0f;
        }
    }
}

void CUIRoomPlayer::SetPlayers(const std::vector<std::unique_ptr<CDataPlayer>>& players) {
    for (int i = 0; i < kRows; ++i) {
        // Rows past the end of the list go back to "---", which clears the name of a player who
        // left. Players after the sixth have no row but still count towards the minimum below.
        const bool named = players.size() > static_cast<size_t>(i);
        SetWidgetText(RowUID(i), named ? players[static_cast<size_t>(i)]->m_strName.c_str() : "---");
    }
    EnableWidget(kRoomPlay, players.size() >= static_cast<size_t>(m_nMinPlayers));
}
