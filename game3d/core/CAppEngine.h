#pragma once
// The engine-wide values of the application engine: one set per process, main thread only. The
// application engine itself derives from IAppEngine and drives frames; what is here is what every
// part of the engine reads: the render engine, the resource manager, the screen size and the
// shared textures.

#include <cstdint>

class IAppEngine;
class IController;
class IRenderEngine;
class IResourceManager;

namespace Hollo3D {

class CTexture;
class CTextureDC;
class CWinHUD;

class CAppEngine {
public:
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
};

}  // namespace Hollo3D
