#pragma once
// Threads that keep the processors busy while a test runs, so that the threads under test are
// preempted and delayed the way they are on a loaded machine. They run on the cores the test
// process may use, and stop when the object goes.

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

namespace support {

class BusyLoad {
public:
    // One busy thread per core this process may run on.
    BusyLoad() : BusyLoad(allowedCores()) {}
    explicit BusyLoad(int threads) {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    ++spins;
                }
                m_spins.fetch_add(spins, std::memory_order_relaxed);
            });
        }
    }
    ~BusyLoad() {
        m_stop = true;
        for (auto& thread : m_threads) {
            thread.join();
        }
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    static int allowedCores() {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_spins{0};
    std::vector<std::thread> m_threads;
};

}  // namespace support
