#include "platform/core/ProcessExit.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadPool.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace plat {

void ProcessExit::leave(int status, double grace) {
    const double deadline = Clock::now() + grace;
    for (;;) {
        if (ThreadPool::shared().closeWhenIdle([] { RunLoop::main().post([] { RunLoop::main().stop(); }); })) {
            std::exit(status);
        }
        if (Clock::now() >= deadline) {
            break;
        }
        RunLoop::main().runUntil(deadline);
    }
    // A block is still running: the exit handlers would run beside it, so they do not run.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace plat
