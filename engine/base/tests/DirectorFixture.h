#pragma once
// A director driven by hand: a manual clock, the recording GL table, an application and a GL view
// that record what the director asks of them, and a scene that logs its life cycle. tick() moves the
// clock one frame and runs one display-link tick. The director is purged at the end if still alive.

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "platform/core/ManualClock.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d::testing {

using EventLog = std::vector<std::string>;

class RecordingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Remembered only: these tests run the main loop by hand, with no display link.
    void setAnimationInterval(double interval) override { animationInterval = interval; }
    double getAnimationInterval() const { return animationInterval; }

    double animationInterval = 0.0;
};

class RecordingGLView : public GLView {
public:
    explicit RecordingGLView(EventLog* log) : m_log(log) {}
    ~RecordingGLView() override { m_log->push_back("view destroyed"); }

    void end() override {
        m_log->push_back("view end");
        if (onEnd) {
            onEnd();
        }
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++swaps; }

    int swaps = 0;
    std::function<void()> onEnd;

private:
    EventLog* m_log;
};

class RecordingScene : public Scene {
public:
    static RecordingScene* create(EventLog* log) {
        auto* scene = new RecordingScene(log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~RecordingScene() override { m_log->push_back("scene destroyed"); }

    void onEnter() override {
        m_log->push_back("onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back("onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back("onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back("onExit");
        Scene::onExit();
    }
    void cleanup() override {
        m_log->push_back("cleanup");
        Scene::cleanup();
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        m_log->push_back("visit");
        Scene::visit(renderer, parentTransform, parentFlags);
    }

private:
    explicit RecordingScene(EventLog* log) : m_log(log) {}
    EventLog* m_log;
};

class DirectorFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        director = Director::getInstance();
        view = new RecordingGLView(&log);
        view->setFrameSize(480, 320);
        director->setOpenGLView(view);
    }

    void TearDown() override {
        if (Director::getExistingInstance() != nullptr) {
            Director::getExistingInstance()->end();
            Director::getExistingInstance()->mainLoop();
        }
        view->release();
    }

    void tick(double seconds = kFrame) {
        clock.advance(seconds);
        director->mainLoop();
    }

    plat::testing::ManualClock clock;
    support::RecordingGL gl;
    RecordingApplication application;
    EventLog log;
    Director* director = nullptr;
    RecordingGLView* view = nullptr;
};

}  // namespace lumo2d::testing
