#pragma once
// The busy indicator: a modal window of no size whose origin sits at the centre of the display,
// with a spinner of twelve fading dots on a dark disc and a title under it. One instance per
// process (CAppEngine::m_pWinBusy), made by the first ShowHUD. Touches stop at it while the
// windows below keep updating and drawing. Hiding counts down, then fades it out; showing again
// cancels the countdown.

#include "game3d/ui/CWinUI.h"

namespace Hollo3D {

class CShape;
class CWidgetText;

class CWinHUD : public CWinUI {
public:
    static constexpr uint32_t kTitleUID = 1000;
    static constexpr double kShownSeconds = 86400.0;  // a day: until hidden
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int kDots = 12;

    CWinHUD();
    ~CWinHUD() override;

    // Makes the instance when there is none, draws the title, puts the design origin at (x, y)
    // and fades the window in on top of the stack; restarts the application's start time.
    static void ShowHUD(const char* title, float x, float y);
    // Nothing without an instance; a title replaces the one shown; closes after the seconds.
    static void HideHUD(const char* title, float seconds);

    // Closes itself once the countdown is below zero.
    void Update(double dt) override;
    // The title, then the disc and the dots.
    void Draw() override;
    // The design size for a shorter side of at least 640, the origin at its centre.
    void OnSize() override;
    // Whatever is asked: fades out, then leaves the stack with result 1.
    bool Close(int result, bool animate) override;

    CWidgetText* m_pTitle = nullptr;  // a child
    CShape* m_pDot = nullptr;         // owned, a circle of radius 6
    double m_dTime = 0.0;             // spinner time since the last show
    double m_dCountdown = 0.0;
};

}  // namespace Hollo3D
