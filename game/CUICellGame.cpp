/*
 * Loads the game cell's layout through the CUIBase constructor.
 */
#include "game/CUICellGame.h"

CUICellGame::CUICellGame() : CUIBase("data_lumo/ui/DuvoReveLobby/GameListCellView_1.json") {}
