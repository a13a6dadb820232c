#pragma once
// An application on the recording GL for window tests: the manual clock, the recording render
// engine, a display of the given size in pixels and a plain CAppEngine installed as the
// application, so touches go through its trackers to the window stack. RecordingWindow notes the
// commands, empty taps and close results it gets; AddChild puts a plain touchable widget at the
// back of a window's children. FakeTexture stands in for a loaded texture of a given size, and
// StateKeys sets the display keys for a test and puts the identity keys back after it.

#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/tests/RecordingEngine.h"
#include "game3d/io/CIObasic.h"
#include "game3d/ui/CWidget.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/WidgetStateKeys.h"
#include "platform/core/ManualClock.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace Hollo3D::testing {

class RecordingWindow : public CWinUI {
public:
    explicit RecordingWindow(const char* uid = "wnd") {
        m_nUID = MakeUID(uid);
        m_nWidth = 800;
        m_nHeight = 600;
    }
    void DoCommand(Hollo3D::CWidget* widget) override { commands.push_back(widget->m_nUID); }
    void OnTapEmpty() override { ++tapsEmpty; }
    void OnClose() override {
        closes.push_back(m_nResult);
        CWinUI::OnClose();
    }

    std::vector<uint32_t> commands;  // UIDs of the widgets, in order
    int tapsEmpty = 0;
    std::vector<int> closes;  // results
};

inline Hollo3D::CWidget* AddChild(CWinUI& window, const char* uid, float x, float y, int width, int height) {
    auto* widget = new Hollo3D::CWidget(&window);
    widget->m_nUID = MakeUID(uid);
    widget->SetPos(x, y);
    widget->m_nWidth = width;
    widget->m_nHeight = height;
    widget->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
    window.m_children.push_back(widget);
    return widget;
}

// Declare before the widgets that hold it: a held texture must not be destroyed.
class FakeTexture : public CTexture {
public:
    FakeTexture(uint32_t width, uint32_t height, uint32_t name, bool flip = false) {
        m_nWidth = width;
        m_nHeight = height;
        m_nTexture = name;
        m_bFlip = flip ? 1 : 0;
    }
    ~FakeTexture() override { m_nTexture = 0; }  // no GL name of its own to delete
};

class StateKeys {
public:
    StateKeys(bool tint, float pressScale) { InitWidgetStateKeys(tint, pressScale); }
    ~StateKeys() {
        g_keyNormal = g_keyOver = g_keyDown = g_keyDisabled = g_keyRelease = CAnimKey2D();
        std::fill(std::begin(g_colorCheck), std::end(g_colorCheck), 1.0f);
    }
    StateKeys(const StateKeys&) = delete;
    StateKeys& operator=(const StateKeys&) = delete;
};

class WindowRig {
public:
    explicit WindowRig(int width = 800, int height = 600) {
        CAppEngine::m_nCurrWidth = width;
        CAppEngine::m_nCurrHeight = height;
        CAppEngine::m_pResource = new ResourceLumo();
        m_app = std::make_unique<CAppEngine>();
        CAppEngine::m_pApp = m_app.get();
    }
    ~WindowRig() {
        CAppEngine::m_pApp = nullptr;
        // The recording engine is not the application's to delete.
        IRenderEngine* engine = CAppEngine::m_pRenderEngine;
        CAppEngine::m_pRenderEngine = nullptr;
        m_app.reset();
        CAppEngine::m_pRenderEngine = engine;
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = 0;
        CAppEngine::m_fContentScale = 1.0f;
    }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    CAppEngine& app() { return *m_app; }
    RecordingEngine& recording() { return m_recording; }
    plat::testing::ManualClock& clock() { return m_clock; }

    // A one-finger tap: down at (x, y), then moved through the points, lifted at the last.
    void tap(float x, float y, const std::vector<std::pair<float, float>>& path = {}) {
        m_app->TouchBegan(0, x, y);
        float px = x;
        float py = y;
        for (const auto& [nx, ny] : path) {
            m_clock.advance(0.02);
            m_app->TouchMoved(nx, ny, px, py);
            px = nx;
            py = ny;
        }
        m_clock.advance(0.02);
        m_app->TouchEnded(px, py, px, py);
    }

private:
    plat::testing::ManualClock m_clock;
    RecordingEngine m_recording;
    std::unique_ptr<CAppEngine> m_app;
};

}  // namespace Hollo3D::testing
