#pragma once
// A lock with an integer condition. lock() takes it whatever the condition; lockWhenCondition(n)
// waits until it is free with condition n; unlockWithCondition(n) sets the condition and frees
// it, waking the waiters for n. Time-outs read plat::Clock; a negative time-out waits for ever.

#include <condition_variable>
#include <mutex>

namespace plat {

class ConditionLock {
public:
    explicit ConditionLock(int condition = 0) : m_condition(condition) {}
    ConditionLock(const ConditionLock&) = delete;
    ConditionLock& operator=(const ConditionLock&) = delete;

    int condition() const;

    void lock();
    bool lock(double timeout);
    bool tryLock();
    void lockWhenCondition(int condition);
    bool lockWhenCondition(int condition, double timeout);
    bool tryLockWhenCondition(int condition);

    void unlock();
    void unlockWithCondition(int condition);

private:
    bool acquire(double timeout, bool any, int condition);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_condition;
    bool m_locked = false;
};

}  // namespace plat
