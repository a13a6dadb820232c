#pragma once
// The Black Jack message box: one text ("A_tt"), and either a question (the buttons "b_iY" and
// "b_iN" on "inBG") or a wait ("w_BG"). It slides in from the right and out again, also when it
// is closed from code; it leaves the stack once the slide has ended.

#include "game/CUIBase.h"

class CUIJackMessage : public CUIBase {
public:
    static constexpr float kSlideDistance = 840.0f;
    static constexpr float kSlideSeconds = 0.6f;

    CUIJackMessage();

    void OnSize() override { FitBox(); }
    void DoCommand(Hollo3D::CWidget* widget) override { DoBoxCommand(widget); }
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;
    // Always slides out, whatever `animate` says.
    bool Close(int result, bool animate) override;
};
