/*
 * Wraps the window's opening and closing in a horizontal slide.
 */
#include "game/CUIJackMessage.h"

#include "game3d/core/CTransitPosition.h"

CUIJackMessage::CUIJackMessage() : CUIBase("data_lumo/ui_bj/bj_box.ui2") {}

void CUIJackMessage::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    delete m_pTransit;
    m_pTransit = nullptr;
    CWinUI::Open(modal, keepBelowUpdating, keepBelowVisible);
    const float x = m_fX;
    const float y = m_fY;
    // The position after CWinUI::Open is the resting place: the box jumps 840 to its right, then
    // moves back to it in 0.6 s.
    SetPosition(x + kSlideDistance, y, 0.0f);
    MoveTo(static_cast<int>(x), static_cast<int>(y), 9, kSlideSeconds, 1.0f, 0.0f);
}

bool CUIJackMessage::Close(int result, bool /*animate*/) {
    MoveTo(static_cast<int>(m_fX + kSlideDistance), static_cast<int>(m_fY), 1, kSlideSeconds, 1.0f, 0.0f);
    return CWinUI::Close(result, true);
}
