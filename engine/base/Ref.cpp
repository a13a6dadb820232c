#include "engine/base/Ref.h"

#include "engine/base/PoolManager.h"
#include "engine/base/ScriptEngineManager.h"

#include <atomic>

namespace lumo2d {

namespace {
// The texture loader thread makes images too, so ids come from an atomic counter.
std::atomic<uint32_t> s_lastObjectId{0};
}  // namespace

Ref::Ref() : m_ID(s_lastObjectId.fetch_add(1, std::memory_order_relaxed) + 1) {}

Ref::~Ref() {
    ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine();
    if (engine == nullptr) {
        return;
    }
    if (m_scriptId != 0 || engine->getScriptType() == kScriptTypeGuarded) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::release() {
    if (--m_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

}  // namespace lumo2d
