#pragma once
// Stand-in for the window until the window stack exists: the stack's engine-wide operations find
// no window (each returns 0), no window is being drawn, and the command hook does nothing. It
// counts its draws for the render engine's tests.

#include <cstdint>

namespace Hollo3D {

class CTouchTracker;
class CWidget;

class CWinUI {
public:
    CWinUI() = default;
    virtual ~CWinUI() = default;
    CWinUI(const CWinUI&) = delete;
    CWinUI& operator=(const CWinUI&) = delete;

    virtual void DoCommand(CWidget* /*widget*/) {}

    static int UpdateWindows(double /*dt*/) { return 0; }
    static int OnSizeWindows() { return 0; }
    static int DrawWindows(bool debug) {
        ++s_nDrawsForTesting[debug ? 1 : 0];
        return 0;
    }
    static int TouchWindows(CTouchTracker& /*tracker*/) { return 0; }

    static inline CWinUI* s_pWinDrawing = nullptr;  // the window being drawn
    // Draws asked for so far: [0] normal, [1] debug.
    static inline int s_nDrawsForTesting[2] = {};

    float m_fAlpha = 1.0f;
};

}  // namespace Hollo3D
