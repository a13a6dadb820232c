/*
 * Shows a joined player the host's game and who is in the room, and keeps asking the network for
 * news. Update sends a ping about once a second while the room is open, and ShowHost turns an
 * advertisement into icon, name and count. Leaving takes two steps: DoCommand ends the connection
 * and closes with the tapped UID, then OnClose goes to the lobby for that UID.
 */
#include "game/CUIRoomClient.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/GameMessages.h"

#include <cstring>

namespace {

using Hollo3D::MakeUID;

constexpr uint32_t kRoomClientLogo = MakeUID("t_LU");
constexpr uint32_t kRoomClientLeave = MakeUID("buG1");
constexpr uint32_t kRoomClientSettings = MakeUID("sett");
constexpr uint32_t kRoomClientIconJack = MakeUID("icBJ");
constexpr uint32_t kRoomClientIconDice = MakeUID("icLD");
constexpr uint32_t kRoomClientGame = MakeUID("t_G1");
constexpr uint32_t kRoomClientCount = MakeUID("tdG1");

}  // namespace

CUIRoomClient::CUIRoomClient() : CUIRoomPlayer("data_lumo/ui/room_client.ui2") {
    if (Hollo3D::CWidget* logo = GetWidget(kRoomClientLogo)) {
        logo->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
    }
    AddPlayerRows(350, true);
    // No advertisement is at hand yet, so the room starts as "Scanning" with both icons and the
    // count hidden.
    ShowHost(nullptr);
    SetWidgetText(MakeUID("tbG1"), "Leave");
}

void CUIRoomClient::ShowHost(const char* advertisement) {
    const bool jack = advertisement != nullptr && std::strncmp(advertisement, "BJ", 2) == 0;
    const bool dice = advertisement != nullptr && std::strncmp(advertisement, "LD", 2) == 0;
    // The length is measured only after a game code has matched, which a null advertisement never
    // does.
    const bool known = (jack || dice) && std::strlen(advertisement) >= 4;
    ShowWidget(kRoomClientIconJack, known && jack, 0.0f);
    ShowWidget(kRoomClientIconDice, known && dice, 0.0f);
    ShowWidget(kRoomClientCount, known, 0.0f);
    if (!known) {
        SetWidgetText(kRoomClientGame, "Scanning");
        return;
    }
    // Skips the four leading characters: "BJ36Black Jack" shows "Black Jack" here and "3/6
    // Players" in the line below.
    SetWidgetText(kRoomClientGame, advertisement + 4);
    SetWidgetText(kRoomClientCount, GameMessages::PlayerCountLine(advertisement).c_str());
}

void CUIRoomClient::Update(double dt) {
    CUIRoomPlayer::Update(dt);
    m_fPingTimer += dt;
    CDiceClient* client = CAppDice::GetClient();
    if (m_fPingTimer > 1.0 && IsOpen(false) && client != nullptr) {
        client->PingLan(CAppDice::kHostPort);
        m_fPingTimer = 0.0;
    }
}

void CUIRoomClient::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    const uint32_t uid = widget->m_nUID;
    if (uid == kRoomClientLeave || uid == kRoomClientLogo || uid == kRoomClientSettings) {
        if (CDiceClient* client = CAppDice::GetClient()) {
            client->Connect(false);
        }
        Close(static_cast<int>(uid), true);
    }
}

void CUIRoomClient::OnClose() {
    CUIRoomPlayer::OnClose();
    const auto result = static_cast<uint32_t>(m_nResult);
    CAppDice* app = CAppDice::GetApp();
    // Another result leads nowhere from here, so closing the room for a different reason does not
    // bring up the lobby.
    if (app != nullptr && (result == kRoomClientLeave || result == kRoomClientLogo || result == kRoomClientSettings)) {
        app->GoLobby();
    }
}
