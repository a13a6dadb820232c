#pragma once
// The worker threads behind the global and serial dispatch queues. Jobs wait in one FIFO per
// priority; a worker takes the oldest job of the highest priority. A job that finds no idle
// worker starts a new one, up to a bound, so that blocks which block do not starve the others.
// The workers last as long as the process; one idle for a while beyond the few kept ends.
// For the process's exit the pool closes once idle: from then on no job starts, so the exit
// handlers never run beside the app's work; jobs submitted after it wait, never run.
// A worker that runs out of jobs first looks for the next one for a moment, yielding the
// processor in between, before it sleeps: a job submitted meanwhile needs no wake-up, unless the
// looking worker has not been back on a processor lately. One worker at a time looks.
// Internal to platform/core.

#include "platform/core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace plat {

class ThreadPool {
public:
    static constexpr int kPriorities = 4;  // 0 is the highest

    static ThreadPool& shared();
    void submit(int priority, std::function<void()> job);
    // Closes the pool and returns true when no job runs or waits; else false, and `onIdle` is
    // called once, on a worker, when the last one has returned (replacing an earlier one).
    bool closeWhenIdle(std::function<void()> onIdle);

private:
    ThreadPool() = default;
    void work(uint64_t worker);
    // Under the lock, let go while it looks: returns once a job is queued or the moment has passed.
    void lookForJob(std::unique_lock<std::mutex>& lock);

    static constexpr int kMaxThreads = 128;
    static constexpr int kKeptThreads = 4;
    static constexpr double kIdleExitSeconds = 10.0;
    static constexpr double kLookingSeconds = 100e-6;
    static constexpr double kLookingFresh = 50e-6;  // since its last look, for a worker to count as looking

    std::mutex m_mutex;
    std::condition_variable m_available;
    std::deque<std::function<void()>> m_jobs[kPriorities];
    std::atomic<size_t> m_queued = 0;  // changed under m_mutex; a looking worker reads it without
    int m_threads = 0;
    int m_idle = 0;         // waiting or looking
    int m_running = 0;      // jobs on their way through job()
    bool m_closed = false;  // no job starts any more
    std::function<void()> m_onIdle;
    int m_looking = 0;                     // yielding before it waits
    std::atomic<double> m_lookedAt = 0;    // Clock::realNow() of its last look
    std::map<uint64_t, Thread> m_workers;  // a worker that leaves takes its own Thread along
    uint64_t m_nextWorker = 1;
};

}  // namespace plat
