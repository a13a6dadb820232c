/*
 * Keeps the count of busy units and a generation number that a manual-clock driver can sleep on. A
 * thread's units are tallied in t_working; Idle and Waiter hand them back while it blocks and take
 * them again afterwards. Handing units back raises the generation, and a driver that read the
 * number before its checks cannot miss a change made since. Blocked threads are also listed by id,
 * so another thread can time them out or ask whether one is about to wake.
 */
#include "platform/core/Activity.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <chrono>
#include <cmath>

namespace plat {

namespace {
thread_local int t_working = 0;
}

Activity& Activity::shared() {
    // Never deleted, so threads still running at exit can go on using it.
    static Activity* activity = new Activity;
    return *activity;
}

void Activity::end(int64_t units) {
    m_busy.fetch_sub(units, std::memory_order_acq_rel);
    notify();
}

void Activity::notify() {
    if (!Clock::isManual()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_changed.notify_all();
    }
    RunLoop::main().wake();
}

uint64_t Activity::generation() {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool Activity::waitForChange(uint64_t generation, double realDeadline) {
    using namespace std::chrono;
    std::unique_lock lock(m_mutex);
    auto changed = [&] { return m_generation != generation; };
    // An infinite deadline has no value as a clock duration, so it needs a wait without a limit.
    if (std::isinf(realDeadline)) {
        m_changed.wait(lock, changed);
        return true;
    }
    auto due = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(realDeadline)));
    return m_changed.wait_until(lock, due, changed);
}

Activity::Waiter::Waiter(std::mutex& mutex, std::condition_variable& changed, const std::function<bool()>& ready)
    : m_mutex(mutex), m_changed(changed), m_ready(ready), m_counted(t_working) {
    Activity& activity = Activity::shared();
    {
        std::lock_guard lock(activity.m_waitersMutex);
        m_id = activity.m_nextWaiter++;
        activity.m_waiters.emplace(m_id, this);
    }
    // Given back only after registering, so that once the count drops, waiterReady() can already
    // find this thread.
    if (m_counted > 0) {
        activity.end(m_counted);
    }
}

Activity::Waiter::~Waiter() {
    Activity& activity = Activity::shared();
    // The reverse order: counted as busy again before leaving the list, so the thread is never
    // missing from both.
    if (m_counted > 0) {
        activity.begin(m_counted);
    }
    {
        std::lock_guard lock(activity.m_waitersMutex);
        activity.m_waiters.erase(m_id);
    }
    activity.notify();
}

bool Activity::expire(uint64_t id) {
    std::lock_guard lock(m_waitersMutex);
    auto it = m_waiters.find(id);
    if (it == m_waiters.end()) {
        return true;
    }
    Waiter* found = it->second;
    // Waiters take their own mutex first and the list's second. Here the order is reversed, so
    // blocking could deadlock.
    if (!found->m_mutex.try_lock()) {
        return false;
    }
    found->m_expired = true;
    found->m_mutex.unlock();
    // The list is still locked, so the waiter cannot unregister and vanish before this call.
    found->m_changed.notify_all();
    return true;
}

bool Activity::waiterReady() {
    std::lock_guard lock(m_waitersMutex);
    for (auto& [id, waiter] : m_waiters) {
        // This thread gave up no units, so its waking does not bear on whether counted work is
        // left.
        if (waiter->m_counted == 0) {
            continue;
        }
        if (!waiter->m_mutex.try_lock()) {
            return true;
        }
        bool ready = waiter->m_expired || waiter->m_ready();
        waiter->m_mutex.unlock();
        if (ready) {
            return true;
        }
    }
    return false;
}

Activity::Working::Working() {
    ++t_working;
}

Activity::Working::~Working() {
    --t_working;
}

Activity::Idle::Idle() : m_counted(t_working) {
    if (m_counted > 0) {
        Activity::shared().end(m_counted);
    }
}

Activity::Idle::~Idle() {
    if (m_counted > 0) {
        Activity::shared().begin(m_counted);
    }
}

}  // namespace plat
