#pragma once
// The application engine: the base of every game's application, and the engine-wide values every
// part of the engine reads (render engine, resource manager, screen size, shared textures). The
// host layer calls Update, then Render, once per display frame and forwards touches to ten
// trackers, which the open windows read. One set of values per process, main thread only; the
// destructor returns them all to their start so the engine can be set up again.

#include "game3d/core/CTouchTracker.h"
#include "game3d/core/IAppEngine.h"

#include <cstdint>

class IController;
class IRenderEngine;
class IResourceManager;

namespace Hollo3D {

class CCamera;
class CScene;
class CTexture;
class CTextureDC;
class CWidget;
class CWinHUD;
class CWinUI;

class CAppEngine : public IAppEngine {
public:
    static constexpr int kTouchCount = 10;

    // Needs InitAppSize first, with a screen over 10 pixels a side; otherwise the process ends.
    CAppEngine();
    ~CAppEngine() override;
    CAppEngine(const CAppEngine&) = delete;
    CAppEngine& operator=(const CAppEngine&) = delete;

    // Makes the resource manager and the render engine when missing (after the 2D engine's view
    // exists) and sets the screen size: the window in points times the content scale.
    static void InitAppSize();
    // Points the render engine at the GL frame and render buffers bound now.
    static void BindOSFramebuffer();
    // srand with the integer part of the clock modulo range; returns the seed.
    static int SeedRandom(int range);

    // The scene with its test content, and the camera orbiting it.
    void OnInit() override;
    void Render() override;
    // The run time always grows; windows and scene move only while not paused.
    void Update(double dt) override;
    void OnSize(int width, int height) override;
    void SetMode(int mode) override { m_nMode = mode; }
    void OnPause(bool paused) override;
    void PlaySound(uint32_t /*uid*/) override {}
    void OnWidgetSound(CWidget* widget) override;
    void TouchBegan(int tapHint, float x, float y) override;
    void TouchMoved(float x, float y, float previousX, float previousY) override;
    void TouchEnded(float x, float y, float previousX, float previousY) override;

    // Resets (and clears) every tracker, or with a window only those holding its widgets.
    void CancelTouches(CWinUI* window);
    // Trackers not idle; with a widget, those that captured it.
    int CountActiveTouches(CWidget* widget) const;
    CTouchTracker* FindTouchOfWidget(CWidget* widget);
    CTouchTracker& GetTouch(int i) { return m_touches[i]; }

    static inline IRenderEngine* m_pRenderEngine = nullptr;  // owned
    static inline IResourceManager* m_pResource = nullptr;   // owned
    static inline IAppEngine* m_pApp = nullptr;              // owned by the host layer
    static inline IController* m_pController = nullptr;      // owned
    static inline int32_t m_nCurrWidth = 0;                  // screen size in pixels
    static inline int32_t m_nCurrHeight = 0;
    static inline int32_t m_nWinWidth = 0;  // the 2D engine's window size in points
    static inline int32_t m_nWinHeight = 0;
    static inline float m_fContentScale = 1.0f;  // pixels per point
    static inline bool m_bPaused = false;
    static inline int32_t m_nMode = 0;
    static inline CTexture* m_pTexWhite = nullptr;    // owned, 1 x 1 white (CTexture::CreateWhite)
    static inline CTextureDC* m_pTexDebug = nullptr;  // owned, made on first use
    static inline CWinHUD* m_pWinBusy = nullptr;      // owned, made on first use
    static inline float m_vAcceleration[3] = {};      // the last one the host layer reported

    CScene* m_pScene = nullptr;    // owned, made by OnInit
    CCamera* m_pCamera = nullptr;  // the scene's main camera
    CTouchTracker m_touches[kTouchCount];
    double m_fTimeStart = 0.0;  // clock at construction, set-up, the last pause or resume, the busy window
    double m_fTimeRun = 0.0;    // the sum of the steps given to Update

private:
    // Turns the camera around its target by a moving finger, or zooms it with two.
    void OrbitCamera(CTouchTracker& tracker);
};

}  // namespace Hollo3D
