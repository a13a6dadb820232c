/*
 * Turns scheduler events into handler runs that never overlap. fire() arrives at each deadline,
 * schedules the next event and hands run() to the poster, unless a run is already queued or under
 * way. A firing during a run is remembered in m_again, and ran() posts one more run for it. Events
 * and posted blocks hold the source by shared_ptr, and cancel() ends the cycle. The poster is
 * called with m_mutex held, so it must queue the block and not run it inline: run() takes the same
 * mutex.
 */
#include "platform/core/PeriodicSource.h"

#include "platform/core/Clock.h"

#include <cmath>

namespace plat {

std::shared_ptr<PeriodicSource> PeriodicSource::create(double interval, bool repeats, Poster post,
                                                       std::function<void()> handler) {
    return std::shared_ptr<PeriodicSource>(new PeriodicSource(interval, repeats, std::move(post), std::move(handler)));
}

// A source with an interval of 0 or less fires once: fire() divides by the interval and needs it
// to move the deadline forward.
PeriodicSource::PeriodicSource(double interval, bool repeats, Poster post, std::function<void()> handler)
    : m_interval(interval),
      m_repeats(repeats && interval > 0),
      m_post(std::move(post)),
      m_handler(std::move(handler)) {}

void PeriodicSource::start(double firstDeadline) {
    std::lock_guard lock(m_mutex);
    // Starts at most once, and not at all after cancel().
    if (m_started || m_cancelled) {
        return;
    }
    m_started = true;
    m_event = Scheduler::shared().schedule(firstDeadline,
                                           [self = shared_from_this(), firstDeadline] { self->fire(firstDeadline); });
}

void PeriodicSource::cancel() {
    Poster post;
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled) {
            return;
        }
        m_cancelled = true;
        Scheduler::shared().cancel(m_event);
        post = std::move(m_post);
        handler = std::move(m_handler);
    }
    // The poster and handler may hold the owner; they are released outside the lock.
}

bool PeriodicSource::isCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void PeriodicSource::fire(double deadline) {
    std::lock_guard lock(m_mutex);
    // The event may already have been on its way when cancel() ran.
    if (m_cancelled) {
        return;
    }
    if (m_repeats) {
        double next = deadline + m_interval;
        double now = Clock::now();
        if (next <= now) {  // fell behind: skip the missed firings, they merge into this one
            // With interval 1, deadline 10 and now 12.5, floor(2.5) + 1 = 3 gives 13: the next
            // time on the original grid after now.
            next = deadline + m_interval * (std::floor((now - deadline) / m_interval) + 1);
        }
        // Based on the deadline and not on the current time, so delays do not add up.
        m_event = Scheduler::shared().schedule(next, [self = shared_from_this(), next] { self->fire(next); });
    }
    if (m_queued) {
        return;
    }
    if (m_running) {
        // A flag and not a count: several firings during one run lead to a single further run.
        m_again = true;
        return;
    }
    post();
}

void PeriodicSource::post() {
    m_queued = true;
    m_post([self = shared_from_this()] { self->run(); });
}

void PeriodicSource::run() {
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the handler starts, so that a firing during the run goes to m_again
        // instead of being dropped as queued.
        m_queued = false;
        if (m_cancelled) {
            return;
        }
        m_running = true;
        handler = m_handler;  // a copy: the handler may cancel its own source
    }
    // Calls ran() even when the handler throws; otherwise m_running would stay set and no later
    // firing would be posted.
    struct Ran {
        PeriodicSource& source;
        ~Ran() { source.ran(); }
    } ran{*this};
    handler();
}

void PeriodicSource::ran() {
    std::lock_guard lock(m_mutex);
    m_running = false;
    if (m_again && !m_cancelled) {
        m_again = false;
        post();
    }
}

}  // namespace plat
