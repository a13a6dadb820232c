#pragma once
// The engine's partial controller: the hooks do nothing, and the busy indicator opens and closes
// through the HUD window. The game completes the rest.

#include "game3d/core/IController.h"

class CGameController : public IController {
public:
    void OnHook1() override {}
    void OnHook2() override {}

    void Prepare() {}
    // Opens the busy indicator with the title at design origin (0, 0).
    void ShowBusy(const char* title);
    // A non-null title replaces the one shown; the indicator closes once the delay has run out.
    void HideBusy(const char* title, float delaySeconds);
};
