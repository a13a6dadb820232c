/*
 * Keeps one manager, made on first use, behind an atomic pointer, and passes node events to the
 * engine it owns. The senders call that engine without a null test, so one must be set before they
 * run; currentScriptEngine copes with neither existing.
 */
#include "engine/base/ScriptEngineManager.h"

#include <atomic>

namespace lumo2d {

namespace {
// Atomic because Refs die on the texture loader thread too, and their destructors look here.
std::atomic<ScriptEngineManager*> s_instance{nullptr};

// The event points at this call's own action and data, so the pointers are good only until
// sendEvent returns.
int sendNodeEvent(Node* node, int action) {
    BasicScriptData data{node, &action};
    ScriptEvent event{kNodeEvent, &data};
    return ScriptEngineManager::getInstance()->getScriptEngine()->sendEvent(&event);
}
}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    ScriptEngineManager* manager = s_instance.load(std::memory_order_acquire);
    if (manager == nullptr) {
        manager = new ScriptEngineManager();
        s_instance.store(manager, std::memory_order_release);
    }
    return manager;
}

void ScriptEngineManager::destroyInstance() {
    // Emptying the pointer before the delete means later loads see null, and a second call deletes
    // nothing.
    delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
}

ScriptEngineProtocol* ScriptEngineManager::currentScriptEngine() {
    ScriptEngineManager* manager = s_instance.load(std::memory_order_acquire);
    return manager != nullptr ? manager->m_scriptEngine : nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    delete m_scriptEngine;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Setting the same engine again must not delete it.
    if (engine != m_scriptEngine) {
        delete m_scriptEngine;
        m_scriptEngine = engine;
    }
}

bool ScriptEngineManager::sendNodeEventGuarded(Node* node, int action) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (engine->isCalledFromScript()) {
        // The flag is used up here, so one event is skipped; the extended variant leaves it set.
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventGuardedExtended(Node* node, int action) {
    if (getInstance()->getScriptEngine()->isCalledFromScript()) {
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

void ScriptEngineManager::sendNodeEventDirect(Node* node, int action) {
    sendNodeEvent(node, action);
}

}  // namespace lumo2d
