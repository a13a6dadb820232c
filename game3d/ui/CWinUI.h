#pragma once
// Stand-in for the window until the window stack exists: a widget of type "wUI" that is its own
// window, with a design size and an alpha. The stack's engine-wide operations find no window (each
// returns 0), no window is being drawn, and the command hook does nothing. It counts its draws,
// updates and routed touches for the tests.

#include "game3d/core/CAppEngine.h"
#include "game3d/ui/CWidget.h"

#include <cstdint>

namespace Hollo3D {

class CTouchTracker;

class CWinUI : private CWidget {
    friend class CWidget;

public:
    CWinUI() : CWidget(nullptr) {
        m_nType = kTagWindow;
        m_nFlags |= WIDGET_TOUCHABLE;
    }
    ~CWinUI() override = default;

    using CWidget::m_nFlags;
    using CWidget::m_nHeight;
    using CWidget::m_nWidth;

    CWinUI* GetWindow() override { return this; }
    virtual void DoCommand(CWidget* /*widget*/) {}

    // The design size; 0 or less stands for the display's size in pixels.
    int32_t GetDesignWidth() const { return m_nDesignWidth > 0 ? m_nDesignWidth : CAppEngine::m_nCurrWidth; }
    int32_t GetDesignHeight() const { return m_nDesignHeight > 0 ? m_nDesignHeight : CAppEngine::m_nCurrHeight; }

    static int UpdateWindows(double /*dt*/) {
        ++s_nUpdatesForTesting;
        return 0;
    }
    static int OnSizeWindows() { return 0; }
    static int DrawWindows(bool debug) {
        ++s_nDrawsForTesting[debug ? 1 : 0];
        return 0;
    }
    static int TouchWindows(CTouchTracker& /*tracker*/) {
        ++s_nTouchesForTesting;
        return 0;
    }

    static inline CWinUI* s_pWinDrawing = nullptr;  // the window being drawn
    static inline CWinUI* s_pWinStack = nullptr;    // the top of the open-window stack
    // Calls so far, for the tests.
    static inline int s_nUpdatesForTesting = 0;
    static inline int s_nTouchesForTesting = 0;
    // Draws asked for so far: [0] normal, [1] debug.
    static inline int s_nDrawsForTesting[2] = {};

    int32_t m_nDesignWidth = 800;
    int32_t m_nDesignHeight = 600;
    float m_fAlpha = 1.0f;
};

}  // namespace Hollo3D
