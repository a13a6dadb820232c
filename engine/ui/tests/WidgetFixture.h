#pragma once
// The fixture of every widget test: the director at 480x320 on a manual clock, running a scene that
// widgets join at once, tick(dt) for one frame, and a finger that takes GL points (origin bottom
// left). WidgetFixture puts a recording GL view in the director and hands the finger's touches to
// that view's touch entry points. WidgetGlFixture (for suites ending in Gl) draws with Mesa into a
// buffer with depth 24 and stencil 8, which clipping panels need, touches through the EAGL view
// (view.tap and view.drag are there too) and compares frames with golden pictures. The focus state
// and the touch slots are reset around every test.

#include "engine/2d/Scene.h"
#include "engine/base/tests/DirectorFixture.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/ui/Widget.h"
#include "platform/gl/GLFunctions.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::ui::testing {

// Points and sizes as pairs, for exact comparisons in tests.
inline std::pair<float, float> xy(const Vec2& point) {
    return {point.x, point.y};
}
inline std::pair<float, float> wh(const Size& size) {
    return {size.width, size.height};
}

// One finger at a time: down at a point, moved to others, then up or cancelled where it is.
class Finger {
public:
    enum class Phase { DOWN, MOVE, UP, CANCEL };
    // Gets each step with the finger's identifier and the point in view points, origin top left.
    using Sink = std::function<void(Phase, intptr_t, float, float)>;

    Finger(float screenHeight, Sink sink) : m_screenHeight(screenHeight), m_sink(std::move(sink)) {}

    void down(Vec2 at) {
        ++m_id;
        step(Phase::DOWN, at);
    }
    void move(Vec2 at) { step(Phase::MOVE, at); }
    void up() { step(Phase::UP, m_at); }
    void cancel() { step(Phase::CANCEL, m_at); }

private:
    void step(Phase phase, Vec2 at) {
        m_at = at;
        m_sink(phase, m_id, at.x, m_screenHeight - at.y);
    }

    float m_screenHeight;
    Sink m_sink;
    intptr_t m_id = 0;
    Vec2 m_at;
};

class WidgetFixture : public lumo2d::testing::DirectorFixture {
protected:
    static constexpr float kWidth = 480;
    static constexpr float kHeight = 320;

    void SetUp() override {
        GLViewProtocol::resetTouchesForTesting();
        Widget::resetFocusForTesting();
        DirectorFixture::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();  // no time has passed since the start: the scene enters at the next tick
        tick();
        ASSERT_TRUE(scene->isRunning());
    }

    void TearDown() override {
        Widget::resetFocusForTesting();
        DirectorFixture::TearDown();
        GLViewProtocol::resetTouchesForTesting();
    }

    Scene* scene = nullptr;
    Finger finger{kHeight, [this](Finger::Phase phase, intptr_t id, float x, float y) {
                      switch (phase) {
                          case Finger::Phase::DOWN:
                              view->handleTouchesBegin(1, &id, &x, &y);
                              break;
                          case Finger::Phase::MOVE:
                              view->handleTouchesMove(1, &id, &x, &y);
                              break;
                          case Finger::Phase::UP:
                              view->handleTouchesEnd(1, &id, &x, &y);
                              break;
                          case Finger::Phase::CANCEL:
                              view->handleTouchesCancel(1, &id, &x, &y);
                              break;
                      }
                  }};
};

class WidgetGlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    void SetUp() override {
        Widget::resetFocusForTesting();
        GLint stencilBits = 0;
        plat::gl::api().glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        ASSERT_GE(stencilBits, 8) << "clipping does nothing without a stencil buffer";
        scene = Scene::create();
        view.run(scene);
        tick();
        ASSERT_TRUE(scene->isRunning());
    }

    void TearDown() override { Widget::resetFocusForTesting(); }

    void tick(double seconds = 1.0 / 60) { view.tick(seconds); }
    // The last frame drawn against tests/data/golden/<name>.png.
    ::testing::AssertionResult matchesGolden(const std::string& name) {
        view.finish();
        return support::matchesGolden(view.frame(), name);
    }

    support::EngineView view{kWidth, kHeight, {.depthFormat = support::EngineView::kDepth24Stencil8}};
    Scene* scene = nullptr;
    Finger finger{kHeight, [this](Finger::Phase phase, intptr_t id, float x, float y) {
                      const std::vector<PlatformTouch> touches{{id, x, y}};
                      switch (phase) {
                          case Finger::Phase::DOWN:
                              view.eaglView()->touchesBegan(touches);
                              break;
                          case Finger::Phase::MOVE:
                              view.eaglView()->touchesMoved(touches);
                              break;
                          case Finger::Phase::UP:
                              view.eaglView()->touchesEnded(touches);
                              break;
                          case Finger::Phase::CANCEL:
                              view.eaglView()->touchesCancelled(touches);
                              break;
                      }
                  }};
};

}  // namespace lumo2d::ui::testing
