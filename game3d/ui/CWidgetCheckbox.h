#pragma once
// A button that toggles its checked bit on every completed tap and shows a check mark: its check
// image fades in and out, or without one the picture is drawn a second time in the check tint.
// Checking in code sends no command.

#include "game3d/ui/CWidgetButton.h"

namespace Hollo3D {

class CWidgetCheckbox : public CWidgetButton {
public:
    static constexpr uint32_t kTagCheckbox = MakeUID("chk");

    explicit CWidgetCheckbox(CWinUI* owner);
    ~CWidgetCheckbox() override;

    CWidget* Clone(uint32_t uid) override;
    void Update(double dt) override;
    // The button, then the mark: while checked, and while it fades out after unchecking.
    void Draw() override;
    // The button's release, then the checked bit flips.
    bool OnTouchUp() override;
    bool SetState(int state) override;
    void SetCheck(bool checked) override;
    void Show(bool visible, float fadeSeconds) override;
    void SetPos(float x, float y) override;
    // *IMG_CHECK: the mark, invisible until checked.
    bool ReadTag(CIObasic& io, const char* token) override;

    CBodyImage* m_pImageCheck = nullptr;  // owned, the mark
};

}  // namespace Hollo3D
