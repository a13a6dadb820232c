#pragma once
// The application with its Black Jack player screen open on an empty window stack, and readers
// for what the screen shows and plays.

#include "game/CAppDice.h"
#include "game/CUIJackClient.h"
#include "game/tests/GameAppRig.h"

#include <gtest/gtest.h>

#include <string>

namespace gametest {

struct JackScreenRig : GameAppRig {
    explicit JackScreenRig(int width = 320, int height = 180) : GameAppRig(width, height) {
        run(1.2);
        closeLobby();
        app->StartBlackJackClient();
        screen = app->m_pUIJackClient;
        tick();
    }
    bool visible(const char* uid) {
        const Hollo3D::CWidget* widget = screen->GetWidget(Hollo3D::MakeUID(uid));
        return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
    }
    bool enabled(const char* uid) {
        const Hollo3D::CWidget* widget = screen->GetWidget(Hollo3D::MakeUID(uid));
        return widget != nullptr && widget->GetState() != Hollo3D::CWidget::STATE_DISABLED;
    }
    // The text last drawn into the screen's widget, after a frame.
    std::string text(const char* uid) {
        tick();
        return TextOf(*this, *screen, uid);
    }

    CUIJackClient* screen = nullptr;  // owned by the application
};

}  // namespace gametest
