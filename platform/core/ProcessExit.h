#pragma once
// The end of the process once the app has quit. The exit handlers (static destructors, the exit
// stops) must not run beside the app's work: a block still running on a queue's worker would use
// what they destroy, or wait for what they hold. So the exit first waits for the queues' workers
// to finish every block they run or hold, turning the main run loop meanwhile (a block may wait
// for the main queue), then closes them: a block submitted after that never runs. When the grace
// ends with a block still running, the process leaves without its exit handlers.

namespace plat {

class ProcessExit {
public:
    // Ends the process with `status`, after at most `grace` seconds of plat::Clock. Main thread
    // only, in place of returning from main or calling exit().
    [[noreturn]] static void leave(int status, double grace);
};

}  // namespace plat
