/*
 * Lays the message box out anew at each opening and takes the visible state of kUIDYes as the sign
 * of a question, so that button must be shown or hidden before Open is called.
 */
#include "game/CUIMessage.h"

#include "game3d/ui/CWidgetText.h"

namespace {

constexpr uint32_t kUIDYesCaption = Hollo3D::MakeUID("t_iY");
constexpr uint32_t kUIDNoCaption = Hollo3D::MakeUID("t_iN");

}  // namespace

CUIMessage::CUIMessage() : CUIBase("data_lumo/ui/msgbox_common.ui2") {
    if (const Hollo3D::CWidget* no = GetWidget(kUIDNo)) {
        // Kept because Open moves the button: a box that was centred last time needs the old place
        // back when it asks.
        m_fNoX = no->m_fX;
    }
}

void CUIMessage::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    Hollo3D::CWidget* yes = GetWidget(kUIDYes);
    Hollo3D::CWidget* no = GetWidget(kUIDNo);
    Hollo3D::CWidgetText* caption = GetWidgetText(kUIDNoCaption);
    if (yes != nullptr && no != nullptr && caption != nullptr) {
        const bool asks = (yes->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
        const float x = asks ? m_fNoX : (static_cast<float>(m_nWidth - no->m_nWidth)) / 2.0f;
        // Measured before the button moves, so the caption keeps its distance: a button going from
        // 100 to 240 takes a caption at 130 to 270.
        const float captionOffset = caption->m_fX - no->m_fX;
        no->SetPos(x, no->m_fY);
        caption->SetPos(x + captionOffset, caption->m_fY);
        caption->SetText(asks ? "Cancel" : "OK");
        ShowWidget(kUIDYesCaption, asks, 0.0f);
    }
    CUIBase::Open(modal, keepBelowUpdating, keepBelowVisible);
}
