#pragma once
// The Liar's Dice result screen over the bid screen: won, lost, or somebody else's challenge. On
// the hosting handset it also offers the next round ("agai") and quitting ("exit").

#include "game/CUIBase.h"

class CUIDiceResult : public CUIBase {
public:
    enum Outcome : int { kLost = 0, kWon = 1, kSafe = 2 };

    CUIDiceResult();

    // The outcome's picture, its animation restarted, and its sound.
    void ShowResult(int outcome);

    // Settled for 0.1 s.
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;
    void DoCommand(Hollo3D::CWidget* widget) override;
    // "agai": the host is asked for the next round and the shake screen opens.
    void OnClose() override;

private:
    // The pictures and buttons of the outcome, without its sound.
    void ShowOutcome(int outcome);
};
