// The cost of handing work to another thread: one async hop to a serial queue, one `after`
// timer with no delay (through the timer thread), and a bare mutex + condition variable hand-off
// to a waiting thread, each measured as a round trip that ends with the same signal back.

#include "platform/core/DispatchQueue.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The signal back to the benchmark thread.
class Completion {
public:
    void signal() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_one();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        m_done = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
};

void AsyncHopToSerialQueue(benchmark::State& state) {
    auto queue = plat::DispatchQueue::serial("bench.serial");
    Completion done;
    for (auto _ : state) {
        queue.async([&] { done.signal(); });
        done.wait();
    }
}
BENCHMARK(AsyncHopToSerialQueue)->UseRealTime();

void AfterTimerOnSerialQueue(benchmark::State& state) {
    auto queue = plat::DispatchQueue::serial("bench.after");
    Completion done;
    for (auto _ : state) {
        queue.after(0.0, [&] { done.signal(); });
        done.wait();
    }
}
BENCHMARK(AfterTimerOnSerialQueue)->UseRealTime();

// A thread waiting on a condition variable for one job at a time.
void MutexCondvarHandoff(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    bool quit = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return job || quit; });
            if (quit) {
                return;
            }
            auto run = std::move(job);
            job = nullptr;
            lock.unlock();
            run();
            lock.lock();
        }
    });
    Completion done;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            job = [&] { done.signal(); };
        }
        changed.notify_one();
        done.wait();
    }
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    changed.notify_one();
    worker.join();
}
BENCHMARK(MutexCondvarHandoff)->UseRealTime();

}  // namespace
