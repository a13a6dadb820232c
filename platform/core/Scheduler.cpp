#include "platform/core/Scheduler.h"

#include "platform/core/Activity.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plat {

Scheduler& Scheduler::shared() {
    static Scheduler* scheduler = new Scheduler;  // lives for the whole process, as its thread does
    return *scheduler;
}

Scheduler::Scheduler() {
    // Its events only hand work on, which counts where it lands.
    m_thread = Thread(
        "plat.scheduler", [this] { loop(); }, Thread::Counting::Uncounted);
}

Scheduler::EventId Scheduler::schedule(double deadline, std::function<void()> fire) {
    std::lock_guard lock(m_mutex);
    EventId id = m_nextId++;
    m_events.emplace(std::make_pair(deadline, id), std::move(fire));
    m_deadlines.emplace(id, deadline);
    // The thread sleeps until the first deadline: only a new first one changes its wait.
    if (m_events.begin()->first.second == id) {
        m_changed.notify_all();
    }
    return id;
}

bool Scheduler::cancel(EventId id) {
    std::lock_guard lock(m_mutex);
    auto it = m_deadlines.find(id);
    if (it == m_deadlines.end()) {
        return false;
    }
    const bool first = m_events.begin()->first.second == id;
    m_events.erase(std::make_pair(it->second, id));
    m_deadlines.erase(it);
    // The thread sleeps until the first deadline: told now, it waits for the next one instead of
    // waking for nothing then.
    if (first) {
        m_changed.notify_all();
    }
    return true;
}

bool Scheduler::popDue(double target, double& deadline, std::function<void()>& fire) {
    std::lock_guard lock(m_mutex);
    if (m_events.empty() || m_events.begin()->first.first > target) {
        return false;
    }
    auto it = m_events.begin();
    deadline = it->first.first;
    fire = std::move(it->second);
    m_deadlines.erase(it->first.second);
    m_events.erase(it);
    return true;
}

void Scheduler::loop() {
    using namespace std::chrono;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_events.empty() || Clock::isManual()) {
            m_changed.wait(lock);
            continue;
        }
        auto it = m_events.begin();
        double deadline = it->first.first;
        if (deadline > Clock::realNow()) {
            auto due = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(deadline)));
            m_changed.wait_until(lock, due);
            continue;
        }
        auto fire = std::move(it->second);
        m_deadlines.erase(it->first.second);
        m_events.erase(it);
        lock.unlock();
        fire();
        lock.lock();
    }
}

bool Scheduler::settle(const std::function<bool()>& done, bool runMain, double realDeadline) {
    Activity& activity = Activity::shared();
    for (;;) {
        uint64_t generation = activity.generation();
        if (runMain) {
            RunLoop::main().runReady();
        }
        if (done && done()) {
            return true;
        }
        // Work that keeps coming (a condition that posts a block each time it is asked) never
        // lets the queues go idle: the bound is looked at on every turn, not only while waiting.
        if (Clock::realNow() >= realDeadline) {
            return false;
        }
        if (activity.busy() <= 0 && (!runMain || !RunLoop::main().hasReady())) {
            if (!activity.waiterReady()) {
                // A waiter that woke between the two reads counts itself busy before it leaves
                // the waiter list, so one more look at the count settles it.
                if (activity.busy() > 0 || activity.generation() != generation) {
                    continue;
                }
                return false;
            }
            // A waiter is waking up; it notifies once it counts as busy again.
            double soon = std::min(realDeadline, Clock::realNow() + kWaiterPollSeconds);
            if (!activity.waitForChange(generation, soon) && Clock::realNow() >= realDeadline) {
                return false;
            }
            continue;
        }
        if (!activity.waitForChange(generation, realDeadline)) {
            return false;
        }
    }
}

bool Scheduler::drive(double target, const std::function<bool()>& done, bool runMain, double realDeadline) {
    ZK_ASSERT(Clock::isManual(), "only a manual clock can be driven");
    for (;;) {
        if (settle(done, runMain, realDeadline)) {
            return true;
        }
        if (Clock::realNow() >= realDeadline) {
            return false;
        }
        double deadline = 0;
        std::function<void()> fire;
        if (!popDue(target + kDueTolerance, deadline, fire)) {
            break;
        }
        Clock::setManualNow(deadline);
        fire();
    }
    if (std::isfinite(target)) {
        Clock::setManualNow(target);
    }
    return done && done();
}

void Scheduler::rebase(double from, double to, const std::function<void()>& swap) {
    std::lock_guard lock(m_mutex);
    std::map<std::pair<double, EventId>, std::function<void()>> events;
    for (auto& [key, fire] : m_events) {
        double deadline = to + (key.first - from);
        events.emplace(std::make_pair(deadline, key.second), std::move(fire));
        m_deadlines[key.second] = deadline;
    }
    m_events = std::move(events);
    swap();
    m_changed.notify_all();
}

}  // namespace plat
