/*
 * Keeps up to three extra images beside the picture's own and picks one by widget state. Drawing,
 * fading and state easing stay in the picture class, which reaches the choice through the virtual
 * GetBodyImage and GetColor. The extra images are owned here, so copying, updating, moving and
 * deleting must each cover them as well as the standard image.
 */
#include "game3d/ui/CWidgetButton.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/ui/LayoutTags.h"
#include "game3d/ui/WidgetStateKeys.h"

namespace Hollo3D {

namespace {

constexpr float kButtonReleaseSeconds = 0.2f;
constexpr ENUM_INTERPOLATION kButtonReleaseCurve = 6;  // overshoots: a springy return

CBodyImage* CloneButtonImage(const CBodyImage* image) {
    return image != nullptr ? image->Clone() : nullptr;
}

}  // namespace

CWidgetButton::CWidgetButton(CWinUI* owner) : CWidgetPicture(owner) {
    m_nType = kTagButton;
    m_nFlags |= WIDGET_TOUCHABLE;
}

CWidgetButton::~CWidgetButton() {
    // The standard image is left to the picture's destructor. Deleting a null pointer does
    // nothing, so unset images need no test.
    delete m_pImageOver;
    delete m_pImagePressed;
    delete m_pImageDisabled;
}

CWidget* CWidgetButton::Clone(uint32_t uid) {
    auto* clone = new CWidgetButton(m_pOwner);
    clone->CopyButtonFrom(*this, uid);
    return clone;
}

// Expects a freshly built widget whose state images are still null, because the assignments free
// nothing.
void CWidgetButton::CopyButtonFrom(const CWidgetButton& other, uint32_t uid) {
    CopyPictureFrom(other, uid);
    m_pImageOver = CloneButtonImage(other.m_pImageOver);
    m_pImagePressed = CloneButtonImage(other.m_pImagePressed);
    m_pImageDisabled = CloneButtonImage(other.m_pImageDisabled);
}

void CWidgetButton::Update(double dt) {
    CWidgetPicture::Update(dt);
    // Images of other states are advanced too, so a transition goes on while its image is not the
    // one shown.
    for (CBodyImage* image : {m_pImageOver, m_pImagePressed, m_pImageDisabled}) {
        if (image != nullptr) {
            image->Update(dt);
        }
    }
}

bool CWidgetButton::OnTouchUp() {
    // The state changes first, so that the key and image fetched below belong to the state after
    // the release. The release key must be in place before TransitTo, as the spring starts from
    // it.
    const bool changed = SetState(STATE_NORMAL);
    const CAnimKey2D* key = GetColor();
    CBodyImage* image = GetBodyImage();
    if (key != nullptr && image != nullptr) {
        image->m_key = g_keyRelease;
        image->TransitTo(*key, kButtonReleaseSeconds, kButtonReleaseCurve);
    }
    return changed;
}

const CAnimKey2D* CWidgetButton::GetColor() {
    switch (GetState()) {
        case STATE_NORMAL:
            return &g_keyNormal;
        case STATE_OVER:
            return &g_keyOver;
        case STATE_PRESSED:
            return &g_keyDown;
        case STATE_DISABLED:
            return &g_keyDisabled;
        default:
            return nullptr;
    }
}

void CWidgetButton::SetPos(float x, float y) {
    // The state images move before the base call, since MoveImage measures from the widget's old
    // position.
    MoveImage(m_pImageOver, x, y);
    MoveImage(m_pImagePressed, x, y);
    MoveImage(m_pImageDisabled, x, y);
    CWidgetPicture::SetPos(x, y);
}

CBodyImage* CWidgetButton::GetBodyImage() {
    CBodyImage* image = nullptr;
    switch (GetState()) {
        case STATE_OVER:
            image = m_pImageOver;
            break;
        case STATE_PRESSED:
            image = m_pImagePressed;
            break;
        case STATE_DISABLED:
            image = m_pImageDisabled;
            break;
        default:
            break;
    }
    // A pressed button without a pressed image shows the standard one, which SetState then eases
    // to the pressed key.
    return image != nullptr ? image : m_pImage;
}

bool CWidgetButton::ReadTag(CIObasic& io, const char* token) {
    if (CWidgetPicture::ReadTag(io, token)) {
        return true;
    }
    CBodyImage** slot = nullptr;
    if (IsLayoutTag(token, "*IMG_MOUSEOVER")) {
        slot = &m_pImageOver;
    } else if (IsLayoutTag(token, "*IMG_MOUSEDOWN")) {
        slot = &m_pImagePressed;
    } else if (IsLayoutTag(token, "*IMG_DISABLE")) {
        slot = &m_pImageDisabled;
    } else {
        return false;
    }
    // The old image is deleted only once a new one has been read. A failed read keeps it, and the
    // tag still counts as handled.
    if (CBodyImage* image = ReadImageBody(*this, io)) {
        delete *slot;
        *slot = image;
    }
    return true;
}

}  // namespace Hollo3D
