#pragma once
// The final standings on the TV table: one row per player, richest first, with rank, name,
// money and the gain over the start money. The layout holds row 1; rows 2 to 6 are copies 80
// units lower, their UIDs' first character raised by one a row. The table owns and draws it.

#include "game/CUIBase.h"

class CUIJackResult : public CUIBase {
public:
    static constexpr int kRows = 6;
    static constexpr float kRowStep = 80.0f;

    CUIJackResult();

    // Ranks the table's seats and fills one row per player; the other rows hidden.
    void Fill();
};
