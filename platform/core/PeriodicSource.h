#pragma once
// The schedule behind dispatch timers and run-loop timers: fires first at a given time, then
// every interval (or once), and hands each firing to a poster that runs the handler on the
// timer's queue or run loop. Firings that fall due while the handler is still waiting to run
// are merged into it; one that falls due while it runs makes it run once more afterwards, never
// concurrently with itself. Internal to platform/core.

#include "platform/core/Scheduler.h"

#include <functional>
#include <memory>
#include <mutex>

namespace plat {

class PeriodicSource : public std::enable_shared_from_this<PeriodicSource> {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // `interval` <= 0 or `repeats` false fires once.
    static std::shared_ptr<PeriodicSource> create(double interval, bool repeats, Poster post,
                                                  std::function<void()> handler);

    void start(double firstDeadline);
    void cancel();
    bool isCancelled() const;

private:
    PeriodicSource(double interval, bool repeats, Poster post, std::function<void()> handler);
    void fire(double deadline);
    void run();
    void ran();
    void post();

    const double m_interval;
    const bool m_repeats;
    mutable std::mutex m_mutex;
    Poster m_post;
    std::function<void()> m_handler;
    Scheduler::EventId m_event = 0;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_queued = false;
    bool m_running = false;
    bool m_again = false;
};

}  // namespace plat
