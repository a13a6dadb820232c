/*
 * Loads the seat's layout and writes the player's name into it.
 */
#include "game/CUIJackHostPlayer.h"

CUIJackHostPlayer::CUIJackHostPlayer() : CUIJackPoker("data_lumo/ui_bj/bj_host_player.ui2") {}

void CUIJackHostPlayer::SetName(const char* name) {
    SetWidgetText(Hollo3D::MakeUID("0usr"), name);
}
