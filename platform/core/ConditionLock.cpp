/*
 * Keeps a locked flag and a number under a plain mutex that is held for the checks and changes,
 * not for as long as the lock is owned. Locking goes through acquire() and unlocking through
 * unlockWithCondition(), which wakes all waiters so that each tests its own predicate. No owner is
 * recorded, so another thread than the one that locked may unlock.
 */
#include "platform/core/ConditionLock.h"

#include "platform/core/Activity.h"
#include "platform/core/Assert.h"
#include "platform/core/ClockWait.h"

namespace plat {

int ConditionLock::condition() const {
    std::lock_guard lock(m_mutex);
    return m_condition;
}

bool ConditionLock::acquire(double timeout, bool any, int condition) {
    std::unique_lock lock(m_mutex);
    auto free = [&] { return !m_locked && (any || m_condition == condition); };
    // Zero asks once and does not sleep; -1 becomes an endless deadline.
    bool taken = timeout == 0 ? free() : ClockWait::wait(lock, m_changed, ClockWait::deadlineAfter(timeout), free);
    if (taken) {
        m_locked = true;
    }
    return taken;
}

void ConditionLock::lock() {
    acquire(-1, true, 0);
}

bool ConditionLock::lock(double timeout) {
    return acquire(timeout, true, 0);
}

bool ConditionLock::tryLock() {
    return acquire(0, true, 0);
}

void ConditionLock::lockWhenCondition(int condition) {
    acquire(-1, false, condition);
}

bool ConditionLock::lockWhenCondition(int condition, double timeout) {
    return acquire(timeout, false, condition);
}

bool ConditionLock::tryLockWhenCondition(int condition) {
    return acquire(0, false, condition);
}

void ConditionLock::unlock() {
    // Puts the present number back, so waiters for it can go on.
    unlockWithCondition(condition());
}

void ConditionLock::unlockWithCondition(int condition) {
    {
        std::lock_guard lock(m_mutex);
        ZK_ASSERT(m_locked, "unlock of a condition lock that is not locked");
        m_locked = false;
        m_condition = condition;
        // Under the lock: a waiter may destroy this lock as soon as it has taken it.
        m_changed.notify_all();
    }
    Activity::shared().notify();
}

}  // namespace plat
