#pragma once
// A counting semaphore: signal() adds a permit, wait() takes one, waiting while there is none.
// Time-outs read plat::Clock.

#include <condition_variable>
#include <mutex>

namespace plat {

class Semaphore {
public:
    explicit Semaphore(long count = 0) : m_count(count) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void signal();
    void wait();
    // False when no permit came within `timeout` seconds.
    bool wait(double timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_count;
};

}  // namespace plat
