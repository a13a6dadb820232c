#pragma once
// Holds every timed event of the program (dispatch `after` blocks, dispatch timers, run-loop
// timers, wait time-outs) in deadline order. With the real clock a thread fires each event when
// it falls due. With a manual clock nothing fires by itself: drive() fires what falls due, in
// deadline order (ties in the order they were scheduled), and lets the queues settle after each
// event. Events fire on the scheduler's thread or on the driving thread and must only hand work
// on (post a block, wake a waiter). Internal to platform/core.

#include "platform/core/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace plat {

class Scheduler {
public:
    using EventId = uint64_t;
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    static Scheduler& shared();

    // `deadline` is in Clock::now() time.
    EventId schedule(double deadline, std::function<void()> fire);
    // True when the event was still waiting and will now never fire (nor wake the thread).
    bool cancel(EventId id);

    // Manual clock only, on the main thread: fires every event due up to `target` in order,
    // setting the clock to each event's deadline, and settles the queues after each one
    // (runMain: also runs the main run loop's blocks). Returns early once `done` holds.
    // Returns true when `done` held. A finite `realDeadline` (Clock::realNow() time) bounds the
    // real time spent waiting for busy queues.
    bool drive(double target, const std::function<bool()>& done, bool runMain, double realDeadline = kForever);
    // Runs what is ready until the queues are idle or `done` holds.
    bool settle(const std::function<bool()>& done, bool runMain, double realDeadline = kForever);

    // Moves every deadline from the clock reading `from` to `to` while `swap` changes the clock.
    void rebase(double from, double to, const std::function<void()>& swap);

private:
    static constexpr double kWaiterPollSeconds = 0.001;
    // Steps of virtual time add up with rounding errors (ten steps of 0.1 make 0.9999999999999999);
    // an event this close past the target is due.
    static constexpr double kDueTolerance = 1e-9;

    Scheduler();
    void loop();
    bool popDue(double target, double& deadline, std::function<void()>& fire);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::pair<double, EventId>, std::function<void()>> m_events;
    std::map<EventId, double> m_deadlines;
    EventId m_nextId = 1;
    Thread m_thread;  // lasts as long as the process
};

}  // namespace plat
