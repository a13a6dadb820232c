#pragma once
// The screen part that lets a player peek at their own five dice: a vertical slider lifts the cup
// through ten frames, fully lifted at the slider's top, and the cup drops again as soon as the
// finger lets go. The layout comes from the screen built on it.

#include "game/CUIBase.h"

#include <array>
#include <cstdint>

namespace Hollo3D {
class CWidgetSlider;
}

class CUIDicePeek : public CUIBase {
public:
    static constexpr int kLidFrames = 10;

    explicit CUIDicePeek(const char* layoutFile);

    // Shows the one cup frame that matches the slider.
    void UpdateLid();
    // The own dice, one grid cell each.
    void SetMyDice(const std::array<uint8_t, 5>& faces);

    // "strt" in, the slider out; settled for 0.1 s.
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;
    // A finger leaving the slider drops the cup.
    bool OnTouch(Hollo3D::CTouchTracker& tracker) override;
    // "exit" leaves the game.
    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

    Hollo3D::CWidgetSlider* m_pPeek = nullptr;  // "l_pe", owned by the window

protected:
    // The peek's own commands ("l_pe", "strt", "exit"), the click already played; false for any
    // other widget.
    bool DoPeekCommand(Hollo3D::CWidget* widget);

private:
    // The slider at its last step: the cup down.
    void DropCup();
};
