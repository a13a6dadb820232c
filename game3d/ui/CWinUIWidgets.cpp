// A window's children by their UIDs: lookups, commands, radio groups, order and the hit test.
// The first child from the front with a UID is the one every operation reaches.

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/io/CIObasic.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinUI.h"

#include <algorithm>

namespace Hollo3D {

CWidget* CWinUI::GetWidget(uint32_t uid) {
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [uid](const CWidget* child) { return child->m_nUID == uid; });
    return it != m_children.end() ? *it : nullptr;
}

// The tag has to match exactly: a widget with any other tag gives null, even if its class derives
// from the wanted one. The typed getters below rest their static_casts on this check. Only the
// first child with the UID is looked at, so a match of the right kind behind it is not tried.
CWidget* CWinUI::GetWidgetOfType(uint32_t uid, uint32_t typeTag) {
    CWidget* widget = GetWidget(uid);
    return widget != nullptr && widget->m_nType == typeTag ? widget : nullptr;
}

CWidgetPicture* CWinUI::GetWidgetPicture(uint32_t uid) {
    return static_cast<CWidgetPicture*>(GetWidgetOfType(uid, CWidgetPicture::kTagPicture));
}

CWidgetAscii* CWinUI::GetWidgetAscii(uint32_t uid) {
    return static_cast<CWidgetAscii*>(GetWidgetOfType(uid, CWidgetAscii::kTagAscii));
}

CWidgetProgress* CWinUI::GetWidgetProgress(uint32_t uid) {
    return static_cast<CWidgetProgress*>(GetWidgetOfType(uid, CWidgetProgress::kTagProgress));
}

CWidgetSlider* CWinUI::GetWidgetSlider(uint32_t uid) {
    return static_cast<CWidgetSlider*>(GetWidgetOfType(uid, CWidgetSlider::kTagSlider));
}

CWidgetText* CWinUI::GetWidgetText(uint32_t uid) {
    return static_cast<CWidgetText*>(GetWidgetOfType(uid, CWidgetText::kTagText));
}

CBodyImage* CWinUI::GetWidgetBodyImage(uint32_t uid) {
    CWidget* widget = GetWidget(uid);
    return widget != nullptr ? widget->GetBodyImage() : nullptr;
}

void CWinUI::ShowWidget(uint32_t uid, bool visible, float fadeSeconds) {
    if (CWidget* widget = GetWidget(uid)) {
        widget->Show(visible, fadeSeconds);
    }
}

// Enabling asks for STATE_NORMAL whatever state the widget was in, so calling it on a pressed
// widget also asks it to leave that state.
void CWinUI::EnableWidget(uint32_t uid, bool enable) {
    if (CWidget* widget = GetWidget(uid)) {
        widget->SetState(enable ? STATE_NORMAL : STATE_DISABLED);
    }
}

// Touches this one widget only; keeping a single choice within a group is the work of
// CheckRadioGroup.
void CWinUI::CheckWidget(uint32_t uid, bool checked) {
    if (CWidget* widget = GetWidget(uid)) {
        widget->SetCheck(checked);
    }
}

void CWinUI::SetWidgetShape(uint32_t uid, uint32_t style) {
    if (CWidget* widget = GetWidget(uid)) {
        widget->SetShape(style, 1.0f, 1.0f, 1.0f);
    }
}

// Text widgets take the string through SetText, digits widgets have their field written directly,
// and a widget of another kind is left alone without a report.
void CWinUI::SetWidgetText(uint32_t uid, const char* text) {
    if (CWidgetText* label = GetWidgetText(uid)) {
        label->SetText(text);
    } else if (CWidgetAscii* digits = GetWidgetAscii(uid)) {
        digits->m_strComment = text != nullptr ? text : "";
    }
}

void CWinUI::SetWidgetProgress(uint32_t uid, float value, float seconds) {
    if (CWidgetProgress* progress = GetWidgetProgress(uid)) {
        progress->AnimateTo(value, seconds);
    }
}

// Gives null, with nothing created, when the UID is already taken or the tag is not one of the
// four cases; text widgets have AddWidgetText instead. The pointer returned is the same one the
// child list holds.
CWidget* CWinUI::AddWidget(uint32_t typeTag, uint32_t uid, int width, int height, CTexture* texture) {
    // Lookups stop at the first match, so a second widget with this UID put in front would make
    // the older one unreachable by UID.
    if (GetWidget(uid) != nullptr) {
        return nullptr;
    }
    CWidgetPicture* widget = nullptr;
    switch (typeTag) {
        case CWidgetPicture::kTagPicture:
            widget = new CWidgetPicture(this);
            break;
        case CWidgetCheckbox::kTagCheckbox:
            widget = new CWidgetCheckbox(this);
            break;
        case CWidgetProgress::kTagProgress:
            widget = new CWidgetProgress(this);
            break;
        case CWidgetButton::kTagButton:
            widget = new CWidgetButton(this);
            break;
        default:
            return nullptr;
    }
    widget->m_nUID = uid;
    widget->m_nWidth = width;
    widget->m_nHeight = height;
    if (texture != nullptr) {
        // SetTexture has to come first and leave m_pImage set, since the pivot is written through
        // it. The pivot is the centre of the texture, not of the widget: a 64 x 32 texture gives
        // (32, 16) whatever width and height were passed.
        widget->SetTexture(texture);
        widget->m_pImage->m_fPivotX = static_cast<float>(texture->m_nWidth) / 2.0f;
        widget->m_pImage->m_fPivotY = static_cast<float>(texture->m_nHeight) / 2.0f;
    }
    // The front of the list is what WidgetAt tries first, so the newest widget takes touches ahead
    // of older ones it overlaps.
    m_children.insert(m_children.begin(), widget);
    return widget;
}

// A null file name, or a texture that comes back null, still gives a button, only without a
// picture.
CWidget* CWinUI::AddWidgetButton(uint32_t uid, int width, int height, const char* imageFile) {
    CTexture* texture = imageFile != nullptr ? LoadTextureCached(imageFile, true, false) : nullptr;
    return AddWidget(CWidgetButton::kTagButton, uid, width, height, texture);
}

CWidgetText* CWinUI::AddWidgetText(uint32_t uid, int width, int height, const char* text) {
    if (GetWidget(uid) != nullptr) {
        return nullptr;
    }
    auto* widget = new CWidgetText(this);
    widget->m_nUID = uid;
    widget->m_nWidth = width;
    widget->m_nHeight = height;
    // The size is stored before this call because the call takes no size of its own.
    widget->CreateTextTexture();
    if (text != nullptr) {
        widget->SetText(text);
    }
    constexpr uint32_t kFirstDebugLine = 1000;
    constexpr uint32_t kDebugLines = 30;
    // The subtraction is unsigned, so one comparison covers both ends: UID 999 wraps to a huge
    // number and fails, and 1030 gives 30 and fails too. UIDs 1000 to 1029 are stacked 20 units
    // apart, so 1003 lands at y = 60.
    if (uid - kFirstDebugLine < kDebugLines) {
        widget->SetPos(0.0f, static_cast<float>((uid - kFirstDebugLine) * 20));
    }
    m_children.insert(m_children.begin(), widget);
    return widget;
}

// The group is count consecutive UIDs from base, and selected is an offset into it: base 50, count
// 3, selected 1 checks 51 and unchecks 50 and 52. Gaps are skipped, and an offset outside the
// group, such as -1, unchecks them all.
void CWinUI::CheckRadioGroup(uint32_t base, int count, int selected) {
    for (int i = 0; i < count; ++i) {
        if (CWidget* widget = GetWidget(base + static_cast<uint32_t>(i))) {
            widget->SetCheck(i == selected);
        }
    }
}

// Returns the offset from base, not the UID; the lowest one wins if several are checked, and -1
// means none.
int CWinUI::GetCheckedInGroup(uint32_t base, int count) {
    for (int i = 0; i < count; ++i) {
        const CWidget* widget = GetWidget(base + static_cast<uint32_t>(i));
        if (widget != nullptr && (widget->m_nFlags & WIDGET_CHECKED) != 0) {
            return i;
        }
    }
    return -1;
}

bool CWinUI::SetWidgetOrder(uint32_t uid, bool toFront) {
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [uid](const CWidget* child) { return child->m_nUID == uid; });
    if (it == m_children.end()) {
        return false;
    }
    // Copied out before the erase, which invalidates the iterator.
    CWidget* widget = *it;
    m_children.erase(it);
    if (toFront) {
        m_children.insert(m_children.begin(), widget);
    } else {
        m_children.push_back(widget);
    }
    return true;
}

// Takes a point in the coordinates of the children. The result is a child, the window itself for a
// bare spot or a disabled child, or null when nothing here takes the touch.
CWidget* CWinUI::WidgetAt(float x, float y) {
    constexpr uint32_t reachable = WIDGET_VISIBLE | WIDGET_TOUCHABLE;
    if ((m_nFlags & reachable) != reachable) {
        return nullptr;
    }
    const bool clips = (m_nFlags & WIN_CLIP_SCROLL) != 0;
    // The window in its parent's terms; a clipping window at its design origin.
    const float shiftX = clips ? m_fX - m_fDesignX : 0.0f;
    const float shiftY = clips ? m_fY - m_fDesignY : 0.0f;
    // For a clipping window with m_fX 10 and m_fDesignX 50, x = 45 is passed as 45 - 40 + 10 = 15.
    // That is 5 past m_fX, just as the point's place in the parent, 55, is 5 past the design
    // origin.
    const bool hit = HitTest(static_cast<int>(x + shiftX + m_fX), static_cast<int>(y + shiftY + m_fY), 0);
    // Children of a window that does not clip can be hit outside its rectangle; a clipping window
    // hides whatever lies beyond its edge from touches too.
    if (hit || !clips) {
        for (CWidget* child : m_children) {
            if ((child->m_nFlags & reachable) == reachable &&
                child->HitTest(static_cast<int>(x), static_cast<int>(y), 0)) {
                // A disabled child swallows the touch without reacting.
                return child->GetState() == STATE_DISABLED ? this : child;
            }
        }
    }
    return hit ? this : nullptr;
}

}  // namespace Hollo3D
