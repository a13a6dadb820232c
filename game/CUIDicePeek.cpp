/*
 * Links a slider to a stack of cup pictures, of which UpdateLid shows one at a time. The
 * constructor and a released slider go through DropCup, while a slider command calls UpdateLid
 * directly. DoPeekCommand is kept apart from DoCommand so that a derived screen can handle the
 * peek's widgets without playing the click twice.
 */
#include "game/CUIDicePeek.h"

#include "game/CUIDiceHost.h"
#include "game3d/core/CTouchTracker.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetSlider.h"

namespace {

constexpr uint32_t kDicePeekSlider = Hollo3D::MakeUID("l_pe");
constexpr uint32_t kDicePeekStart = Hollo3D::MakeUID("strt");
constexpr uint32_t kDicePeekFirstLid = Hollo3D::MakeUID("A_up");
constexpr uint32_t kDicePeekFirstDie = Hollo3D::MakeUID("a_my");

}  // namespace

CUIDicePeek::CUIDicePeek(const char* layoutFile) : CUIBase(layoutFile) {
    m_pPeek = GetWidgetSlider(kDicePeekSlider);
    DropCup();
}

void CUIDicePeek::DropCup() {
    if (m_pPeek != nullptr) {
        // Only the vertical index changes; the horizontal one is passed back as it was.
        m_pPeek->SetIndex(m_pPeek->m_nIndexX, m_pPeek->m_nStepsY - 1);
    }
    UpdateLid();
}

void CUIDicePeek::UpdateLid() {
    int k = 0;
    if (m_pPeek != nullptr && m_pPeek->m_nStepsY > 0) {
        // Multiplying before dividing spreads any number of steps over the ten frames. With 30
        // steps, index 29 gives k = 9 and shows frame 0, the cup down; index 0 gives k = 0 and
        // shows frame 9, fully lifted.
        k = m_pPeek->m_nIndexY * kLidFrames / m_pPeek->m_nStepsY;
    }
    const int shown = kLidFrames - 1 - k;
    for (int frame = 0; frame < kLidFrames; ++frame) {
        ShowWidget(kDicePeekFirstLid + static_cast<uint32_t>(frame), frame == shown, 0.0f);
    }
}

void CUIDicePeek::SetMyDice(const std::array<uint8_t, 5>& faces) {
    for (size_t die = 0; die < faces.size(); ++die) {
        if (auto* picture = GetWidgetPicture(kDicePeekFirstDie + static_cast<uint32_t>(die))) {
            picture->SetSpriteFrame(CUIDiceHost::DieCell(faces[die]));
        }
    }
}

void CUIDicePeek::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    CUIBase::Open(modal, keepBelowUpdating, keepBelowVisible);
    ShowWidget(kDicePeekStart, true, 0.1f);
    ShowWidget(kDicePeekSlider, false, 0.1f);
    // Runs the two 0.1 s fades started above to their end.
    Update(0.1);
}

bool CUIDicePeek::OnTouch(Hollo3D::CTouchTracker& tracker) {
    // The base handles the touch first, so the drop below has the last word on the slider's index.
    const bool handled = CUIBase::OnTouch(tracker);
    if (tracker.m_nState == Hollo3D::CTouchTracker::TOUCH_ENDED && m_pPeek != nullptr && tracker.m_pWidget == m_pPeek) {
        DropCup();
    }
    return handled;
}

void CUIDicePeek::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (!DoPeekCommand(widget)) {
        DoAudioCommand(widget);
    }
}

bool CUIDicePeek::DoPeekCommand(Hollo3D::CWidget* widget) {
    if (widget->m_nUID == kDicePeekSlider) {
        UpdateLid();
    } else if (widget->m_nUID == kDicePeekStart) {
        ShowWidget(kDicePeekStart, false, 0.2f);
        ShowWidget(kDicePeekSlider, true, 1.0f);
    } else if (widget->m_nUID == kUIDExit) {
        CloseToLeave();
    } else {
        return false;
    }
    return true;
}

void CUIDicePeek::OnClose() {
    CUIBase::OnClose();
    LeaveOnExit();
}
