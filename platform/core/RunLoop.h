#pragma once
// One run loop per thread. Its sources are posted blocks, run-loop timers (plat::Timer) and
// file-descriptor sources; the main one (the process's first thread) also serves the main
// dispatch queue. run(), runFor() and runUntil() may be called from inside a handler: the nested
// call keeps serving every source and returns to the outer handler when it ends. stop() ends the
// innermost run in progress.
//
// With a manual clock installed, runFor()/runUntil() on the main thread advance virtual time to
// the deadline as ManualClock::advance() does; on another thread they wait until virtual time
// reaches the deadline. run() never moves time.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    using FdHandler = std::function<void(short revents)>;

    static RunLoop& main();
    static RunLoop& current();
    static bool isMainThread();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    bool isMain() const { return m_main; }

    // Runs `block` on this loop's thread, in posting order, the next time the loop runs.
    void post(std::function<void()> block);

    void run();
    void runFor(double seconds);
    void runUntil(double deadline);
    void stop();

    // Calls `handler` on this loop's thread whenever poll() reports `events` on `fd`. A source whose
    // reader keeps a queue of its own (a library that may read the descriptor inside other calls)
    // gives `held`: asked before each wait, and while it answers true the handler runs at once, as
    // the descriptor would not turn readable for what was read already.
    int addFdSource(int fd, short events, FdHandler handler, std::function<bool()> held = {});
    void removeFdSource(int id);

    // Runs the blocks posted so far and the ready descriptors, without waiting.
    void runReady();
    bool hasReady();
    // Waits up to `seconds` of real time for a post or a ready descriptor (main thread helpers).
    void waitForWork(double seconds);
    // Wakes the loop if it sleeps.
    void wake();

private:
    struct FdSource {
        int fd;
        short events;
        FdHandler handler;
        std::function<bool()> held;
    };
    class Level;

    explicit RunLoop(bool main);
    bool runOne();
    bool runPosted();  // true when a stop was requested
    void poll(double seconds);
    bool takeStop();
    void signalWake();

    const bool m_main;
    int m_wakeFd;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_items;
    int64_t m_countedPending = 0;  // posted blocks counted as busy while a run is in progress
    int m_depth = 0;
    bool m_stop = false;
    bool m_sleeping = false;
    std::map<int, std::shared_ptr<FdSource>> m_sources;
    int m_nextSource = 1;
};

}  // namespace plat
