/*
 * Ends two engine-wide singletons once the derived application's own destructor body has run.
 */
#include "engine/platform/ApplicationProtocol.h"

#include "engine/base/PoolManager.h"
#include "engine/base/ScriptEngineManager.h"

namespace lumo2d {

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

}  // namespace lumo2d
