#include "game3d/ui/CWinHUD.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"

namespace Hollo3D {

void CWinHUD::ShowHUD(const char* title, float x, float y) {
    if (CAppEngine::m_pWinBusy == nullptr) {
        CAppEngine::m_pWinBusy = new CWinHUD();
    }
    CWinHUD* hud = CAppEngine::m_pWinBusy;
    hud->m_strTitle = title != nullptr ? title : "";
    hud->m_fOriginX = x;
    hud->m_fOriginY = y;
    hud->m_fCountdown = kShownSeconds;
    hud->m_bShown = true;
    if (auto* app = dynamic_cast<CAppEngine*>(CAppEngine::m_pApp);
        app != nullptr && CAppEngine::m_pResource != nullptr) {
        app->m_fTimeStart = CAppEngine::m_pResource->GetTime();
    }
}

void CWinHUD::HideHUD(const char* title, float seconds) {
    CWinHUD* hud = CAppEngine::m_pWinBusy;
    if (hud == nullptr) {
        return;
    }
    if (title != nullptr) {
        hud->m_strTitle = title;
    }
    hud->m_fCountdown = seconds;
}

}  // namespace Hollo3D
