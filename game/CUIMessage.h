#pragma once
// The common message box: a title ("A_tt"), a text ("B_tt") and the buttons "b_iY" and "b_iN",
// whose UID is the box's close result. It keeps 1280 x 720 proportions, centred on the screen.
// Each button wears a caption of its own; a box without "b_iY" tells rather than asks, so its one
// button reads "OK" and stands in the middle.

#include "game/CUIBase.h"

class CUIMessage : public CUIBase {
public:
    CUIMessage();

    void OnSize() override { FitBox(); }
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;
    void DoCommand(Hollo3D::CWidget* widget) override { DoBoxCommand(widget); }

private:
    float m_fNoX = 0.0f;  // where the layout puts "b_iN" beside "b_iY"
};
