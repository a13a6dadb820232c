#pragma once
// The Liar's Dice bid screen: on the peek screen, six face selectors and a quantity slider make
// the bid; "bid_" sends it and "chal" challenges the standing one. A bid goes out only on the
// player's turn and only above the standing bid (a higher quantity, or the same with a higher
// face); the status text says whose turn it is and why a bid is refused. No challenge before the
// round's first bid.

#include "game/CUIDicePeek.h"

class CUIDiceBid : public CUIDicePeek {
public:
    static constexpr int kFaces = 6;
    static constexpr int kQuantitySteps = 30;

    CUIDiceBid();

    // The quantity slider re-read against the dice in play (five a player).
    void ResetQuantity();
    // Whether the chosen bid may go: "bid_" enabled and the status written.
    void Validate();
    // A turn message arrived, the count-th of the round.
    void OnTurn(uint32_t count);
    // The face and quantity of the player's own last bid selected.
    void ResetControls();

    // The chosen face (0-5) and quantity.
    int ChosenFace();
    int ChosenQuantity() const;

    void DoCommand(Hollo3D::CWidget* widget) override;

    Hollo3D::CWidgetSlider* m_pQuantity = nullptr;  // "l_qu", owned by the window

private:
    // The client's turn player is its own.
    static bool IsMyTurn();
};
