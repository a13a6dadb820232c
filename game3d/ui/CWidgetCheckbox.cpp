/*
 * Adds a checked mark on top of the button, drawn in one of three ways: its own check image, a
 * tinted second pass of the standard image, or a thicker placeholder outline. The mark's
 * visibility lives in the colour of its key, which SetCheck, SetState and Show ease separately
 * from the button's image. A tap runs the button's release first and flips the checked bit last,
 * so the mark's fade follows the new value.
 */
#include "game3d/ui/CWidgetCheckbox.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTransitKey2D.h"
#include "game3d/ui/LayoutTags.h"
#include "game3d/ui/WidgetStateKeys.h"

namespace Hollo3D {

namespace {

constexpr ENUM_INTERPOLATION kCheckboxMarkCurve = 4;  // slow start and end
constexpr ENUM_INTERPOLATION kCheckboxFadeCurve = 0;  // linear
constexpr float kCheckboxOutlineFactor = 3.0f;

// Only the four colour channels change. The rest of the key is kept, so a fade does not move or
// resize the mark.
CAnimKey2D CheckboxKeyInColour(const CAnimKey2D& key, float value) {
    CAnimKey2D coloured = key;
    coloured.r = coloured.g = coloured.b = coloured.a = value;
    return coloured;
}

}  // namespace

CWidgetCheckbox::CWidgetCheckbox(CWinUI* owner) : CWidgetButton(owner) {
    m_nType = kTagCheckbox;
}

CWidgetCheckbox::~CWidgetCheckbox() {
    delete m_pImageCheck;
}

CWidget* CWidgetCheckbox::Clone(uint32_t uid) {
    auto* clone = new CWidgetCheckbox(m_pOwner);
    clone->CopyButtonFrom(*this, uid);
    // The new widget's mark is null until here, so nothing has to be freed first.
    clone->m_pImageCheck = m_pImageCheck != nullptr ? m_pImageCheck->Clone() : nullptr;
    return clone;
}

void CWidgetCheckbox::Update(double dt) {
    CWidgetButton::Update(dt);
    if (m_pImageCheck != nullptr) {
        m_pImageCheck->Update(dt);
    }
}

void CWidgetCheckbox::Draw() {
    CWidgetButton::Draw();
    const bool checked = (m_nFlags & WIDGET_CHECKED) != 0;
    if (m_pImageCheck != nullptr) {
        const CTransitKey2D* fade = m_pImageCheck->m_pTransit;
        // After unchecking, the flag is already clear while the image still fades, so a running
        // transition also keeps the mark drawn.
        if (checked || (fade != nullptr && fade->IsRunning())) {
            m_pImageCheck->Render(nullptr);
        }
        return;
    }
    if (!checked) {
        return;
    }
    if (m_pImage != nullptr) {
        const CAnimKey2D saved = m_pImage->m_key;
        // A disabled box dims the tint by the disabled key's alpha: an alpha of 0.5 would halve
        // all four channels. The key is restored after the pass so that the next button draw is
        // not tinted.
        const float scale = GetState() == STATE_DISABLED ? g_keyDisabled.a : 1.0f;
        m_pImage->m_key.r = g_colorCheck[0] * scale;
        m_pImage->m_key.g = g_colorCheck[1] * scale;
        m_pImage->m_key.b = g_colorCheck[2] * scale;
        m_pImage->m_key.a = g_colorCheck[3] * scale;
        m_pImage->Render(m_pShape);
        m_pImage->m_key = saved;
    } else if (GetBodyImage() == nullptr) {
        const float width = m_fLineWidth;
        m_fLineWidth = width * kCheckboxOutlineFactor;
        CWidget::Draw();
        m_fLineWidth = width;
    }
}

bool CWidgetCheckbox::OnTouchUp() {
    // The release calls the virtual SetState, which may start easing a checked mark to the normal
    // key. SetCheck comes after it, so its fade is the last one started.
    const bool changed = CWidgetButton::OnTouchUp();
    SetCheck((m_nFlags & WIDGET_CHECKED) == 0);
    return changed;
}

bool CWidgetCheckbox::SetState(int state) {
    if (!CWidgetButton::SetState(state)) {
        return false;
    }
    const uint32_t shown = WIDGET_VISIBLE | WIDGET_CHECKED;
    // An unchecked or hidden mark is left alone, because easing it to a state key would bring it
    // into view. The over and pressed states do not change the mark.
    if ((m_nFlags & shown) == shown && m_pImageCheck != nullptr) {
        if (GetState() == STATE_DISABLED) {
            m_pImageCheck->TransitTo(g_keyDisabled, kStateSeconds, kCheckboxMarkCurve);
        } else if (GetState() == STATE_NORMAL) {
            m_pImageCheck->TransitTo(g_keyNormal, kStateSeconds, kCheckboxMarkCurve);
        }
    }
    return true;
}

void CWidgetCheckbox::SetCheck(bool checked) {
    CWidget::SetCheck(checked);
    if (m_pImageCheck != nullptr) {
        // Checking eases all four channels to 1 and unchecking eases them to 0.
        m_pImageCheck->TransitTo(CheckboxKeyInColour(m_pImageCheck->m_key, checked ? 1.0f : 0.0f), kStateSeconds,
                                 kCheckboxMarkCurve);
    }
}

void CWidgetCheckbox::Show(bool visible, float fadeSeconds) {
    CWidgetButton::Show(visible, fadeSeconds);
    if (m_pImageCheck == nullptr || fadeSeconds <= 0.0f) {
        return;
    }
    const CAnimKey2D* key = GetColor();
    // A checked mark fades in to the key of the current state, so a disabled box gets the disabled
    // key. Hiding the widget, or showing it unchecked, fades the mark to zero.
    if (visible && (m_nFlags & WIDGET_CHECKED) != 0) {
        if (key != nullptr) {
            m_pImageCheck->TransitTo(*key, fadeSeconds, kCheckboxFadeCurve);
        }
    } else {
        m_pImageCheck->TransitTo(CheckboxKeyInColour(m_pImageCheck->m_key, 0.0f), fadeSeconds, kCheckboxFadeCurve);
    }
}

void CWidgetCheckbox::SetPos(float x, float y) {
    MoveImage(m_pImageCheck, x, y);
    CWidgetButton::SetPos(x, y);
}

bool CWidgetCheckbox::ReadTag(CIObasic& io, const char* token) {
    if (CWidgetButton::ReadTag(io, token)) {
        return true;
    }
    if (!IsLayoutTag(token, "*IMG_CHECK")) {
        return false;
    }
    if (CBodyImage* image = ReadImageBody(*this, io)) {
        // Starting from zero lets the first check fade the mark in.
        image->m_key.r = image->m_key.g = image->m_key.b = image->m_key.a = 0.0f;
        delete m_pImageCheck;
        m_pImageCheck = image;
    }
    return true;
}

}  // namespace Hollo3D
