/*
 * Shows one handset its final rank, money and gain, and takes the hosting player out of the game.
 * ShowRank fills the texts and decides whether the exit can be seen; a tap on it runs DoCommand,
 * which disconnects and closes with the exit's UID. OnClose looks for that UID before going to the
 * lobby, so a close with another result changes no screen here.
 */
#include "game/CUIJackResultClient.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"

#include <cstdio>

namespace {

constexpr uint32_t kJackResultClientExit = Hollo3D::MakeUID("exit");

}  // namespace

CUIJackResultClient::CUIJackResultClient() : CUIBase("data_lumo/ui_bj/bj_client_result.ui2") {
    m_bClipToFrame = true;
}

void CUIJackResultClient::ShowRank(int rank, int32_t money, int32_t gain) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", rank);
    SetWidgetText(Hollo3D::MakeUID("1Rnk"), text);
    std::snprintf(text, sizeof text, "$%d", static_cast<int>(money));
    SetWidgetText(Hollo3D::MakeUID("1Chp"), text);
    std::snprintf(text, sizeof text, "%+d", static_cast<int>(gain));
    SetWidgetText(Hollo3D::MakeUID("1Res"), text);
    const CAppDice* app = CAppDice::GetApp();
    const bool hosting = app != nullptr && app->m_bHosting != 0;
    // Both widgets are set on each call, so they follow the hosting flag as it stands at that
    // moment; without an application both are hidden.
    ShowWidget(kJackResultClientExit, hosting, 0.0f);
    ShowWidget(Hollo3D::MakeUID("t_ex"), hosting, 0.0f);
}

void CUIJackResultClient::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kJackResultClientExit) {
        if (CDiceClient* client = CAppDice::GetClient()) {
            client->Connect(false);
        }
        Close(static_cast<int>(kJackResultClientExit), false);
    }
}

void CUIJackResultClient::OnClose() {
    CUIBase::OnClose();
    CAppDice* app = CAppDice::GetApp();
    if (app != nullptr && m_nResult == static_cast<int32_t>(kJackResultClientExit)) {
        app->GoLobby();
    }
}
