#pragma once
// A run-loop timer: fires on the run loop of the thread that scheduled it, once or every
// `interval` seconds, while that loop runs. The run loop keeps a valid timer alive; invalidate()
// stops it for good, also from inside its own block. A one-shot timer invalidates itself after
// firing.

#include <any>
#include <functional>
#include <memory>

namespace plat {

class PeriodicSource;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Schedules on the current thread's run loop.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block, std::any userInfo = {});

    void invalidate();
    bool isValid() const;
    double timeInterval() const { return m_interval; }
    const std::any& userInfo() const { return m_userInfo; }

private:
    Timer(double interval, bool repeats, Block block, std::any userInfo);
    void fired();

    const double m_interval;
    const bool m_repeats;
    Block m_block;
    const std::any m_userInfo;
    std::shared_ptr<PeriodicSource> m_source;
};

}  // namespace plat
