/*
 * Drives the director tick by tick and checks what a frame does, in which order, and how pausing,
 * stopping and ending change it. The first tick after a start or resume has no time step and is
 * skipped, so a scene is entered and drawn on the second; most frame counts here rest on that.
 * Ending is split in two: end() lets the current frame finish and the next tick purges. The
 * fixture's log, the recorded GL calls, and the lists of time steps and events are the evidence.
 */
#include "engine/base/tests/DirectorFixture.h"
#include "engine/base/tests/LoggedRef.h"

#include "engine/base/DisplayLinkDirector.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumo2d::testing {
namespace {

using ::testing::ElementsAre;

// A timer target that counts its firings.
class TimerProbe : public Ref {
public:
    // Takes the time step because a scheduler selector must have that signature; only the number
    // of calls matters.
    void fire(float) { ++fired; }
    int fired = 0;
};

// Adds watchers to the fixture that a test turns on itself. Scene life cycle and updates go into
// the shared log, so their relative order can be checked, while the director's events go into a
// separate list.
class DirectorLoop : public DirectorFixture {
protected:
    // Logs "update <dt>" from a per-frame callback, and the director's custom events by name.
    void watchFrames() {
        director->getScheduler()->schedulePerFrame(
            [this](float dt) {
                deltas.push_back(dt);
                log.push_back("update");
                // The flag is cleared before end(), so one request ends the director once, even if
                // this callback runs again.
                if (endInNextUpdate) {
                    endInNextUpdate = false;
                    director->end();
                }
            },
            this, 0, false);
        for (const char* name : {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW,
                                 Director::EVENT_PROJECTION_CHANGED}) {
            auto* listener = EventListenerCustom::create(
                name, [this](EventCustom* event) { events.push_back(event->getEventName()); });
            director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        }
    }

    // The scene is autoreleased and the pointer here does not own it, so it is valid only while
    // the director keeps the scene.
    void runScene() {
        scene = RecordingScene::create(&log);
        director->runWithScene(scene);
    }

    // A running scene entered two ticks ago, a per-frame callback and an every-frame timer.
    void runWithTimerAndUpdate() {
        // Leaves exactly one time step recorded and one frame drawn, because the first of the two
        // ticks is skipped. The tests below count on from there.
        watchFrames();
        director->getScheduler()->schedule(static_cast<SEL_SCHEDULE>(&TimerProbe::fire), &probe, 0, false);
        runScene();
        tick();
        tick();
    }

    TimerProbe probe;
    RecordingScene* scene = nullptr;
    bool endInNextUpdate = false;
    std::vector<float> deltas;
    std::vector<std::string> events;
};

TEST_F(DirectorLoop, FirstTickIsSkippedAndTheSecondEntersAndDrawsTheScene) {
    watchFrames();
    runScene();
    // Installing the view already made GL calls, and those must not count as part of a frame.
    gl.clearCalls();

    tick();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(gl.callsStartingWith("glClear(").empty());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(view->swaps, 0);

    tick();
    // The update comes before onEnter: the scheduler runs first, and only then does the waiting
    // scene replace the running one and get drawn.
    EXPECT_THAT(log, ElementsAre("update", "onEnter", "onEnterTransitionDidFinish", "visit"));
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_NEAR(deltas[0], 1.0 / 60, 1e-6);
    EXPECT_THAT(gl.callsStartingWith("glClear("), ElementsAre("glClear(0x4000)"));
    // The projection event is watched too but must not appear. The one from installing the view
    // came before the listeners, and a plain frame sends none.
    EXPECT_THAT(events, ElementsAre("director_after_update", "director_after_visit", "director_after_draw"));
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(view->swaps, 1);
    EXPECT_EQ(director->getRunningScene(), scene);
}

TEST_F(DirectorLoop, EachFrameFlushesItsClearAtOnce) {
    runScene();
    tick();
    gl.clearCalls();

    tick();
    tick();
    std::vector<std::string> clearsAndFlushes;
    for (const std::string& call : gl.calls()) {
        if (call.starts_with("glClear(") || call.starts_with("glFlush(")) {
            clearsAndFlushes.push_back(call);
        }
    }
    EXPECT_THAT(clearsAndFlushes, ElementsAre("glClear(0x4000)", "glFlush()", "glClear(0x4000)", "glFlush()"));
}

TEST_F(DirectorLoop, PausingKeepsDrawingButStopsUpdatesAndResumingSkipsOneFrame) {
    runWithTimerAndUpdate();
    ASSERT_EQ(deltas.size(), 1u);
    int firedBefore = probe.fired;
    unsigned framesBefore = director->getTotalFrames();

    director->pause();
    // Pausing lowers the rate to four frames a second instead of stopping the loop, so the scene
    // is still drawn.
    EXPECT_DOUBLE_EQ(application.getAnimationInterval(), 0.25);
    events.clear();
    tick(0.25);  // restarting the animation made this one zero
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(deltas.size(), 1u);
    EXPECT_EQ(probe.fired, firedBefore);
    // Three ticks but two frames, since the first had no time step.
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 2);
    // The after-update event is missing from both frames because a paused director skips its
    // updates.
    EXPECT_THAT(events, ElementsAre("director_after_visit", "director_after_draw", "director_after_visit",
                                    "director_after_draw"));

    // A second pause must change nothing. If it saved the current interval again, it would save
    // 0.25, and resume() would bring that back instead of 1/60.
    director->pause();
    director->resume();
    EXPECT_DOUBLE_EQ(application.getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isPaused());
    unsigned framesAtResume = director->getTotalFrames();
    tick();
    // The tick after resuming is skipped, so the time spent paused never reaches the callbacks as
    // one large step.
    EXPECT_EQ(director->getTotalFrames(), framesAtResume);
    EXPECT_EQ(deltas.size(), 1u);
    tick();
    EXPECT_EQ(director->getTotalFrames(), framesAtResume + 1);
    EXPECT_EQ(deltas.size(), 2u);
    EXPECT_GT(probe.fired, firedBefore);
}

TEST_F(DirectorLoop, ObjectsAutoreleasedWhileStoppedGoAtTheEndOfTheFirstTickAfterTheRestart) {
    runScene();
    tick();
    tick();
    // Stopping and starting the animation belong to the derived class, while getInstance() hands
    // out the base type.
    auto* displayLink = static_cast<DisplayLinkDirector*>(director);
    displayLink->stopAnimation();
    DeathLog deaths;
    LoggedRef::create(&deaths, "stopped");
    unsigned frames = director->getTotalFrames();

    // While stopped, ticks neither draw nor empty the autorelease pool, so the object stays alive.
    tick();
    tick();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(director->getTotalFrames(), frames);

    displayLink->startAnimation();
    tick();
    // Emptying the pool does not depend on drawing: it happens even in a tick whose frame is
    // skipped.
    EXPECT_THAT(deaths, ElementsAre("stopped"));
    EXPECT_EQ(director->getTotalFrames(), frames);  // the first frame after starting is skipped
}

TEST_F(DirectorLoop, EndingInAFrameFinishesItAndThePurgeComesNextTick) {
    runWithTimerAndUpdate();

    endInNextUpdate = true;
    log.clear();
    tick();
    // end() was called from the update, yet the scene is still visited and the buffers are
    // swapped. No exit is logged, because the purge has not begun.
    EXPECT_THAT(log, ElementsAre("update", "visit"));
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(view->swaps, 2);

    // What the purge has done by the time it ends the view.
    bool dispatcherEnabled = true;
    // The start values of this and of dispatcherEnabled are the opposite of what is expected, so
    // the test fails if onEnd never runs.
    int firedAtEnd = -1;
    size_t updatesAtEnd = 0;
    // Called from the view's end() in the middle of the purge, when the director still exists. It
    // captures locals by reference, so the purge must happen before this test returns.
    view->onEnd = [&] {
        Director* purging = Director::getExistingInstance();
        dispatcherEnabled = purging->getEventDispatcher()->isEnabled();
        EXPECT_EQ(purging->getRunningScene(), nullptr);
        int before = probe.fired;
        size_t updatesBefore = deltas.size();
        // Driving the scheduler by hand shows that the timer and the per-frame callback are
        // already gone; either would raise its count if it were still scheduled.
        purging->getScheduler()->update(1.0f);
        firedAtEnd = probe.fired - before;
        updatesAtEnd = deltas.size() - updatesBefore;
    };
    DeathLog deaths;
    LoggedRef::create(&deaths, "pending");
    // Counted with the pending object in the pool. The purging tick must leave the pool alone, so
    // the count stays equal and the object dies only at the explicit clear().
    size_t pooled = PoolManager::getInstance()->getCurrentPool()->getObjectCount();
    log.clear();

    tick();
    // The scene is taken down completely before the view ends, and this tick has neither an update
    // nor a visit.
    EXPECT_THAT(log, ElementsAre("onExit", "cleanup", "scene destroyed", "view end"));
    EXPECT_FALSE(dispatcherEnabled);
    EXPECT_EQ(firedAtEnd, 0);
    EXPECT_EQ(updatesAtEnd, 0u);
    EXPECT_EQ(Director::getExistingInstance(), nullptr);
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getObjectCount(), pooled);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_THAT(deaths, ElementsAre("pending"));

    // A new director starts from nothing. The fixture's member still holds the old address, so
    // everything from here goes through this pointer; TearDown looks up the existing instance and
    // ends this one.
    lumo2d::Director* next = lumo2d::Director::getInstance();
    EXPECT_EQ(next->getTotalFrames(), 0u);
    EXPECT_EQ(next->getRunningScene(), nullptr);
    EXPECT_EQ(next->getOpenGLView(), nullptr);
}

TEST_F(DirectorLoop, ProjectionsFor480x320) {
    ASSERT_EQ(director->getProjection(), lumo2d::Director::Projection::_3D);
    EXPECT_TRUE(director->getWinSize().equals(Size(480, 320)));
    EXPECT_TRUE(director->getWinSizeInPixels().equals(Size(480, 320)));

    // The eye stands over the middle of the view, at (240, 160), about 276.7 away. The far plane
    // lies half the view's height beyond that distance, and 1.5 is 480 / 320.
    float zeye = 320 / 1.1566f;
    Mat4 perspective;
    Mat4 lookAt;
    Mat4::createPerspective(60, 1.5f, 10, zeye + 160, &perspective);
    Mat4::createLookAt(Vec3(240, 160, zeye), Vec3(240, 160, 0), Vec3(0, 1, 0), &lookAt);
    Mat4 expected = perspective * lookAt;
    const Mat4& projection = director->getMatrix(lumo2d::Director::MatrixStackType::PROJECTION);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection.m[i], expected.m[i], 1e-5) << "element " << i;
    }

    gl.clearCalls();
    director->setProjection(lumo2d::Director::Projection::_2D);
    EXPECT_THAT(gl.callsStartingWith("glViewport("), ElementsAre("glViewport(0, 0, 480, 320)"));
    // View points count y downwards from the top and GL counts upwards from the bottom, so y = 0
    // becomes 320 and y = 320 becomes 0, while x stays.
    Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 320, 1e-3);
    Vec2 bottomRight = director->convertToGL(Vec2(480, 320));
    EXPECT_NEAR(bottomRight.x, 480, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
}

TEST_F(DirectorLoop, InstallingTheViewSetsTheGLDefaults) {
    // Only the presence of these calls is checked; others may come between them, in whatever
    // order.
    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf({"glEnable(0xBE2)", "glBlendFunc(0x1, 0x303)", "glDisable(0xB71)",
                                                     "glClearColor(0, 0, 0, 1)"}));
    EXPECT_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());

    gl.clearCalls();
    director->setOpenGLView(view);  // the same view again changes nothing
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(DirectorLoop, MatrixStacksIgnoreUnknownSelectors) {
    using Type = lumo2d::Director::MatrixStackType;
    // A translation sits in elements 12 to 14 of the matrix, so m[12] reads back the 1 and m[14]
    // the 3.
    Mat4 moved;
    moved.translate(1, 2, 3);
    director->loadMatrix(Type::MODELVIEW, moved);
    auto unknown = static_cast<Type>(7);
    director->pushMatrix(unknown);
    director->loadIdentityMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(unknown).m[12], 1.0f);  // reads the model-view top

    director->pushMatrix(Type::TEXTURE);
    // Replaces only the pushed copy, so the pop brings back the matrix below it, with 0 in that
    // place.
    director->loadMatrix(Type::TEXTURE, moved);
    EXPECT_EQ(director->getMatrix(Type::TEXTURE).m[14], 3.0f);
    director->popMatrix(Type::TEXTURE);
    EXPECT_EQ(director->getMatrix(Type::TEXTURE).m[14], 0.0f);
}

// With no view there is no design size to convert by: the point comes back as given.
TEST(DirectorWithoutView, ConvertToGLRefusesWithALogLine) {
    // No fixture here, so this creates a director without a view. It relies on earlier tests
    // having purged theirs.
    Director* director = Director::getInstance();
    ASSERT_EQ(director->getOpenGLView(), nullptr);
    ::testing::internal::CaptureStdout();
    Vec2 point = director->convertToGL(Vec2(12, 34));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumo2d: Director::convertToGL: no GL view is set\n");
    EXPECT_EQ(point.x, 12);
    EXPECT_EQ(point.y, 34);
    // Ends and purges by hand, as there is no TearDown to do it; otherwise the instance would
    // remain for later tests.
    director->end();
    director->mainLoop();
    EXPECT_EQ(Director::getExistingInstance(), nullptr);
}

}  // namespace
}  // namespace lumo2d::testing
