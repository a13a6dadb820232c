#pragma once
// The worker threads behind the global and serial dispatch queues. Jobs wait in one FIFO per
// priority; a worker takes the oldest job of the highest priority. A job that finds no idle
// worker starts a new one, up to a bound, so that blocks which block do not starve the others.
// The workers last as long as the process; one idle for a while beyond the few kept ends.
// Internal to platform/core.

#include "platform/core/Thread.h"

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

private:
    ThreadPool() = default;
    void work(uint64_t worker);

    static constexpr int kMaxThreads = 128;
    static constexpr int kKeptThreads = 4;
    static constexpr double kIdleExitSeconds = 10.0;

    std::mutex m_mutex;
    std::condition_variable m_available;
    std::deque<std::function<void()>> m_jobs[kPriorities];
    size_t m_queued = 0;
    int m_threads = 0;
    int m_idle = 0;
    std::map<uint64_t, Thread> m_workers;  // a worker that leaves takes its own Thread along
    uint64_t m_nextWorker = 1;
};

}  // namespace plat
