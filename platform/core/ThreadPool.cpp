/*
 * Runs submitted jobs on a bounded set of threads that share one mutex-guarded state. submit()
 * queues a job, then starts a thread, leaves the job to a worker that is looking, or signals one
 * that sleeps. Each worker loops in work(): it looks briefly in lookForJob(), sleeps on
 * m_available, and runs a job with the mutex let go. The counters change under the mutex, so
 * submit(), closeWhenIdle() and the workers decide on a consistent picture.
 */
#include "platform/core/ThreadPool.h"

#include "platform/core/Clock.h"

#include <chrono>
#include <thread>
#include <utility>

namespace plat {

ThreadPool& ThreadPool::shared() {
    static ThreadPool* pool = new ThreadPool;  // its workers outlive static destruction
    return *pool;
}

void ThreadPool::submit(int priority, std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs[priority].push_back(std::move(job));
        ++m_queued;
        if (m_closed) {
            return;
        }
        // The whole backlog is compared, because a worker already notified still counts as idle
        // until it gets the lock. With 2 idle and 3 queued a worker starts; with 2 queued none
        // does.
        if (m_queued > static_cast<size_t>(m_idle) && m_threads < kMaxThreads) {
            ++m_threads;
            // The new worker first takes m_mutex, held here, so its entry is in m_workers before
            // it can look itself up.
            uint64_t worker = m_nextWorker++;
            // The jobs count themselves: the worker does not.
            m_workers.emplace(worker,
                              Thread(
                                  "plat.worker", [this, worker] { work(worker); }, Thread::Counting::Uncounted));
            return;
        }
        if (m_queued <= static_cast<size_t>(m_looking) &&
            Clock::realNow() - m_lookedAt.load(std::memory_order_relaxed) < kLookingFresh) {
            return;  // the looking worker takes it
        }
    }
    // Woken after the lock is let go, so the worker does not wake only to wait for it.
    m_available.notify_one();
}

bool ThreadPool::closeWhenIdle(std::function<void()> onIdle) {
    std::lock_guard lock(m_mutex);
    if (m_running == 0 && m_queued == 0) {
        m_closed = true;
        m_onIdle = nullptr;
        return true;
    }
    m_onIdle = std::move(onIdle);
    return false;
}

void ThreadPool::lookForJob(std::unique_lock<std::mutex>& lock) {
    ++m_looking;
    ++m_idle;
    lock.unlock();
    const double start = Clock::realNow();
    for (double now = start; now - start < kLookingSeconds; now = Clock::realNow()) {
        m_lookedAt.store(now, std::memory_order_relaxed);
        // A relaxed read is enough for a hint: work() checks m_queued again under the lock.
        if (m_queued.load(std::memory_order_relaxed) != 0) {
            break;
        }
        std::this_thread::yield();
    }
    lock.lock();
    --m_idle;
    --m_looking;
}

void ThreadPool::work(uint64_t worker) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queued == 0 && m_looking == 0 && !m_closed) {
            lookForJob(lock);
        }
        if (m_queued == 0 || m_closed) {
            ++m_idle;
            bool woken = m_available.wait_for(lock, std::chrono::duration<double>(kIdleExitSeconds),
                                              [this] { return m_queued > 0 && !m_closed; });
            --m_idle;
            if (!woken && m_threads > kKeptThreads) {
                --m_threads;
                // Moved out under the lock but destroyed after the unlock, so the Thread's
                // destructor does not run while the pool is locked.
                Thread self = std::move(m_workers.at(worker));  // joined once it has ended
                m_workers.erase(worker);
                lock.unlock();
                return;
            }
            continue;
        }
        for (auto& jobs : m_jobs) {
            if (jobs.empty()) {
                continue;
            }
            auto job = std::move(jobs.front());
            jobs.pop_front();
            --m_queued;
            ++m_running;
            lock.unlock();
            job();
            // Frees what the job captured while the lock is open, as a destructor there may
            // submit() again, and while m_running still counts the job.
            job = nullptr;
            lock.lock();
            --m_running;
            if (m_running == 0 && m_queued == 0 && m_onIdle) {
                // Cleared before the call so it runs once, and called unlocked so it can use
                // closeWhenIdle() itself.
                auto onIdle = std::exchange(m_onIdle, nullptr);
                lock.unlock();
                onIdle();
                lock.lock();
            }
            // One job per pass: the next scan starts at priority 0 again, so a more urgent job
            // queued meanwhile goes first.
            break;
        }
    }
}

}  // namespace plat
