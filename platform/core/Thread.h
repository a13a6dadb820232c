#pragma once
// A named thread of our own, joined by its owner: the destructor (or join()) waits for the body
// to return, so the owner ends it first (a flag and a wake-up) and then lets it go. Under a
// manual clock a Counted thread counts as busy from start to end, except while it waits in one of
// our waits (ConditionLock, Semaphore, a run loop, sync): advance() returns only once it waits
// there or has ended. A thread that blocks elsewhere (a socket, a pipe, a poll) is Uncounted: what
// it hands on to a queue counts there.
//
// A Thread destroyed on its own thread (its body held the last owner of the object that holds it)
// cannot wait for itself: the next Thread started or stopped joins it, or the exit stops; one that
// ends after those is let go, as nothing is left to join it.
//
// At exit, process-wide threads registered with stopAtExit() stop in the order of their
// ExitStage: the I/O service (nothing more comes in from a socket). The timer scheduler, the
// queues' workers, the child reaper and the HTTP transfers serve static destructors (or hold a
// library's per-thread state) and last as long as the process; after plat::ProcessExit the
// workers start no block. A thread an object owns stops
// when the object goes: the audio players', the browser's reader, the texture loader.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plat {

class Thread {
public:
    enum class Counting { Counted, Uncounted };
    enum class ExitStage { IoService = 0 };
    // The scheduling the program was started with (a person may have chosen one with chrt), read
    // as the program starts: each Thread and each child starts with it, whichever thread starts it.
    struct Scheduling {
        int policy = 0;  // SCHED_OTHER
        int priority = 0;
    };

    Thread() = default;
    // `name` (at most 15 bytes are kept) shows in debuggers and sanitizer reports.
    Thread(std::string name, std::function<void()> body, Counting counting = Counting::Counted);
    ~Thread();
    Thread(Thread&& other) noexcept = default;
    // Joins the thread this one held before taking the other's.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool joinable() const { return m_thread.joinable(); }
    bool isCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }
    const std::string& name() const { return m_name; }
    // Waits for the body to return; nothing when there is no thread or it is the calling one.
    void join();

    // `stop` ends a process-wide thread and joins it; stops run once, at exit, by stage.
    static void stopAtExit(ExitStage stage, std::function<void()> stop);

    static Scheduling programScheduling();
    // Whether the calling thread runs otherwise than the program started (the I/O thread does).
    static bool schedulingDiffers();

private:
    std::thread m_thread;
    std::string m_name;
    std::shared_ptr<std::atomic<bool>> m_finished;  // set by the thread as its last step
};

}  // namespace plat
