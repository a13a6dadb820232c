#pragma once
// A detached thread of our own, such as a consumer that loops on a condition lock. Under a manual
// clock it counts as busy from start to end, except while it waits in one of our waits
// (ConditionLock, Semaphore, a run loop, sync): advance() returns only once it waits there or has
// ended, so what it does after a wake-up is done when advance() returns. A thread that blocks
// elsewhere (a socket read) would keep advance() waiting: use std::thread for it.

#include <functional>
#include <string>

namespace plat {

class Thread {
public:
    // `name` (at most 15 bytes are kept) shows in debuggers and sanitizer reports.
    static void detachNew(std::function<void()> body, const std::string& name = {});
};

}  // namespace plat
