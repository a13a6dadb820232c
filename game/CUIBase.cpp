#include "game/CUIBase.h"

#include "game/CAppDice.h"
#include "game/CDiceController.h"
#include "game/CMsound.h"

CUIBase::CUIBase(const char* layoutFile) : CWinLumoUI(layoutFile) {}

void CUIBase::ResetLayout() {
    m_fX = m_fY = 0.0f;
    m_fDesignX = m_fDesignY = 0.0f;
    m_nDesignWidth = m_nWidth;
    m_nDesignHeight = m_nHeight;
    CWinUI::OnSize();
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
    const float volume = (widget->m_nFlags & Hollo3D::CWidget::WIDGET_CHECKED) != 0 ? 1.0f : 0.0f;
    if (widget->m_nUID == kUIDSound) {
        CMsound::SetSoundVolume(volume);
        app->m_fSoundVolume = volume;
        return true;
    }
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
    if (m_nResult == static_cast<int32_t>(kUIDExit) && app != nullptr && app->m_bHosting == 0) {
        app->LeaveTable();
    }
}
