#include "engine/base/Component.h"
#include "engine/base/Ref.h"
#include "engine/base/ScriptEngineManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d {
namespace {

// A plugged-in engine that writes down every call the engine makes to it.
class RecordingScriptEngine : public ScriptEngineProtocol {
public:
    RecordingScriptEngine(int type, std::vector<std::string>* calls) : m_type(type), m_calls(calls) {}
    ~RecordingScriptEngine() override { m_calls->push_back("deleted"); }

    int getScriptType() override { return m_type; }
    void removeScriptObjectByObject(Ref*) override { m_calls->push_back("removeScriptObject"); }
    void removeScriptHandler(int) override { m_calls->push_back("removeScriptHandler"); }
    int sendEvent(ScriptEvent* event) override {
        auto* data = static_cast<BasicScriptData*>(event->data);
        m_calls->push_back("event " + std::to_string(event->type) + " action " +
                           std::to_string(*static_cast<int*>(data->value)));
        return 1;
    }
    void setCalledFromScript(bool called) override { calledFromScript = called; }
    bool isCalledFromScript() override { return calledFromScript; }

    bool calledFromScript = false;

private:
    int m_type;
    std::vector<std::string>* m_calls;
};

class ScriptEngineManagerTest : public ::testing::Test {
protected:
    void TearDown() override { ScriptEngineManager::destroyInstance(); }
    RecordingScriptEngine* plugIn(int type) {
        auto* engine = new RecordingScriptEngine(type, &calls);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }
    std::vector<std::string> calls;
};

// Without an engine Refs live and die quietly; destroying the manager lets the next use make a new one.
TEST_F(ScriptEngineManagerTest, NoEngineMeansNoHooksAndDestroyStartsOver) {
    delete new Ref();
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    delete new Ref();

    plugIn(kScriptTypeNone);
    ScriptEngineManager::destroyInstance();
    EXPECT_EQ(calls, std::vector<std::string>{"deleted"});
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

// A dying Ref is reported when it carries a script object, or always to a guarded-type engine.
TEST_F(ScriptEngineManagerTest, DyingRefIsReportedOnlyWhenTheEngineHoldsIt) {
    struct Row {
        int engineType;
        int scriptId;
        bool reported;
    };
    for (const Row& row : {Row{kScriptTypeNone, 0, false}, Row{kScriptTypeDirect, 0, false},
                           Row{kScriptTypeDirect, 7, true}, Row{kScriptTypeGuarded, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << "type " << row.engineType << " script id " << row.scriptId);
        calls.clear();
        plugIn(row.engineType);
        calls.clear();
        Ref* object = new Ref();
        object->m_scriptId = row.scriptId;
        object->release();
        EXPECT_EQ(!calls.empty(), row.reported);
    }
}

// The guarded send swallows a call that came from script and clears that mark; the extended one keeps it.
TEST_F(ScriptEngineManagerTest, GuardedNodeEventsSkipCallsFromScript) {
    RecordingScriptEngine* engine = plugIn(kScriptTypeGuarded);
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventGuarded(nullptr, 3));
    ScriptEngineManager::sendNodeEventDirect(nullptr, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"event 0 action 3", "event 0 action 4"}));

    engine->calledFromScript = true;
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventGuardedExtended(nullptr, 1));
    EXPECT_TRUE(engine->calledFromScript);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventGuarded(nullptr, 1));
    EXPECT_FALSE(engine->calledFromScript);
    EXPECT_EQ(calls.size(), 2u);
}

// A component made while a guarded-type engine is plugged in reports enter, exit and update as
// component events, except for a call that came from script; under another type it reports nothing.
TEST_F(ScriptEngineManagerTest, ComponentHooksReachAGuardedEngine) {
    RecordingScriptEngine* engine = plugIn(kScriptTypeGuarded);
    Component component;
    component.onEnter();
    component.update(0.1f);
    engine->calledFromScript = true;
    component.onExit();
    EXPECT_FALSE(engine->calledFromScript);
    component.onExit();
    EXPECT_EQ(calls, (std::vector<std::string>{"event 10 action 0", "event 10 action 2", "event 10 action 1"}));

    ScriptEngineManager::destroyInstance();
    calls.clear();
    plugIn(kScriptTypeDirect);
    Component quiet;
    quiet.onEnter();
    quiet.update(0.1f);
    quiet.onExit();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace lumo2d
