// The application engine on a headless view: start-up sizes and checks, tear-down back to the
// start values, the frame step, touch routing to the ten trackers, the camera orbit and the widget
// sounds.

#include "game3d/core/CAnimSet2D.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CGameController.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIObasic.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/scene/CCamera.h"
#include "game3d/scene/CScene.h"
#include "game3d/ui/CWinHUD.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/WidgetStateKeys.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace Hollo3D {
namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// Records the sounds it is asked to play.
class SoundApp : public CAppEngine {
public:
    // Does not forward to the base class, so a test can compare the requests, in order and with
    // repeats, from the list alone.
    void PlaySound(uint32_t uid) override { sounds.push_back(uid); }
    std::vector<uint32_t> sounds;
};

// Each override gives a fixed answer or does nothing. ShowBusy and HideBusy, which the tear-down
// test calls, are inherited and so run the engine's own code.
class NamedController : public CGameController {
public:
    bool IsActionAvailable(int action) override { return action == 1; }
    std::string GetDeviceName() override { return "test"; }
    std::string GetCountryCode() override { return "na"; }
    void SetIdleTimer(bool /*allowSleep*/) override {}
    void SetResourceOption(int /*option*/) override {}
    bool IsEnabled() override { return true; }
    void OnDirectorEvent() override {}
    void GetAcceleration(float* x, float* y, float* z, bool /*live*/) override { *x = *y = *z = 0.0f; }
    void EnableAccelerometer(bool /*on*/) override {}
};

// Counts the updates and touches the stack hands it.
class CountingWindow : public CWinUI {
public:
    // Both overrides count first and then pass the call on, so the window still behaves as a plain
    // CWinUI.
    void Update(double dt) override {
        ++updates;
        CWinUI::Update(dt);
    }
    bool OnTouch(CTouchTracker& tracker) override {
        ++touches;
        return CWinUI::OnTouch(tracker);
    }
    int updates = 0;
    int touches = 0;
};

// The engine keeps its sizes, services and current app in static members, so they have to be in a
// known state before each test. The rig is built first, then InitAppSize runs for a 320 by 240
// window. Each test makes the app itself, because some change the sizes or swap a service before
// that.
class AppEngineGl : public ::testing::Test {
protected:
    AppEngineGl() {
        CAppEngine::m_nWinWidth = 320;
        CAppEngine::m_nWinHeight = 240;
        CAppEngine::InitAppSize();
    }
    // The scale is static, so a test that leaves it at 2 would pass it on to the next. Members are
    // destroyed after this body, so the app is still alive here and goes once the sizes are 0.
    ~AppEngineGl() override {
        CAppEngine::m_fContentScale = 1.0f;
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = 0;
    }

    int activeTouches() const { return app ? app->CountActiveTouches(nullptr) : 0; }

    // Declared before the app, so it is destroyed after it and is still there during the app's
    // tear-down.
    testing::EngineRig rig{320, 240};
    std::unique_ptr<SoundApp> app;
};

TEST_F(AppEngineGl, ScreenSizeIsTheWindowInPointsTimesTheContentScale) {
    CAppEngine::m_nWinWidth = 320;
    CAppEngine::m_nWinHeight = 568;
    CAppEngine::m_fContentScale = 2.0f;
    IRenderEngine* engine = CAppEngine::m_pRenderEngine;
    CAppEngine::InitAppSize();
    EXPECT_EQ(CAppEngine::m_nCurrWidth, 640);
    EXPECT_EQ(CAppEngine::m_nCurrHeight, 1136);
    EXPECT_EQ(CAppEngine::m_pRenderEngine, engine);  // both existed: only the sizes change
}

TEST_F(AppEngineGl, FreshStartUpMakesBothServicesOnTheViewsFrameBuffer) {
    // Both pointers are cleared after the delete, since InitAppSize makes a service where the
    // pointer is null and keeps one that is already set.
    delete CAppEngine::m_pRenderEngine;
    CAppEngine::m_pRenderEngine = nullptr;
    delete CAppEngine::m_pResource;
    CAppEngine::m_pResource = nullptr;
    // Read before the start-up and required to be non-zero; otherwise the comparison with m_fboOS
    // below would also pass for a field left at zero.
    GLint bound = 0;
    plat::gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    ASSERT_NE(bound, 0);
    plat::gl::api().glDisable(GL_CULL_FACE);

    CAppEngine::InitAppSize();
    ASSERT_NE(CAppEngine::m_pResource, nullptr);
    ASSERT_NE(CAppEngine::m_pRenderEngine, nullptr);
    EXPECT_EQ(CAppEngine::m_nCurrWidth, 320);
    EXPECT_EQ(CAppEngine::m_nCurrHeight, 240);
    EXPECT_EQ(rig.engine().m_fboOS.m_nFrameBuffer, static_cast<uint32_t>(bound));
    EXPECT_EQ(rig.engine().m_fboOS.m_nWidth, 320u);
    EXPECT_FALSE(plat::gl::api().glIsEnabled(GL_CULL_FACE)) << "the 2D engine's culling stays off";
}

TEST_F(AppEngineGl, ConstructionNeedsBothServicesAndAScreenOverTenPixels) {
    // The height is enough, so the width of 10 alone stops the construction. EXPECT_DEATH runs its
    // statement in a child process, so the statics here stay as they are and the test can go on
    // with 11 by 11.
    CAppEngine::m_nCurrWidth = 10;
    CAppEngine::m_nCurrHeight = 11;
    EXPECT_DEATH(SoundApp(), "InitAppSize\\(\\) not called!");
    CAppEngine::m_nCurrWidth = 11;
    { SoundApp fits; }
    // The tear-down took both services; put them back for the rig.
    EXPECT_EQ(CAppEngine::m_pResource, nullptr);
    EXPECT_DEATH(SoundApp(), "CAppEngine::m_pRenderEngine && CAppEngine::m_pResource");
}

TEST_F(AppEngineGl, TearDownEmptiesEveryEngineWideValueAndASecondStartWorks) {
    std::ofstream(rig.home().path() / "two.a2d.txt") << "*A2D_FORMAT 1\n*ANIM_FRAMENUM 2\n"
                                                        "*ANIM_DATA {\n*NODE_NAME \"two\" 0 2 0\n}\n";

    // Round 0 runs on the fixture's start-up. Its tear-down leaves no services, so round 1 has to
    // set the window size and call InitAppSize again before it can construct an app.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            CAppEngine::m_nWinWidth = 320;
            CAppEngine::m_nWinHeight = 240;
            CAppEngine::InitAppSize();
        }
        auto* controller = new NamedController();
        CAppEngine::m_pController = controller;
        app = std::make_unique<SoundApp>();
        CAppEngine::m_pApp = app.get();
        app->OnInit();
        ASSERT_NE(app->m_pScene, nullptr);
        EXPECT_EQ(app->m_pScene->m_vBodies.size(), 19u);
        EXPECT_EQ(app->m_pCamera, app->m_pScene->GetMainCamera());
        EXPECT_FLOAT_EQ(app->m_pCamera->m_fDistance, 20.0f);
        EXPECT_EQ(app->m_pCamera->m_nViewWidth, 320);
        EXPECT_NE(CAppEngine::m_pTexWhite, nullptr);
        EXPECT_FLOAT_EQ(g_keyDown.scaleX, 1.0f);  // tinted, no press scale
        EXPECT_LT(g_keyDown.r, 1.0f);
        controller->ShowBusy("Start Host...");
        ASSERT_NE(CAppEngine::m_pWinBusy, nullptr);
        EXPECT_TRUE(CAppEngine::m_pWinBusy->IsOpen(false));
        controller->HideBusy(nullptr, 0.5f);
        EXPECT_DOUBLE_EQ(CAppEngine::m_pWinBusy->m_dCountdown, 0.5);
        // The next lines fill what the tear-down has to empty: a cached texture, the global
        // animation set with its 2 frames and a touch in progress. Without them the checks below
        // could pass on values that were never set.
        TextureCache().push_back(new CTexture());
        CDirectory::GetCurrent() = rig.home().path().string();
        ASSERT_EQ(CAnimSet2D::Global().LoadFile("two.a2d.txt"), 1);
        app->TouchBegan(0, 5.0f, 5.0f);
        app->Update(1.0 / 60);
        app->Render();

        app.reset();
        EXPECT_EQ(CAppEngine::m_pApp, nullptr);
        EXPECT_EQ(CAppEngine::m_pRenderEngine, nullptr);
        EXPECT_EQ(CAppEngine::m_pResource, nullptr);
        EXPECT_EQ(CAppEngine::m_pController, nullptr);
        EXPECT_EQ(CAppEngine::m_pTexWhite, nullptr);
        EXPECT_EQ(CAppEngine::m_pTexDebug, nullptr);
        EXPECT_EQ(CAppEngine::m_pWinBusy, nullptr);
        EXPECT_EQ(CWinUI::s_pWinStack, nullptr);
        EXPECT_TRUE(TextureCache().empty());
        EXPECT_TRUE(GeomCache().empty());
        EXPECT_TRUE(ModelCache().empty());
        EXPECT_EQ(CAnimSet2D::Global().GetFrameNum(), 0);
        EXPECT_FLOAT_EQ(g_keyDown.r, 1.0f);
    }
}

TEST_F(AppEngineGl, UpdateAddsTheStepAndMovesWindowsAndSceneOnlyWhileRunning) {
    app = std::make_unique<SoundApp>();
    app->OnInit();
    CountingWindow window;
    window.Open(false, false, false);
    window.updates = 0;
    app->Update(0.25);
    EXPECT_EQ(window.updates, 1);
    // A reference, not a copy, so the later checks read the live value. The offset grows by 0.016
    // a second: 0.25 s gives 0.004.
    const float& waveOffset = app->m_pScene->m_water.m_vBumpTranslateScale[0][0];
    EXPECT_FLOAT_EQ(waveOffset, 0.25f * 0.016f);

    app->TouchBegan(0, 5.0f, 5.0f);
    // The clock moves on so that the start time taken by the pause differs from the one at
    // construction.
    rig.view().clock().advance(2.0);
    app->OnPause(true);
    EXPECT_EQ(activeTouches(), 0);
    EXPECT_DOUBLE_EQ(app->m_fTimeStart, CAppEngine::m_pResource->GetTime());
    // A paused step still counts in the run time, 0.25 + 0.5 = 0.75, while the window and the
    // waves stay where they were.
    app->Update(0.5);
    EXPECT_DOUBLE_EQ(app->m_fTimeRun, 0.75);
    EXPECT_EQ(window.updates, 1);
    EXPECT_FLOAT_EQ(waveOffset, 0.25f * 0.016f);

    app->OnPause(false);
    app->Update(0.5);
    EXPECT_EQ(window.updates, 2);
}

TEST_F(AppEngineGl, TenTouchesAreFollowedAndTheEleventhIsDropped) {
    app = std::make_unique<SoundApp>();
    CountingWindow window;
    window.Open(false, false, false);
    // Finger i starts at x = 10 i, so the eleventh is at 100. It gets no tracker and does not
    // reach the window either: both counts stop at 10.
    for (int i = 0; i < 11; ++i) {
        app->TouchBegan(0, 10.0f * float(i), 20.0f);
    }
    EXPECT_EQ(activeTouches(), 10);
    EXPECT_EQ(window.touches, 10);
    // The eleventh finger's move and end find no tracker; the others go on.
    app->TouchMoved(101.0f, 21.0f, 100.0f, 20.0f);
    app->TouchEnded(101.0f, 21.0f, 100.0f, 20.0f);
    EXPECT_EQ(window.touches, 10);
    for (int i = 0; i < 10; ++i) {
        // The last two arguments say where the finger was, and they pick the tracker. The new
        // points, with y at 25, match no other finger's old point. Each move reaches the window:
        // 10 + 10 = 20.
        app->TouchMoved(10.0f * float(i) + 3.0f, 25.0f, 10.0f * float(i), 20.0f);
        EXPECT_EQ(app->GetTouch(i).m_nState, CTouchTracker::TOUCH_MOVING) << i;
        EXPECT_FLOAT_EQ(app->GetTouch(i).m_ptCurr.x, 10.0f * float(i) + 3.0f) << i;
    }
    EXPECT_EQ(window.touches, 20);
}

TEST_F(AppEngineGl, MovesMatchThePreviousPointAndAnEndMayMatchItsOwnPoint) {
    app = std::make_unique<SoundApp>();
    app->TouchBegan(0, 10.0f, 10.0f);
    app->TouchBegan(0, 50.0f, 50.0f);
    app->TouchMoved(12.0f, 10.0f, 10.0001f, 10.0f);  // not the exact point: dropped
    EXPECT_EQ(app->GetTouch(0).m_nState, CTouchTracker::TOUCH_BEGAN);
    app->TouchMoved(95.0f, 50.0f, 50.0f, 50.0f);
    EXPECT_EQ(app->GetTouch(1).m_nState, CTouchTracker::TOUCH_MOVING);
    EXPECT_FLOAT_EQ(app->GetTouch(1).m_ptPrev.x, 50.0f);

    // The platform's previous point went astray, the lift point is where the finger is.
    rig.view().clock().advance(0.1);
    // No tracker stands at (70, 70), so the end falls back to the lift point, and (95, 50) is
    // where the move left the second tracker.
    app->TouchEnded(95.0f, 50.0f, 70.0f, 70.0f);
    EXPECT_EQ(app->GetTouch(1).m_nState, CTouchTracker::TOUCH_IDLE);
    EXPECT_EQ(app->GetTouch(1).m_nTapCount, 0u);  // a drag, not a tap
    app->TouchEnded(10.0f, 10.0f, 10.0f, 10.0f);
    EXPECT_EQ(app->GetTouch(0).m_nTapCount, 2u);  // a tap, counted by the reset
    EXPECT_EQ(activeTouches(), 0);
}

TEST_F(AppEngineGl, CancellingAWindowsTouchesLeavesTheOthers) {
    app = std::make_unique<SoundApp>();
    CWinUI window;
    CWinUI other;
    CWidget button(&window);
    CWidget elsewhere(&other);
    button.SetState(CWidget::STATE_PRESSED);
    for (int i = 0; i < 3; ++i) {
        app->TouchBegan(0, 10.0f * float(i), 0.0f);
    }
    // The captures are set by hand: touch 0 belongs to the first window, touch 1 to the other and
    // touch 2 to none.
    app->GetTouch(0).m_pWidget = &button;
    app->GetTouch(1).m_pWidget = &elsewhere;
    EXPECT_EQ(app->CountActiveTouches(&button), 1);
    EXPECT_EQ(app->FindTouchOfWidget(&elsewhere), &app->GetTouch(1));
    // Touch 2 is active and has no widget, yet asking for a null widget does not return it.
    EXPECT_EQ(app->FindTouchOfWidget(nullptr), nullptr);

    // Only touch 0 goes, as its button is a child of this window. A null window, used further
    // down, means all touches, captured or not.
    app->CancelTouches(&window);
    EXPECT_EQ(app->GetTouch(0).m_nState, CTouchTracker::TOUCH_IDLE);
    EXPECT_EQ(app->GetTouch(0).GetHistoryCount(), 0);
    EXPECT_EQ(button.GetState(), CWidget::STATE_NORMAL);
    EXPECT_EQ(activeTouches(), 2);

    app->CancelTouches(nullptr);
    EXPECT_EQ(activeTouches(), 0);
    EXPECT_EQ(app->GetTouch(1).m_pWidget, nullptr);
}

TEST_F(AppEngineGl, OneFingerOrbitsTheCameraAndTwoZoomIt) {
    app = std::make_unique<SoundApp>();
    CCamera camera;
    app->m_pCamera = &camera;

    camera.m_euler.m_fYaw = 0.5f;
    camera.RefreshFromEuler(20.0f);
    app->TouchBegan(0, 100.0f, 100.0f);
    // One finger turns the camera by 0.2 degrees a point: 10 points in x take 2 degrees off the
    // yaw, and 5 points in y add 1 degree of pitch.
    app->TouchMoved(110.0f, 100.0f, 100.0f, 100.0f);
    EXPECT_NEAR(camera.m_euler.m_fYaw, 0.5f - 2.0f * kDegree, 1e-6);
    EXPECT_NEAR(camera.m_euler.m_fPitch, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(camera.m_fDistance, 20.0f);
    app->TouchMoved(110.0f, 105.0f, 110.0f, 100.0f);
    EXPECT_NEAR(camera.m_euler.m_fPitch, 1.0f * kDegree, 1e-6);
    app->CancelTouches(nullptr);

    // Fingers 100 apart: one moves out by 50 (zoom in) or in by 50 (zoom out).
    const struct {
        float distance;
        float moveTo;
        float expected;
    } pinches[] = {
        {20.0f, 250.0f, 17.5f},    // x 0.875
        {20.0f, 150.0f, 22.5f},    // x 1.125 (50 apart from 100)
        {5.5f, 250.0f, 5.0f},      // held at 5
        {480.0f, 150.0f, 500.0f},  // held at half the far distance
    };
    for (const auto& pinch : pinches) {
        SCOPED_TRACE(pinch.expected);
        camera.m_euler.m_fYaw = 0.0f;
        camera.RefreshFromEuler(pinch.distance);
        app->TouchBegan(0, 100.0f, 100.0f);
        app->TouchBegan(0, 200.0f, 100.0f);
        // The gap changes by 50 points, which changes the distance by an eighth: 20 x 0.875 =
        // 17.5. The result is then clamped: 5.5 x 0.875 = 4.81 becomes 5, and 480 x 1.125 = 540
        // becomes 500.
        app->TouchMoved(pinch.moveTo, 100.0f, 200.0f, 100.0f);
        EXPECT_NEAR(camera.m_fDistance, pinch.expected, 1e-3);
        // The yaw still moves with two fingers down, but at 0.002 degrees a point, a hundredth of
        // the one-finger rate: 50 points outwards give -0.1 degrees.
        EXPECT_NEAR(camera.m_euler.m_fYaw, -(pinch.moveTo - 200.0f) * 0.002f * kDegree, 1e-7);
        app->CancelTouches(nullptr);
    }

    // A finger on a widget leaves the camera alone.
    CWidget widget(nullptr);
    app->TouchBegan(0, 100.0f, 100.0f);
    app->GetTouch(0).m_pWidget = &widget;
    const float yaw = camera.m_euler.m_fYaw;
    app->TouchMoved(150.0f, 100.0f, 100.0f, 100.0f);
    EXPECT_EQ(camera.m_euler.m_fYaw, yaw);
}

// The start-up world: a tap of hint 3 on empty space switches the light's shadows, a drag orbits the
// scene's own camera.
TEST_F(AppEngineGl, TheStartUpSceneAnswersTapsAndDrags) {
    app = std::make_unique<SoundApp>();
    app->OnInit();
    CScene& scene = *app->m_pScene;
    ASSERT_EQ(app->m_pCamera, &scene.m_camera);
    EXPECT_EQ(scene.m_camera.m_nViewWidth, 320);
    EXPECT_EQ(scene.m_camera.m_nViewHeight, 240);
    ASSERT_TRUE(scene.m_light.m_bShadow);

    // The shadows start switched on, so the first tap turns them off and the second turns them on
    // again. The switch happens as the touch begins, before it ends.
    for (bool expected : {false, true}) {
        app->TouchBegan(3, 5.0f, 5.0f);
        EXPECT_EQ(scene.m_light.m_bShadow, expected);
        app->TouchEnded(5.0f, 5.0f, 5.0f, 5.0f);
    }
    app->TouchBegan(2, 5.0f, 5.0f);
    EXPECT_TRUE(scene.m_light.m_bShadow) << "a double tap leaves them";
    app->CancelTouches(nullptr);

    const float yaw = scene.m_camera.m_euler.m_fYaw;
    app->TouchBegan(0, 100.0f, 100.0f);
    app->TouchMoved(110.0f, 100.0f, 100.0f, 100.0f);
    EXPECT_NEAR(scene.m_camera.m_euler.m_fYaw, yaw - 2.0f * kDegree, 1e-6);
    EXPECT_FLOAT_EQ(scene.m_camera.m_fDistance, 20.0f);
}

TEST_F(AppEngineGl, WidgetSoundsFollowTheWidgetsKindAndState) {
    app = std::make_unique<SoundApp>();
    const uint32_t slider = MakeUID("sld");
    // A check sounds the same whether normal or disabled. The slider borrows the check's sound,
    // and only while pressed; a plain widget is silent even then.
    const struct {
        uint32_t type;
        uint32_t state;
        std::vector<uint32_t> sounds;
    } cases[] = {
        {CWidget::kTagButton, CWidget::STATE_NORMAL, {MakeUID("bton")}},
        {CWidget::kTagCheck, CWidget::STATE_NORMAL, {MakeUID("chek")}},
        {CWidget::kTagCheck, CWidget::STATE_DISABLED, {MakeUID("chek")}},
        {slider, CWidget::STATE_PRESSED, {MakeUID("chek")}},
        {slider, CWidget::STATE_NORMAL, {}},
        {CWidget::kTagPlain, CWidget::STATE_PRESSED, {}},
    };
    for (const auto& c : cases) {
        CWidget widget(nullptr);
        widget.m_nType = c.type;
        widget.SetState(static_cast<int>(c.state));
        // Cleared after SetState, so that only what OnWidgetSound plays is compared.
        app->sounds.clear();
        app->OnWidgetSound(&widget);
        EXPECT_EQ(app->sounds, c.sounds) << c.type << " in state " << c.state;
    }
}

// The ES2 engine keeping every line it is asked to draw.
class LineEngine : public CRenderEngineES2 {
public:
    struct Line {
        Vector3 a, b;
        uint32_t colorA, colorB;
    };
    using CRenderEngineES2::CRenderEngineES2;
    void DrawLine(const Vector3& a, const Vector3& b, uint32_t colorA, uint32_t colorB) override {
        lines.push_back({a, b, colorA, colorB});
        CRenderEngineES2::DrawLine(a, b, colorA, colorB);
    }
    std::vector<Line> lines;
};

TEST_F(AppEngineGl, TouchTracesRunFromTheNewestPointBackInTheColourOfWhatWasCaptured) {
    delete CAppEngine::m_pRenderEngine;
    // An engine put in by hand needs its render target and its Init call here, and it has to be in
    // place before the app, whose constructor insists on a render engine.
    auto* engine = new LineEngine(rig.view().eaglView()->renderer()->context()->renderTarget());
    engine->Init();
    CAppEngine::m_pRenderEngine = engine;
    RenderFlags |= RENDER_SHOW_TOUCHES;
    app = std::make_unique<SoundApp>();
    CAppEngine::m_pApp = app.get();
    CWidget button(nullptr);
    CWidget window(nullptr);  // of the window type, as a window dragged by the touch
    window.m_nType = CWidget::kTagWindow;
    // Red is the low byte of these colours, so the cases below expect green for no widget, yellow
    // for a widget and cyan for a window.
    constexpr uint32_t red = 0x0000FF, darkCyan = 0x808000;
    const struct {
        CWidget* captured;
        uint32_t color;
    } cases[] = {{nullptr, 0x00FF00}, {&button, 0x00FFFF}, {&window, 0xFFFF00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        app->TouchBegan(0, 10.0f, 10.0f);
        app->TouchMoved(20.0f, 10.0f, 10.0f, 10.0f);
        app->TouchMoved(30.0f, 12.0f, 20.0f, 10.0f);
        app->GetTouch(0).m_pWidget = c.captured;
        app->TouchBegan(0, 90.0f, 90.0f);  // one point: no trace
        engine->lines.clear();
        app->Render();
        // Two lines make the cross and two join the three points of the first touch. The cross
        // reaches 7 points each way from the newest point: 30 - 7 = 23 and 12 - 7 = 5.
        ASSERT_EQ(engine->lines.size(), 4u);
        EXPECT_EQ(engine->lines[0].a, Vector3(23.0f, 5.0f, 0.0f));  // the cross at (30, 12)
        EXPECT_EQ(engine->lines[0].b, Vector3(37.0f, 19.0f, 0.0f));
        EXPECT_EQ(engine->lines[1].a, Vector3(23.0f, 19.0f, 0.0f));
        EXPECT_EQ(engine->lines[0].colorA, red);
        // The newest segment comes first, dark cyan at its older end and red at the newest point.
        // The next one back has the colour of the case at its newer end.
        EXPECT_EQ(engine->lines[2].a, Vector3(20.0f, 10.0f, 0.0f));
        EXPECT_EQ(engine->lines[2].b, Vector3(30.0f, 12.0f, 0.0f));
        EXPECT_EQ(engine->lines[2].colorA, darkCyan);
        EXPECT_EQ(engine->lines[2].colorB, red);
        EXPECT_EQ(engine->lines[3].a, Vector3(10.0f, 10.0f, 0.0f));
        EXPECT_EQ(engine->lines[3].colorB, c.color);
        app->CancelTouches(nullptr);
    }
    // The flags are global, so the default has to come back for the tests that follow.
    RenderFlags = kDefaultRenderFlags;
    CAppEngine::m_pApp = nullptr;
}

TEST(AppEngineSeed, SeedIsTheWholeSecondsOfTheClockModuloTheRange) {
    plat::testing::ManualClock clock(1700001234.75);
    CAppEngine::m_pResource = new ResourceLumo();
    // The fraction is dropped, and 1700001234 modulo 10000 is 1234.
    EXPECT_EQ(CAppEngine::SeedRandom(10000), 1234);
    // The return value alone would not show that the generator was seeded, so its first number has
    // to equal the one that follows srand(1234).
    const int first = std::rand();
    std::srand(1234);
    EXPECT_EQ(std::rand(), first);
    delete CAppEngine::m_pResource;
    CAppEngine::m_pResource = nullptr;
}

}  // namespace
}  // namespace Hollo3D
