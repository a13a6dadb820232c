#include "platform/core/Semaphore.h"

#include "platform/core/Activity.h"
#include "platform/core/ClockWait.h"

namespace plat {

void Semaphore::signal() {
    {
        // Notified under the lock: a waiter that takes the permit may destroy the semaphore as
        // soon as the lock is free.
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_one();
    }
    Activity::shared().notify();
}

void Semaphore::wait() {
    wait(-1);
}

bool Semaphore::wait(double timeout) {
    std::unique_lock lock(m_mutex);
    if (!ClockWait::wait(lock, m_changed, ClockWait::deadlineAfter(timeout), [this] { return m_count > 0; })) {
        return false;
    }
    --m_count;
    return true;
}

}  // namespace plat
