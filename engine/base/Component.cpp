/*
 * Forwards a component's enter, exit and update to the script engine when the component was made
 * under the guarded script type. The hooks share sendScriptEvent, which builds the event on the
 * stack and sends it at once.
 */
#include "engine/base/Component.h"

#include "engine/base/ScriptEngineManager.h"

namespace lumo2d {

namespace {

enum ComponentAction { kComponentOnEnter = 0, kComponentOnExit = 1, kComponentOnUpdate = 2 };

}  // namespace

Component::Component() {
    ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine();
    // Read once here; an engine set later does not change this component's type.
    m_scriptType = engine != nullptr ? engine->getScriptType() : kScriptTypeNone;
}

Component::~Component() = default;

void Component::onEnter() {
    if (m_scriptType == kScriptTypeGuarded) {
        sendScriptEvent(this, kComponentOnEnter);
    }
}

void Component::onExit() {
    if (m_scriptType == kScriptTypeGuarded) {
        sendScriptEvent(this, kComponentOnExit);
    }
}

void Component::update(float) {
    if (m_scriptType == kScriptTypeGuarded) {
        sendScriptEvent(this, kComponentOnUpdate);
    }
}

bool Component::serialize(void*) {
    return true;
}

void Component::sendScriptEvent(Component* component, int action) {
    ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine();
    if (engine == nullptr) {
        return;
    }
    // The mark is used up by one call, so the next one is sent again.
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return;
    }
    BasicScriptData data{component, &action};
    ScriptEvent event{kComponentEvent, &data};
    engine->sendEvent(&event);
}

}  // namespace lumo2d
