#pragma once
// The lobby's game cell: a layout whose widgets the lobby copies once per cell; never opened.

#include "game/CUIBase.h"

class CUICellGame : public CUIBase {
public:
    CUICellGame();
};
