// The attribute, audio and controller components: records in both forms, with music on OpenAL's
// null output, and the input switches against the director's event dispatcher.

#include "engine/2d/Node.h"
#include "engine/audio/LDAudioManager.h"
#include "engine/audio/LDLongAudioSource.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/Device.h"
#include "engine/studio/components/ComAttribute.h"
#include "engine/studio/components/ComAudio.h"
#include "engine/studio/components/ComController.h"
#include "engine/studio/components/tests/ComponentFixture.h"
#include "platform/media/AudioSession.h"
#include "tests/support/engine/ScriptedAccelerometer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lumostudio {
namespace {

// A component record; the binary form keeps the positions its readers use (class 1, name 2, the
// resource at 3 and at 4, loop 5).
struct RecordText {
    // A row with three values means resource type "0" and no loop key in the JSON form. Pass "" as
    // the fourth to leave the resource type out as well.
    RecordText(std::string className, std::string name, std::string path, std::string resourceType = "0",
               std::string loop = "")
        : className(std::move(className)),
          name(std::move(name)),
          path(std::move(path)),
          resourceType(std::move(resourceType)),
          loop(std::move(loop)) {}

    std::string className;
    std::string name;  // empty: none
    std::string path;
    std::string resourceType;  // empty: none
    std::string loop;          // empty: none

    // Values are joined unescaped, so they may not hold quotes or backslashes. Resource type and
    // loop are written as numbers, and an empty name, type or loop leaves its key out, which is
    // how the tests reach the components' fallbacks.
    std::string json() const {
        std::string text = R"({"classname": ")" + className + R"(")";
        if (!name.empty()) {
            text += R"(, "name": ")" + name + R"(")";
        }
        text += R"(, "fileData": {"path": ")" + path + R"(")";
        if (!resourceType.empty()) {
            text += R"(, "resourceType": )" + resourceType;
        }
        text += "}";
        if (!loop.empty()) {
            text += R"(, "loop": )" + loop;
        }
        return text + "}";
    }

    // Writes the same resource under both attribute and fileData, so one text serves either
    // reader. No key can be left out here, so an absent type or loop becomes "0" and an absent
    // name an empty string.
    std::string binary() const {
        const std::string resource = R"({"path": ")" + path + R"(", "plistFile": "", "resourceType": ")" +
                                     (resourceType.empty() ? "0" : resourceType) + R"("})";
        return R"({"__type": "Component", "classname": ")" + className + R"(", "name": ")" + name +
               R"(", "attribute": )" + resource + R"(, "fileData": )" + resource + R"(, "loop": ")" +
               (loop.empty() ? "0" : loop) + R"("})";
    }
};

class SceneComponents : public testing::ComponentFixture {
protected:
    // The audio session is shared by the whole process, so it is reset before each test as well as
    // after, and no state from an earlier one is carried in.
    void SetUp() override {
        ComponentFixture::SetUp();
        plat::media::AudioSession::sharedInstance().resetForTesting();
    }
    // The engine is ended while the session is still as the test left it, then the session is
    // reset, and the base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        ::SimpleAudioEngine::end();
        plat::media::AudioSession::sharedInstance().resetForTesting();
        ComponentFixture::TearDown();
    }

    // Gives null, with a failure naming the factory entry, when the name is unknown or makes
    // another type. Tests that go on to use the result should assert on it.
    template <typename T>
    T* make(const char* factoryName) {
        auto* component = dynamic_cast<T*>(lumo2d::ObjectFactory::getInstance()->createObject(factoryName));
        EXPECT_NE(component, nullptr) << factoryName;
        return component;
    }

    // The record exists just for this call, so what the tests read from the component later has to
    // be its own state.
    bool serialize(lumo2d::Component* component, bool binary, const RecordText& text) {
        auto made = record(binary, binary ? text.binary() : text.json());
        return component->serialize(made->data());
    }

    // A one-second tone, made by sox.
    std::string tone() {
        // The empty file is written to get a path in the test's folder; sox, which must be
        // installed, then overwrites it with a mono 16-bit sine of 440 Hz at 22050 samples a
        // second.
        const std::string path = write("tone.wav", "");
        const support::ProcessResult made =
            support::runProcess({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", path, "synth", "1", "sine", "440"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

    // Reaches the source behind the engine, since the loop count is read from there and not from
    // the component.
    static std::shared_ptr<LDLongAudioSource> music() {
        return ::SimpleAudioEngine::sharedEngine()->audioManager()->backgroundMusic();
    }

    lumo2d::EventDispatcher* dispatcher() const { return director->getEventDispatcher(); }
};

TEST_F(SceneComponents, AudioRecordsInBothForms) {
    const std::string track = tone();
    struct Case {
        const char* what;
        bool binary;
        RecordText text;
        bool result;
        std::string name;  // after serialize
        bool playing;
        // -1 repeats without end and 0 plays the track once; looked at only when music is playing.
        long loops;
        std::string file;
    };
    // Without a resource type the record is refused before its name is taken, so the default
    // LMComAudio stays. An unknown class still leaves its name behind, but no file, and its result
    // depends on the form: false for JSON, true for binary. An effect keeps its file without
    // starting the music.
    const Case cases[] = {
        {"no resource type", false, {"LMBackgroundAudio", "bgm", track, ""}, false, "LMComAudio", false, 0, ""},
        {"loop 1", false, {"LMBackgroundAudio", "bgm", track, "0", "1"}, true, "bgm", true, -1, track},
        {"loop 0", false, {"LMBackgroundAudio", "bgm", track, "0", "0"}, true, "bgm", true, 0, track},
        {"no loop, no name", false, {"LMBackgroundAudio", "", track}, true, "LMBackgroundAudio", true, 0, track},
        {"binary effect", true, {"LMComAudio", "sfx", track}, true, "sfx", false, 0, track},
        {"binary loop", true, {"LMBackgroundAudio", "bgm", track, "0", "1"}, true, "bgm", true, -1, track},
        {"unknown class", false, {"LMOther", "x", track}, false, "x", false, 0, ""},
        {"unknown class, binary", true, {"LMOther", "x", track}, true, "x", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComAudio* audio = make<ComAudio>("ComAudio");
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(serialize(audio, c.binary, c.text), c.result);
        EXPECT_EQ(audio->getName(), c.name);
        EXPECT_EQ(audio->getFile(), c.file);
        EXPECT_EQ(::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying(), c.playing);
        if (c.playing) {
            EXPECT_EQ(music()->numberOfLoops(), c.loops);
            // A record with loop 1 gives -1 loops and isLoop true; loop 0, or none, gives 0 and
            // false.
            EXPECT_EQ(audio->isLoop(), c.loops != 0);
        }
        // The engine is shared between the rows, so music still playing here would be taken for
        // the next row's.
        audio->onExit();
        EXPECT_FALSE(::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    }
}

TEST_F(SceneComponents, LeavingTheNodeStopsTheMusic) {
    lumo2d::Node* node = lumo2d::Node::create();
    scene->addChild(node);
    ComAudio* audio = make<ComAudio>("ComAudio");
    // The track loops, so it cannot simply run out after its one second and make the last check
    // pass by itself.
    ASSERT_TRUE(serialize(audio, false, {"LMBackgroundAudio", "bgm", tone(), "0", "1"}));
    node->addComponent(audio);
    EXPECT_TRUE(::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    // The name comes from the record, so this also depends on serialize having stored it.
    node->removeComponent("bgm");
    EXPECT_FALSE(::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
}

TEST_F(SceneComponents, AttributeFiles) {
    write("attributes/good.json", R"({"speed": 3})");
    // The text stops before the value, so the file exists but does not parse, unlike missing.json,
    // which is never written.
    write("attributes/bad.json", R"({"speed": )");
    const std::string folder = write("attributes/.keep", "");
    // Keeps the trailing slash: a path ending in attributes/.keep gives one ending in attributes/,
    // ready for a file name.
    const std::string base = folder.substr(0, folder.rfind('/') + 1);
    struct Case {
        bool binary;
        std::string path;
        bool result;
    };
    for (const Case& c : {Case{false, base + "good.json", true}, Case{true, base + "good.json", true},
                          Case{false, base + "bad.json", false}, Case{false, base + "missing.json", false},
                          Case{true, base + "missing.json", false}}) {
        SCOPED_TRACE(c.path + (c.binary ? " binary" : " json"));
        ComAttribute* attribute = make<ComAttribute>("ComAttribute");
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(serialize(attribute, c.binary, {"LMComAttribute", "attr", c.path}), c.result);
        if (c.result) {
            // Reading the value back shows that the file's contents, and not merely its presence,
            // reached the component.
            EXPECT_EQ(attribute->document()["speed"].GetInt(), 3);
        }
    }
}

// Counts the owner's updates.
class CountingNode : public lumo2d::Node {
public:
    // The node is autoreleased, so a caller has to add it to a parent or retain it before the pool
    // is next drained.
    static CountingNode* create() {
        auto* node = new CountingNode();
        node->init();
        node->autorelease();
        return node;
    }
    void update(float delta) override {
        Node::update(delta);
        ++updates;
    }
    int updates = 0;
};

TEST_F(SceneComponents, ControllerMakesItsOwnerUpdateEveryFrame) {
    CountingNode* node = CountingNode::create();
    scene->addChild(node);
    ComController* controller = make<ComController>("ComController");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getName(), "LMComController");
    // A controller needs nothing from a record, so a null one is accepted.
    EXPECT_TRUE(controller->serialize(nullptr));
    node->addComponent(controller);
    tick();
    tick();
    // Neither the node nor the test schedules an update, so the count can come only from adding
    // the controller; exactly 2 after two ticks also rules out a double registration.
    EXPECT_EQ(node->updates, 2);
}

TEST_F(SceneComponents, TouchSwitches) {
    ComController* controller = make<ComController>("ComController");
    // The controller has no owner and the ticks below drain the pool, so the test holds its own
    // reference until the end.
    controller->retain();
    const std::string allAtOnce = lumo2d::EventListenerTouchAllAtOnce::LISTENER_ID;
    const std::string oneByOne = lumo2d::EventListenerTouchOneByOne::LISTENER_ID;

    controller->setTouchPriority(5);  // touch off: only stored
    EXPECT_EQ(controller->getTouchPriority(), 5);
    EXPECT_EQ(dispatcher()->getListenerCount(allAtOnce), 0u);

    controller->setTouchEnabled(true);
    // Repeated on purpose: switching on what is already on must not register a second listener.
    controller->setTouchEnabled(true);
    EXPECT_EQ(dispatcher()->getListenerCount(allAtOnce), 1u);
    EXPECT_EQ(controller->touchListener()->getFixedPriority(), 5);

    controller->setTouchPriority(7);  // touch on: registered again at the new priority
    EXPECT_EQ(controller->touchListener()->getFixedPriority(), 7);
    tick();  // the dispatcher erases removed listeners when it is not dispatching
    EXPECT_EQ(dispatcher()->getListenerCount(allAtOnce), 1u);

    // Changing the mode while touch is on moves the registration from one listener kind to the
    // other; the tick lets the old one be erased before counting.
    controller->setTouchMode(1);
    tick();
    EXPECT_EQ(dispatcher()->getListenerCount(allAtOnce), 0u);
    EXPECT_EQ(dispatcher()->getListenerCount(oneByOne), 1u);
    EXPECT_TRUE(dynamic_cast<lumo2d::EventListenerTouchOneByOne*>(controller->touchListener())->isSwallowTouches());

    controller->setTouchEnabled(false);
    EXPECT_EQ(controller->touchListener(), nullptr);
    controller->release();
}

TEST_F(SceneComponents, DestroyedControllerLeavesAnotherUsersAccelerometerOn) {
    support::ScriptedAccelerometer accelerometer;
    ComController* mine = make<ComController>("ComController");
    // With this reference and the pool's, the release below does not destroy the controller; the
    // tick after it does.
    mine->retain();
    mine->setAccelerometerEnabled(true);
    EXPECT_TRUE(accelerometer.isRunning());
    mine->release();
    tick();  // the pool lets go: it switched the accelerometer on, so destroying it switches it off
    EXPECT_FALSE(accelerometer.isRunning());

    lumo2d::Device::setAccelerometerEnabled(true);               // another user
    ComController* idle = make<ComController>("ComController");  // destroyed by the next tick's pool
    // Gives the controller one input of its own to switch off when destroyed, so the check shows
    // that it leaves alone the accelerometer it never switched on.
    idle->setKeypadEnabled(true);
    tick();
    EXPECT_TRUE(accelerometer.isRunning());
    // The switch belongs to the device and not to a controller, so the test turns it off again
    // itself.
    lumo2d::Device::setAccelerometerEnabled(false);
}

}  // namespace
}  // namespace lumostudio
