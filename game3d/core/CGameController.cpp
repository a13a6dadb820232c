/*
 * Passes the busy indicator's opening and closing on to the HUD window's static functions.
 */
#include "game3d/core/CGameController.h"

#include "game3d/ui/CWinHUD.h"

void CGameController::ShowBusy(const char* title) {
    Hollo3D::CWinHUD::ShowHUD(title, 0.0f, 0.0f);
}

void CGameController::HideBusy(const char* title, float delaySeconds) {
    Hollo3D::CWinHUD::HideHUD(title, delaySeconds);
}
