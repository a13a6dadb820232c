/*
 * Runs the busy window from the static ShowHUD and HideHUD, which work on the shared instance in
 * CAppEngine::m_pWinBusy. Both set a countdown that Update runs down, and Update calls Close when
 * it falls below zero. Close starts a fade and leaves the removal from the window stack to CWinUI.
 * The instance outlives its closing, so the next ShowHUD opens the same object again. Draw
 * computes the spinner from m_dTime alone and uses one circle shape for disc and dots.
 */
#include "game3d/ui/CWinHUD.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/render/IRenderEngine.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWidgetText.h"

#include <GLES2/gl2.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <numbers>

namespace Hollo3D {

namespace {

constexpr int kHudDotVertices = 24;
constexpr float kHudDotRadius = 6.0f;
// The disc is the dot's circle scaled up: 6 * 10 gives a radius of 60, which holds the ring of
// dots reaching out to 40 + 6 = 46.
constexpr float kHudDiscScale = 10.0f;
constexpr float kHudRingRadius = 40.0f;
constexpr float kHudDiscGrey = 0.15f;
constexpr float kHudDiscAlpha = 0.6f;
constexpr int kHudMinSide = 640;

}  // namespace

CWinHUD::CWinHUD() {
    m_pTitle = AddWidgetText(kTitleUID, 300, 36, "Title");
    // Half of the width of 300 to the left centres the title on the origin; y runs downward, so 60
    // starts it at the disc's lower edge.
    m_pTitle->SetPos(-150.0f, 60.0f);
    if (m_pTitle->m_pTextDC != nullptr) {
        STextRequest& request = m_pTitle->m_pTextDC->m_textRequest;
        request.m_nFlags |= STextRequest::TEXT_CENTER | STextRequest::TEXT_OUTLINE;
        request.m_fEffectX = 3.0f;
        request.m_fEffectY = 2.0f;
        request.m_fFontSize = 24.0f;
    }
    // The fan has no centre vertex: it spreads from the first rim point, which fills the circle
    // because the outline is convex. The points lie 15 degrees apart.
    m_pDot = new CShape(kHudDotVertices, GL_TRIANGLE_FAN);
    for (int i = 0; i < kHudDotVertices; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kHudDotVertices;
        m_pDot->m_vVert[static_cast<size_t>(i)] = {kHudDotRadius * static_cast<float>(std::cos(angle)),
                                                   kHudDotRadius * static_cast<float>(std::sin(angle))};
    }
}

CWinHUD::~CWinHUD() {
    delete m_pDot;
}

void CWinHUD::ShowHUD(const char* title, float x, float y) {
    if (CAppEngine::m_pWinBusy == nullptr) {
        CAppEngine::m_pWinBusy = new CWinHUD();
    }
    CWinHUD* hud = CAppEngine::m_pWinBusy;
    hud->m_dTime = 0.0;
    hud->m_dCountdown = kShownSeconds;
    hud->m_pTitle->SetText(title);
    // Set before Open, which runs OnSize at once.
    hud->m_fDesignX = x;
    hud->m_fDesignY = y;
    // Open also clears a pending close, so a window still fading out is taken back and shown
    // again.
    hud->Open(true, true, true);
    hud->FadeTo(0, 0.0f, 1.0f, kFadeSeconds);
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
        hud->m_pTitle->SetText(title);
    }
    // Zero seconds closes it at the next Update with a positive dt, since the test there is for
    // below zero.
    hud->m_dCountdown = seconds;
}

void CWinHUD::Update(double dt) {
    CWinUI::Update(dt);
    m_dTime += dt;
    m_dCountdown -= dt;
    // IsOpen(false) is false once the window is closing. Without it each further frame would call
    // Close again and restart the fade.
    if (IsOpen(false) && m_dCountdown < 0.0) {
        Close(1, true);
    }
}

void CWinHUD::Draw() {
    CWinUI::Draw();
    const float a = s_pWinDrawing != nullptr ? s_pWinDrawing->m_fAlpha : 1.0f;
    IRenderEngine* engine = CAppEngine::m_pRenderEngine;
    const CTexture* white = CAppEngine::m_pTexWhite;
    const Matrix4 disc = glm::scale(Matrix4(1.0f), Vector3(kHudDiscScale, kHudDiscScale, 1.0f));
    const float grey = kHudDiscGrey * a;
    engine->DrawTexture2D(white, disc, Vector4(grey, grey, grey, kHudDiscAlpha * a), m_pDot);
    for (int i = 0; i < kDots; ++i) {
        const double p = m_dTime * 0.5 + static_cast<double>(i) / kDots;
        // ceil(p) - p falls from nearly 1 to 0 and then jumps back, once in two seconds for each
        // dot. At time 0 dot 3 has p = 0.25 and brightness 0.75, dot 11 about 0.08. The offset of
        // i / kDots makes the bright spot run clockwise.
        const auto f = static_cast<float>(a * (std::ceil(p) - p));
        const double angle = 2.0 * std::numbers::pi * i / kDots;
        const Vector3 at(kHudRingRadius * static_cast<float>(std::cos(angle)),
                         -kHudRingRadius * static_cast<float>(std::sin(angle)), 0.0f);
        engine->DrawTexture2D(white, glm::translate(Matrix4(1.0f), at), Vector4(f, f, f, a), m_pDot);
    }
}

void CWinHUD::OnSize() {
    FitMinSize(kHudMinSide);
    // No size of its own, so aligning the window places its origin rather than a corner of a box.
    m_nWidth = 0;
    m_nHeight = 0;
    SetAlign(2, 2);
    CWinUI::OnSize();
}

bool CWinHUD::Close(int /*result*/, bool /*animate*/) {
    // The fade has to start before the base Close, which keeps a running transition but would
    // otherwise start one that leaves the alpha as it is.
    FadeTo(0, m_fAlpha, 0.0f, kFadeSeconds);
    return CWinUI::Close(1, true);
}

}  // namespace Hollo3D
