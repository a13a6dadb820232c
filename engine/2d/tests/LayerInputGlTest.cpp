// Layers hearing input in a running scene on Mesa: gestures through the EAGL view, samples from a
// scripted accelerometer, and keyboard events the test dispatches itself.

#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/Acceleration.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/engine/ScriptedAccelerometer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// A layer that logs its callbacks as "<name>.<callback>", then runs the default.
class RecordingLayer : public Layer {
public:
    // Hands the new layer to the autorelease pool, so it lives on only if something retains it, as
    // a parent does when the layer is added as a child.
    static RecordingLayer* create(Log* log, const std::string& name) {
        auto* layer = new RecordingLayer(log, name);
        layer->init();
        layer->autorelease();
        return layer;
    }

    // The default's answer must be returned: it decides whether this layer goes on to hear the
    // touch move and end.
    bool onTouchBegan(Touch* touch, Event* event) override {
        record("touchBegan");
        return Layer::onTouchBegan(touch, event);
    }
    void onTouchMoved(Touch* touch, Event* event) override {
        record("touchMoved");
        Layer::onTouchMoved(touch, event);
    }
    void onTouchEnded(Touch* touch, Event* event) override {
        record("touchEnded");
        Layer::onTouchEnded(touch, event);
    }
    // The one all-at-once callback recorded. Moves and ends in that mode leave no entry, so a tap
    // logs a single line.
    void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) override {
        record("touchesBegan");
        Layer::onTouchesBegan(touches, event);
    }
    void onAcceleration(Acceleration* acceleration, Event* event) override {
        // std::to_string writes six decimals, so a sample of 0.5 is logged as "acceleration
        // 0.500000".
        record("acceleration " + std::to_string(acceleration->x));
        Layer::onAcceleration(acceleration, event);
    }
    void onKeyReleased(EventKeyboard::KeyCode key, Event* event) override {
        record("keyReleased " + std::to_string(static_cast<int>(key)));
        Layer::onKeyReleased(key, event);
    }

    // Opens the base class's listener to the tests, which compare its address across rebuilds and
    // expect null while touch is disabled.
    EventListener* touchListener() const { return m_touchListener; }

private:
    RecordingLayer(Log* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void record(const std::string& what) { m_log->push_back(m_name + "." + what); }

    // Not owned; the log has to outlive every layer that writes to it.
    Log* m_log;
    std::string m_name;
};

// A 480x320 view running a scene; layers added to it enter at once.
class LayerInputGl : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        view.run(scene);
        view.tick();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // scene that never started.
        ASSERT_TRUE(scene->isRunning());
    }
    RecordingLayer* addLayer(const std::string& name, int z = 0) {
        RecordingLayer* layer = RecordingLayer::create(&log, name);
        scene->addChild(layer, z);
        return layer;
    }
    size_t listeners(const std::string& id) const {
        return view.director()->getEventDispatcher()->getListenerCount(id);
    }

    // Declared before the view and therefore destroyed after it, so layers released along with the
    // view never hold a dangling log pointer.
    Log log;
    support::EngineView view{480, 320};
    Scene* scene = nullptr;
};

TEST_F(LayerInputGl, EachEnableMakesOneTouchListenerOfTheModeLastSet) {
    RecordingLayer* layer = addLayer("layer");
    EXPECT_EQ(layer->getContentSize().width, 480);
    layer->setTouchEnabled(true);
    // Enabling twice must not register a second listener; otherwise the count would be 2 and the
    // tap would be logged twice.
    layer->setTouchEnabled(true);
    EXPECT_EQ(listeners(EventListenerTouchAllAtOnce::LISTENER_ID), 1u);
    view.tap(Vec2(240, 160));
    EXPECT_THAT(log, ElementsAre("layer.touchesBegan"));

    EventListener* first = layer->touchListener();
    first->retain();  // so that a new listener cannot take its address
    layer->setTouchEnabled(false);
    EXPECT_EQ(listeners(EventListenerTouchAllAtOnce::LISTENER_ID), 0u);
    layer->setTouchEnabled(true);
    // Disabling dropped the old listener, so enabling has to build another one instead of bringing
    // the first back.
    EXPECT_NE(layer->touchListener(), first);
    first->release();
    log.clear();
    view.tap(Vec2(240, 160));
    EXPECT_THAT(log, ElementsAre("layer.touchesBegan"));

    layer->setTouchEnabled(false);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);  // only stored
    EXPECT_EQ(listeners(EventListenerTouchOneByOne::LISTENER_ID), 0u);
    EXPECT_EQ(layer->touchListener(), nullptr);
    layer->setTouchEnabled(true);
    EXPECT_EQ(listeners(EventListenerTouchOneByOne::LISTENER_ID), 1u);
    EXPECT_EQ(listeners(EventListenerTouchAllAtOnce::LISTENER_ID), 0u);
    log.clear();
    view.tap(Vec2(240, 160));
    // One by one, the same tap gives two entries, because both the begin and the end callbacks are
    // recorded in this mode.
    EXPECT_THAT(log, ElementsAre("layer.touchBegan", "layer.touchEnded"));
}

TEST_F(LayerInputGl, ASwallowingLayerKeepsItsTouchesFromTheLayerBelow) {
    RecordingLayer* below = addLayer("below", 0);
    RecordingLayer* above = addLayer("above", 1);
    for (RecordingLayer* layer : {below, above}) {
        // The mode is set before enabling, since it is read when the listener is made.
        layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        layer->setTouchEnabled(true);
    }
    view.drag(Vec2(100, 100), Vec2(120, 110));
    // The layer with the higher z is asked first, and it swallows without being told to, so the
    // one below hears nothing.
    EXPECT_THAT(log, ElementsAre("above.touchBegan", "above.touchMoved", "above.touchEnded"));

    above->setSwallowsTouches(false);  // rebuilds the listener
    // Still one listener for each of the two layers: the rebuild replaced the old one and did not
    // add to it.
    EXPECT_EQ(listeners(EventListenerTouchOneByOne::LISTENER_ID), 2u);
    log.clear();
    view.drag(Vec2(100, 100), Vec2(120, 110));
    // Each phase of the drag reaches both layers, the upper one first, before the next phase
    // begins.
    EXPECT_THAT(log, ElementsAre("above.touchBegan", "below.touchBegan", "above.touchMoved", "below.touchMoved",
                                 "above.touchEnded", "below.touchEnded"));
}

TEST_F(LayerInputGl, SamplesAndIntervalsReachARunningEnabledLayer) {
    support::ScriptedAccelerometer accelerometer;
    RecordingLayer* layer = RecordingLayer::create(&log, "layer");
    // Enabling before the layer is in the scene already starts the accelerometer, while an
    // interval set at that point is lost.
    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerInterval(0.5);  // not running yet: dropped
    EXPECT_TRUE(accelerometer.isRunning());
    scene->addChild(layer);
    layer->setAccelerometerInterval(0.25);
    // Had the earlier 0.5 been kept for later, it would show up here ahead of 0.25.
    EXPECT_THAT(accelerometer.intervals(), ElementsAre(0.25));

    accelerometer.inject({0.5, 0, -1, 1});
    // Advancing the clock by zero is enough to deliver the sample; no time has to pass.
    view.clock().advance(0);
    EXPECT_THAT(log, ElementsAre("layer.acceleration 0.500000"));

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(accelerometer.isRunning());
    layer->setAccelerometerInterval(0.1);
    accelerometer.inject({0.75, 0, -1, 2});
    view.clock().advance(0);
    // Still the one entry from before: the 0.75 sample did not reach the disabled layer, and the
    // 0.1 interval was dropped as well.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(accelerometer.intervals().size(), 1u);
}

TEST_F(LayerInputGl, KeysReachALayerOnlyWhileItsKeyboardIsEnabled) {
    RecordingLayer* layer = addLayer("layer");
    EventDispatcher* dispatcher = view.director()->getEventDispatcher();
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_MENU, true);

    // Sent while the keyboard is still disabled, so it must leave no trace in the log.
    dispatcher->dispatchEvent(&released);
    layer->setKeyboardEnabled(true);
    // Keyboard and keypad name the same switch: it is turned on through one, read through the
    // other and later turned off through the keypad setter.
    EXPECT_TRUE(layer->isKeypadEnabled());
    // The press leaves no entry, as the recording layer overrides only the release callback.
    dispatcher->dispatchEvent(&pressed);
    dispatcher->dispatchEvent(&released);
    layer->setKeypadEnabled(false);
    dispatcher->dispatchEvent(&released);
    // Of the three releases sent, only the middle one fell while the keyboard was enabled. The 1
    // is KEY_BACK as an integer.
    EXPECT_THAT(log, ElementsAre("layer.keyReleased 1"));
}

}  // namespace
}  // namespace lumo2d
