/*
 * Fits a screen to the display, clips its drawing, keeps the two audio check boxes in step with
 * the settings and closes screens with a result. Open ticks the boxes from the application's
 * volumes, and DoAudioCommand writes a change to both CMsound and the application. Leaving takes
 * two steps: CloseToLeave closes with the exit UID, and LeaveOnExit later finds it in m_nResult.
 */
#include "game/CUIBase.h"

#include "game/CAppDice.h"
#include "game/CDiceController.h"
#include "game/CMsound.h"
#include "platform/gl/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

CUIBase::CUIBase(const char* layoutFile) : CWinLumoUI(layoutFile) {}

void CUIBase::ResetLayout() {
    m_fX = m_fY = 0.0f;
    m_fDesignX = m_fDesignY = 0.0f;
    m_nDesignWidth = m_nWidth;
    m_nDesignHeight = m_nHeight;
    // Calls the window's OnSize directly, because this class's own would fit the screen again.
    CWinUI::OnSize();
}

void CUIBase::SetScissor() {
    CWinLumoUI::SetScissor();
    // Here the scissor set by the base class stands; otherwise the one computed below replaces it.
    if (!m_bClipToFrame || (m_nFlags & WIN_CLIP_SCROLL) != 0) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLint viewport[4] = {};
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    // The window's rectangle through its matrix, in the frame's pixels (GL's origin bottom left).
    float left = std::numeric_limits<float>::max();
    // The bounds start inside out, so the first corner sets all four.
    float bottom = left;
    float right = -left;
    float top = -left;
    const float width = static_cast<float>(m_nWidth);
    const float height = static_cast<float>(m_nHeight);
    // All four corners are needed, since two opposite ones do not bound a turned window.
    for (const Hollo3D::Vector4& corner :
         {Hollo3D::Vector4(0.0f, 0.0f, 0.0f, 1.0f), Hollo3D::Vector4(width, 0.0f, 0.0f, 1.0f),
          Hollo3D::Vector4(0.0f, height, 0.0f, 1.0f), Hollo3D::Vector4(width, height, 0.0f, 1.0f)}) {
        // There is no division by w, so the matrix must leave w at 1.
        const Hollo3D::Vector4 ndc = m_matrix * corner;
        // Maps -1..1 to pixels: with a viewport from 0, 1280 wide, an ndc.x of -0.5 gives 1280 *
        // 0.5 / 2 = 320.
        const float x = static_cast<float>(viewport[0]) + static_cast<float>(viewport[2]) * (ndc.x + 1.0f) / 2.0f;
        const float y = static_cast<float>(viewport[1]) + static_cast<float>(viewport[3]) * (ndc.y + 1.0f) / 2.0f;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    // Clamping both edges to the viewport keeps width and height from going negative; a window
    // wholly outside gets an empty scissor.
    const auto pixel = [](float value, GLint low, GLint high) {
        return std::clamp(static_cast<GLint>(std::lround(value)), low, high);
    };
    const GLint x0 = pixel(left, viewport[0], viewport[0] + viewport[2]);
    const GLint x1 = pixel(right, viewport[0], viewport[0] + viewport[2]);
    const GLint y0 = pixel(bottom, viewport[1], viewport[1] + viewport[3]);
    const GLint y1 = pixel(top, viewport[1], viewport[1] + viewport[3]);
    gl.glScissor(x0, y0, x1 - x0, y1 - y0);
}

void CUIBase::OnSize() {
    m_fX = m_fY = 0.0f;
    m_fDesignX = m_fDesignY = 0.0f;
    m_nDesignWidth = m_nWidth;
    m_nDesignHeight = m_nHeight;
    FitScreen();
    CWinUI::OnSize();
}

void CUIBase::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    CWinUI::Open(modal, keepBelowUpdating, keepBelowVisible);
    const CAppDice* app = CAppDice::GetApp();
    if (app == nullptr) {
        return;
    }
    ShowWidget(kUIDMusic, app->m_bHosting != 0, 0.0f);
    CheckWidget(kUIDMusic, app->m_fMusicVolume > 0.0f);
    CheckWidget(kUIDSound, app->m_fSoundVolume > 0.0f);
}

bool CUIBase::DoAudioCommand(Hollo3D::CWidget* widget) {
    CAppDice* app = CAppDice::GetApp();
    if (widget == nullptr || app == nullptr || (widget->m_nUID != kUIDMusic && widget->m_nUID != kUIDSound)) {
        return false;
    }
    // The volume is only on or off, so ticking a box gives 1 whatever the volume was before.
    const float volume = (widget->m_nFlags & Hollo3D::CWidget::WIDGET_CHECKED) != 0 ? 1.0f : 0.0f;
    if (widget->m_nUID == kUIDSound) {
        CMsound::SetSoundVolume(volume);
        app->m_fSoundVolume = volume;
        return true;
    }
    // Set before the music restarts, so the track begins at the new volume.
    CMsound::SetMusicVolume(volume);
    app->m_fMusicVolume = volume;
    if (volume > 0.0f) {
        CAppDice::GetController()->PlayMusic(1);
    } else {
        CAppDice::GetController()->StopMusic();
    }
    return true;
}

bool CUIBase::PlayCommandSound(Hollo3D::CWidget* widget) {
    if (widget == nullptr || widget->m_nType == Hollo3D::CWidget::kTagWindow) {
        return false;
    }
    // Without an application there is no click, but true is still returned so the command is
    // carried out.
    if (Hollo3D::CAppEngine::m_pApp != nullptr) {
        Hollo3D::CAppEngine::m_pApp->OnWidgetSound(widget);
    }
    return true;
}

void CUIBase::FitBox() {
    m_nDesignWidth = 1280;
    m_nDesignHeight = 720;
    FitScreen();
    SetAlign(2, 2);
    // Bypasses this class's OnSize, which would replace the 1280 x 720 design size with the box's
    // own.
    CWinUI::OnSize();
}

void CUIBase::DoBoxCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kUIDNo || widget->m_nUID == kUIDYes) {
        Close(static_cast<int>(widget->m_nUID), true);
    }
}

void CUIBase::CloseToLeave() {
    Close(static_cast<int>(kUIDExit), true);
}

void CUIBase::LeaveOnExit() {
    // The hosting handset's table lies below, with its own exit.
    CAppDice* app = CAppDice::GetApp();
    // A close with another result stays in the game, and so does the hosting handset.
    if (m_nResult == static_cast<int32_t>(kUIDExit) && app != nullptr && app->m_bHosting == 0) {
        app->LeaveTable();
    }
}
