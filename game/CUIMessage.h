#pragma once
// The common message box: a title ("A_tt"), a text ("B_tt") and the buttons "b_iY" and "b_iN",
// whose UID is the box's close result. It keeps 1280 x 720 proportions, centred on the screen.

#include "game/CUIBase.h"

class CUIMessage : public CUIBase {
public:
    CUIMessage();

    void OnSize() override { FitBox(); }
    void DoCommand(Hollo3D::CWidget* widget) override { DoBoxCommand(widget); }
};
