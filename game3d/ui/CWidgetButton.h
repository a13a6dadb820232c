#pragma once
// A picture that reacts to touches: it may show its own image when over, pressed or disabled, and
// otherwise eases its standard image between the state display keys. A release snaps the image to
// the release key and springs it back to the normal one. The window sends a completed tap to its
// DoCommand after OnTouchUp.

#include "game3d/ui/CWidgetPicture.h"

namespace Hollo3D {

class CWidgetButton : public CWidgetPicture {
public:
    static constexpr uint32_t kTagButton = MakeUID("btn");

    explicit CWidgetButton(CWinUI* owner);
    ~CWidgetButton() override;

    CWidget* Clone(uint32_t uid) override;
    void Update(double dt) override;
    bool OnTouchUp() override;
    // The display key of states 1 to 4; none for any other state.
    const CAnimKey2D* GetColor() override;
    void SetPos(float x, float y) override;
    // The image of the state when it has one, else the standard image.
    CBodyImage* GetBodyImage() override;
    // The over, pressed and disabled images.
    bool ReadTag(CIObasic& io, const char* token) override;

    CBodyImage* m_pImageOver = nullptr;      // owned, state 2
    CBodyImage* m_pImagePressed = nullptr;   // owned, state 3
    CBodyImage* m_pImageDisabled = nullptr;  // owned, state 4

    // The picture copy and clones of the state images (a slider copies its knob with it).
    void CopyButtonFrom(const CWidgetButton& other, uint32_t uid);
};

}  // namespace Hollo3D
