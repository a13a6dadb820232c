/*
 * Turns a call from the wrong thread into a failed assertion that names the operation.
 */
#include "platform/ui/MainThread.h"

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

#include <string>

namespace plat::ui {

void requireMainThread(const char* operation) {
    ZK_ASSERT(RunLoop::isMainThread(), std::string(operation) + " must be called on the main thread");
}

}  // namespace plat::ui
