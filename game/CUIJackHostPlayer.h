#pragma once
// One player's seat on the Black Jack TV table: a hand view with the player's name and a mark
// while it is that player's turn. Seat i shows player i of the host's list; the table draws it.

#include "game/CUIJackPoker.h"

class CUIJackHostPlayer : public CUIJackPoker {
public:
    CUIJackHostPlayer();

    // The name over the seat ("0usr").
    void SetName(const char* name);
};
