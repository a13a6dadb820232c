#include "platform/core/ThreadPool.h"

#include <chrono>
#include <thread>

namespace plat {

ThreadPool& ThreadPool::shared() {
    static ThreadPool* pool = new ThreadPool;  // its workers outlive static destruction
    return *pool;
}

void ThreadPool::submit(int priority, std::function<void()> job) {
    bool spawn = false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs[priority].push_back(std::move(job));
        ++m_queued;
        if (m_queued > static_cast<size_t>(m_idle) && m_threads < kMaxThreads) {
            ++m_threads;
            spawn = true;
        }
    }
    if (spawn) {
        std::thread([this] { work(); }).detach();
    } else {
        m_available.notify_one();
    }
}

void ThreadPool::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queued == 0) {
            ++m_idle;
            bool woken = m_available.wait_for(lock, std::chrono::duration<double>(kIdleExitSeconds),
                                              [this] { return m_queued > 0; });
            --m_idle;
            if (!woken && m_threads > kKeptThreads) {
                --m_threads;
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
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            break;
        }
    }
}

}  // namespace plat
