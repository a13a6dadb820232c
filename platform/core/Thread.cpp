#include "platform/core/Thread.h"

#include "platform/core/Activity.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// Threads whose owner let them go on the thread itself, waiting to be joined.
struct Ended {
    std::mutex mutex;
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads;
    bool closed = false;  // the exit stops have joined the last ones

    static Ended& shared() {
        static Ended* ended = new Ended;  // used by threads that may end during static destruction
        return *ended;
    }

    void add(std::thread thread, std::shared_ptr<std::atomic<bool>> finished) {
        std::lock_guard lock(mutex);
        if (closed) {
            // Past the last join: nothing is left to wait for this thread, which is the caller
            // and about to end.
            thread.detach();
            return;
        }
        threads.emplace_back(std::move(thread), std::move(finished));
    }

    // Joins those past their last step (never blocks on one still busy), or all at exit.
    void join(bool all) {
        std::vector<std::thread> joining;
        {
            std::lock_guard lock(mutex);
            closed = closed || all;
            for (auto it = threads.begin(); it != threads.end();) {
                if (it->first.get_id() == std::this_thread::get_id() || (!all && !it->second->load())) {
                    ++it;
                    continue;
                }
                joining.push_back(std::move(it->first));
                it = threads.erase(it);
            }
        }
        for (auto& thread : joining) {
            thread.join();
        }
    }
};

struct ExitStops {
    std::mutex mutex;
    std::multimap<Thread::ExitStage, std::function<void()>> stops;

    static ExitStops& shared() {
        static ExitStops* made = [] {
            auto* stops = new ExitStops;
            std::atexit([] { ExitStops::shared().run(); });
            return stops;
        }();
        return *made;
    }

    void run() {
        std::multimap<Thread::ExitStage, std::function<void()>> running;
        {
            std::lock_guard lock(mutex);
            running.swap(stops);
        }
        for (auto& [stage, stop] : running) {
            stop();
        }
        Ended::shared().join(true);
    }
};

Thread::Scheduling currentScheduling() {
    sched_param param{};
    const int policy = sched_getscheduler(0);
    sched_getparam(0, &param);
    return {policy < 0 ? SCHED_OTHER : policy & ~SCHED_RESET_ON_FORK, param.sched_priority};
}

// Read as the program starts, on its main thread, before any thread of ours changes its own (or
// at the first use, should a thread start before this file's statics are made).
const Thread::Scheduling& programScheduling() {
    static const Thread::Scheduling scheduling = currentScheduling();
    return scheduling;
}
[[maybe_unused]] const Thread::Scheduling& g_readAtStart = programScheduling();

// A thread started by one that gives up preempting (the I/O thread) would inherit that: each
// starts as the program started instead.
void scheduleAsProgram() {
    if (Thread::schedulingDiffers()) {
        sched_param param{};
        param.sched_priority = programScheduling().priority;
        sched_setscheduler(0, programScheduling().policy, &param);
    }
}

// Parks a thread whose owner let it go on the thread itself; the exit stops join it at the latest.
void park(std::thread thread, std::shared_ptr<std::atomic<bool>> finished) {
    ExitStops::shared();
    Ended::shared().add(std::move(thread), std::move(finished));
}

}  // namespace

Thread::Thread(std::string name, std::function<void()> body, Counting counting)
    : m_name(std::move(name)), m_finished(std::make_shared<std::atomic<bool>>(false)) {
    Ended::shared().join(false);
    bool counted = counting == Counting::Counted;
    if (counted) {
        Activity::shared().begin();  // counted from now, so that no advance() slips in before it starts
    }
    m_thread = std::thread([body = std::move(body), name = m_name, counted, finished = m_finished]() mutable {
        if (!name.empty()) {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        }
        scheduleAsProgram();
        if (counted) {
            Activity::Working working;
            body();
            body = nullptr;  // what it holds goes here, on this thread, while still counted
            Activity::shared().end();
        } else {
            body();
            body = nullptr;
        }
        finished->store(true);
    });
}

Thread::~Thread() {
    if (isCurrent()) {
        park(std::move(m_thread), std::move(m_finished));
        return;
    }
    join();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (isCurrent()) {
            park(std::move(m_thread), std::move(m_finished));
        } else {
            join();
        }
        m_thread = std::move(other.m_thread);
        m_name = std::move(other.m_name);
        m_finished = std::move(other.m_finished);
    }
    return *this;
}

void Thread::join() {
    if (m_thread.joinable() && !isCurrent()) {
        m_thread.join();
    }
}

Thread::Scheduling Thread::programScheduling() {
    return plat::programScheduling();
}

bool Thread::schedulingDiffers() {
    const Scheduling now = currentScheduling();
    const Scheduling& program = plat::programScheduling();
    return now.policy != program.policy || now.priority != program.priority;
}

void Thread::stopAtExit(ExitStage stage, std::function<void()> stop) {
    ExitStops& stops = ExitStops::shared();
    std::lock_guard lock(stops.mutex);
    stops.stops.emplace(stage, std::move(stop));
}

}  // namespace plat
