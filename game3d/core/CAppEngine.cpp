/*
 * Sets up, runs and takes down the engine-wide objects an application works with. InitAppSize must
 * come first, because the constructor requires the resource manager, the render engine and a
 * usable size. OnInit then builds the scene and its camera; from there Update advances time,
 * windows and scene, and Render draws the scene before the windows. The destructor also deletes
 * the shared objects, so another application needs InitAppSize again.
 */
#include "game3d/core/CAppEngine.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAnimSet2D.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/Check.h"
#include "game3d/core/IController.h"
#include "game3d/io/CIObasic.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/scene/CScene.h"
#include "game3d/ui/CWinHUD.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/WidgetStateKeys.h"
#include "platform/foundation/Log.h"
#include "platform/gl/Context.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Hollo3D {

namespace {

constexpr uint32_t kAppEngineTagSlider = MakeUID("sld");

}  // namespace

CAppEngine::CAppEngine() {
    HOLLO_CHECK(CAppEngine::m_pRenderEngine && CAppEngine::m_pResource);
    HOLLO_CHECK(m_nCurrWidth > 10 && m_nCurrHeight > 10 && "InitAppSize() not called!");
    m_bPaused = false;
    CTexture::CreateWhite();
    InitWidgetStateKeys(true, 1.0f);
    m_fTimeStart = m_pResource->GetTime();
}

CAppEngine::~CAppEngine() {
    // Trackers can point at widgets, so they are reset before any window is deleted here.
    CancelTouches(nullptr);
    delete m_pScene;
    m_pScene = nullptr;
    // The camera was obtained from the scene, so the pointer is only cleared.
    m_pCamera = nullptr;
    delete m_pWinBusy;
    m_pWinBusy = nullptr;
    CWinUI::s_pWinStack = nullptr;
    delete m_pTexWhite;
    m_pTexWhite = nullptr;
    delete m_pTexDebug;
    m_pTexDebug = nullptr;
    ReleaseCaches(false);
    CAnimSet2D::ResetGlobal();
    // These keys and colours are global and would otherwise carry over into the next application.
    g_keyNormal = g_keyOver = g_keyDown = g_keyDisabled = g_keyRelease = CAnimKey2D();
    for (float& channel : g_colorCheck) {
        channel = 1.0f;
    }
    // The render engine is deleted only after the scene, textures and caches have been released.
    delete m_pRenderEngine;
    m_pRenderEngine = nullptr;
    delete m_pResource;
    m_pResource = nullptr;
    delete m_pController;
    m_pController = nullptr;
    // Another application may already be in the slot; it is left there.
    if (m_pApp == this) {
        m_pApp = nullptr;
    }
    m_bPaused = false;
    m_nMode = 0;
    for (float& axis : m_vAcceleration) {
        axis = 0.0f;
    }
}

void CAppEngine::InitAppSize() {
    // Creating the manager also records the window size and content scale, so this must precede
    // the sizes below.
    if (m_pResource == nullptr) {
        m_pResource = new ResourceLumo();
    }
    // Points become pixels, with the fraction cut off: 375 points at a scale of 1.5 give 562.
    m_nCurrWidth = static_cast<int32_t>(static_cast<float>(m_nWinWidth) * m_fContentScale);
    m_nCurrHeight = static_cast<int32_t>(static_cast<float>(m_nWinHeight) * m_fContentScale);
    // The render engine is made once; a later call with one in place only refreshes the sizes.
    if (m_pRenderEngine == nullptr) {
        lumo2d::Director* director = lumo2d::Director::getExistingInstance();
        lumo2d::GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
        plat::gl::Context* context =
            view != nullptr && view->getEAGLView() != nullptr ? view->getEAGLView()->context() : nullptr;
        HOLLO_CHECK(context != nullptr && "the 2D engine's view comes first");
        // The engine's GL defaults are for its own passes; the 2D engine keeps its depth test and
        // culling (a flipped sprite must not be culled).
        const plat::gl::GLFunctions& gl = plat::gl::api();
        const GLboolean depthTest = gl.glIsEnabled(GL_DEPTH_TEST);
        const GLboolean cullFace = gl.glIsEnabled(GL_CULL_FACE);
        m_pRenderEngine = CreateRenderEngineES2(context->renderTarget());
        depthTest != GL_FALSE ? gl.glEnable(GL_DEPTH_TEST) : gl.glDisable(GL_DEPTH_TEST);
        cullFace != GL_FALSE ? gl.glEnable(GL_CULL_FACE) : gl.glDisable(GL_CULL_FACE);
        BindOSFramebuffer();
    }
}

// Records whatever framebuffer and renderbuffer are bound at this moment as the screen's, so the
// screen's own must be bound when it is called. The current size must be set before it too.
void CAppEngine::BindOSFramebuffer() {
    GLint frameBuffer = 0;
    GLint renderBuffer = 0;
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderBuffer);
    static_cast<CRenderEngineGL*>(m_pRenderEngine)
        ->SetFBO_OS(static_cast<uint32_t>(frameBuffer), static_cast<uint32_t>(renderBuffer),
                    static_cast<uint32_t>(m_nCurrWidth), static_cast<uint32_t>(m_nCurrHeight), 3);
}

// The seed is the time's remainder, cut to an integer: time 12.7 with range 10 gives 2. It
// therefore stays below a positive range and repeats for calls within the same unit of time. The
// range must not be 0, for which fmod has no numeric result.
int CAppEngine::SeedRandom(int range) {
    const int seed = static_cast<int>(std::fmod(m_pResource->GetTime(), static_cast<double>(range)));
    std::srand(static_cast<unsigned>(seed));
    return seed;
}

void CAppEngine::OnInit() {
    m_pScene = new CScene();
    m_pScene->Init();
    m_pScene->BuildTestScene();
    m_pCamera = m_pScene->GetMainCamera();
    m_pCamera->RefreshFromEuler(20.0f);
    m_fTimeStart = m_pResource->GetTime();
    // Comes last because OnSize passes the viewport on only once the camera is set.
    OnSize(m_nCurrWidth, m_nCurrHeight);
}

void CAppEngine::Render() {
    // Having no scene is allowed; the windows are then drawn alone.
    if (m_pScene != nullptr) {
        m_pRenderEngine->RenderSceneFrame(m_pScene);
    }
    m_pRenderEngine->RenderWindows();
}

void CAppEngine::Update(double dt) {
    // Counted before the pause check, so the running time goes on during a pause while windows and
    // scene stand still.
    m_fTimeRun += dt;
    if (m_bPaused) {
        return;
    }
    CWinUI::UpdateWindows(dt);
    if (m_pScene != nullptr) {
        m_pScene->Update(static_cast<float>(dt));
    }
}

void CAppEngine::OnSize(int width, int height) {
    plat::logDebugf("App OnSize(%dx%d)", width, height);
    m_nCurrWidth = width;
    m_nCurrHeight = height;
    if (m_pCamera != nullptr) {
        m_pCamera->SetViewport(0, 0, width, height);
    }
    CWinUI::OnSizeWindows();
}

// Touches are dropped on pausing and on resuming alike, so a finger lifted in between cannot leave
// a tracker active. The start time is also taken anew both times.
void CAppEngine::OnPause(bool paused) {
    m_bPaused = paused;
    CancelTouches(nullptr);
    m_fTimeStart = m_pResource->GetTime();
}

void CAppEngine::OnWidgetSound(CWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    // Check boxes and sliders share a sound, but a slider makes it only while its state is
    // pressed.
    if (widget->m_nType == CWidget::kTagButton) {
        PlaySound(MakeUID("bton"));
    } else if (widget->m_nType == CWidget::kTagCheck ||
               (widget->m_nType == kAppEngineTagSlider && widget->GetState() == CWidget::STATE_PRESSED)) {
        PlaySound(MakeUID("chek"));
    }
}

void CAppEngine::CancelTouches(CWinUI* window) {
    for (CTouchTracker& tracker : m_touches) {
        // A null window resets every tracker, even those without a widget; otherwise only trackers
        // whose widget belongs to that window are reset.
        if (window == nullptr || (tracker.m_pWidget != nullptr && tracker.m_pWidget->GetWindow() == window)) {
            tracker.Reset();
            tracker.ClearHistory();
        }
    }
}

int CAppEngine::CountActiveTouches(CWidget* widget) const {
    int count = 0;
    for (const CTouchTracker& tracker : m_touches) {
        // A null widget counts all active touches, whether or not they are on a widget.
        if (tracker.m_nState != CTouchTracker::TOUCH_IDLE && (widget == nullptr || tracker.m_pWidget == widget)) {
            ++count;
        }
    }
    return count;
}

CTouchTracker* CAppEngine::FindTouchOfWidget(CWidget* widget) {
    // Without this, a null search would match the first tracker that has no widget. The tracker's
    // state is not looked at, unlike in CountActiveTouches.
    if (widget == nullptr) {
        return nullptr;
    }
    for (CTouchTracker& tracker : m_touches) {
        if (tracker.m_pWidget == widget) {
            return &tracker;
        }
    }
    return nullptr;
}

}  // namespace Hollo3D
