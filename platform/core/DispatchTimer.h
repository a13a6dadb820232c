#pragma once
// A timer whose handler runs on a dispatch queue: first `firstDelay` seconds after start() (at
// once by default), then every `interval` seconds until cancelled. Firings that fall due while
// the handler is waiting or running are merged; the handler never runs concurrently with itself.
// Destroying the timer cancels it; a handler already running finishes. Handlers that reach their
// owner hold it weakly.

#include "platform/core/DispatchQueue.h"

#include <functional>
#include <memory>

namespace plat {

class PeriodicSource;

class DispatchTimer {
public:
    DispatchTimer(DispatchQueue queue, double interval, std::function<void()> handler, double firstDelay = 0.0);
    ~DispatchTimer();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    void start();
    void cancel();
    bool isCancelled() const;

private:
    double m_firstDelay;
    std::shared_ptr<PeriodicSource> m_source;
};

}  // namespace plat
