#pragma once
// Stand-in for the busy indicator until the HUD window exists: one instance
// (CAppEngine::m_pWinBusy), made by the first ShowHUD, that remembers its title, origin and
// countdown. Showing restarts the application's start time, as the real window does.

#include "game3d/ui/CWinUI.h"

#include <string>

namespace Hollo3D {

class CWinHUD : public CWinUI {
public:
    static constexpr float kShownSeconds = 86400.0f;

    // Makes the instance when there is none and opens it with the title at (x, y).
    static void ShowHUD(const char* title, float x, float y);
    // Nothing without an instance; a non-null title replaces the one shown.
    static void HideHUD(const char* title, float seconds);

    std::string m_strTitle;
    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fCountdown = 0.0f;
    bool m_bShown = false;
};

}  // namespace Hollo3D
