#pragma once
// Counts the work the queues still have to do, so that a manual clock can tell when the program
// has gone quiet. A block waiting in a queue or running on a worker counts as one unit; a worker
// that blocks in one of our waits (Semaphore, ConditionLock, sync, a run loop) stops counting
// while it waits. Internal to platform/core.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace plat {

class Activity {
public:
    static Activity& shared();

    void begin(int64_t units = 1) { m_busy.fetch_add(units, std::memory_order_acq_rel); }
    void end(int64_t units = 1);
    int64_t busy() const { return m_busy.load(std::memory_order_acquire); }

    // Wakes a manual-clock driver waiting in waitForChange().
    void notify();
    uint64_t generation();
    // Returns false when `realDeadline` (Clock::realNow() time) passed first.
    bool waitForChange(uint64_t generation, double realDeadline);

    // Marks the current thread as running counted work (a queued block) for its lifetime. A thread
    // may hold several units: a block that runs a nested run loop runs further counted blocks.
    class Working {
    public:
        Working();
        ~Working();
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;
    };

    // A thread blocked on a condition variable: a counted thread stops counting as busy while
    // it waits, but the program is not idle while such a waiter is ready to wake. A manual
    // clock's time-out reaches the waiter through expire(). Made and destroyed with `mutex` held.
    class Waiter {
    public:
        Waiter(std::mutex& mutex, std::condition_variable& changed, const std::function<bool()>& ready);
        ~Waiter();
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

        bool expired() const { return m_expired; }
        uint64_t id() const { return m_id; }

    private:
        friend class Activity;
        std::mutex& m_mutex;
        std::condition_variable& m_changed;
        const std::function<bool()>& m_ready;
        int m_counted;  // the busy units this thread gives up while it waits
        uint64_t m_id = 0;
        bool m_expired = false;  // guarded by m_mutex
    };

    // Wakes the waiter `id` as timed out if it still waits. False when its mutex was busy: try again.
    bool expire(uint64_t id);
    // Whether a counted waiter is about to wake (or its mutex is busy, which is the same).
    bool waiterReady();

    // While alive, a counted thread that blocks (on something whose wake-up is itself counted,
    // such as a run loop's posted blocks) stops counting as busy.
    class Idle {
    public:
        Idle();
        ~Idle();
        Idle(const Idle&) = delete;
        Idle& operator=(const Idle&) = delete;

    private:
        int m_counted;
    };

private:
    std::atomic<int64_t> m_busy{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_generation = 0;
    std::mutex m_waitersMutex;
    std::map<uint64_t, Waiter*> m_waiters;
    uint64_t m_nextWaiter = 1;
};

}  // namespace plat
