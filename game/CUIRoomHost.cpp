/*
 * Prepares the waiting room for the chosen game, and starts or abandons that game when the room
 * closes. SetupHost reads the game code and sets m_nMinPlayers, which SetPlayers in the base class
 * uses to enable "play"; a new minimum therefore takes effect at the next SetPlayers. DoCommand
 * closes with the tapped UID, after disconnecting for "exit", and OnClose does the rest.
 */
#include "game/CUIRoomHost.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kRoomHostPlay = Hollo3D::MakeUID("play");
constexpr uint32_t kRoomHostExit = Hollo3D::MakeUID("exit");

}  // namespace

CUIRoomHost::CUIRoomHost() : CUIRoomPlayer("data_lumo/ui/room_host.ui2") {
    AddPlayerRows(400, false);
}

void CUIRoomHost::SetupHost() {
    CAppDice* app = CAppDice::GetApp();
    const char* code = app != nullptr ? app->m_gameCode : "--";
    const char* title = "HOST GAME";
    // Two characters are enough to tell the games apart, as the lobby stores "BJ--" or "LD--".
    if (std::strncmp(code, "BJ", 2) == 0) {
        title = "Black Jack";
        m_nMinPlayers = 1;
    } else if (std::strncmp(code, "LD", 2) == 0) {
        title = "Liar's Dice";
        m_nMinPlayers = 2;
    }
    SetWidgetText(Hollo3D::MakeUID("titl"), title);
    char hint[64];
    // For "LD" this reads "It needs 2-6 players to start the game".
    std::snprintf(hint, sizeof hint, "It needs %d-%d players to start the game", m_nMinPlayers, 6);
    SetWidgetText(Hollo3D::MakeUID("t_pn"), hint);
}

void CUIRoomHost::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kRoomHostPlay) {
        // The connection stays up here, unlike for "exit", because this handset goes on to play in
        // the game it starts.
        Close(static_cast<int>(kRoomHostPlay), true);
    } else if (widget->m_nUID == kRoomHostExit) {
        if (CDiceClient* client = CAppDice::GetClient()) {
            client->Connect(false);
        }
        Close(static_cast<int>(kRoomHostExit), true);
    }
}

void CUIRoomHost::OnClose() {
    CUIRoomPlayer::OnClose();
    CAppDice* app = CAppDice::GetApp();
    if (app != nullptr && m_nResult == static_cast<int32_t>(kRoomHostExit)) {
        app->GoLobby();
    }
    // "play" starts the chosen game on the TV table and this handset's player screen.
    if (app == nullptr || m_nResult != static_cast<int32_t>(kRoomHostPlay)) {
        return;
    }
    if (std::strncmp(app->m_gameCode, "LD", 2) == 0) {
        app->StartLiarsDice();
        app->AskDiceRound();
    } else if (std::strncmp(app->m_gameCode, "BJ", 2) == 0) {
        app->StartBlackJack();
        app->AskJackHand();
    }
}
