/*
 * Adapts a PeriodicSource to a dispatch queue: the source's poster sends each run through
 * queue.async, and the timer's methods forward to the source.
 */
#include "platform/core/DispatchTimer.h"

#include "platform/core/Clock.h"
#include "platform/core/PeriodicSource.h"

namespace plat {

DispatchTimer::DispatchTimer(DispatchQueue queue, double interval, std::function<void()> handler, double firstDelay)
    : m_firstDelay(firstDelay),
      m_source(PeriodicSource::create(
          interval, true, [queue](std::function<void()> fire) { queue.async(std::move(fire)); }, std::move(handler))) {}

DispatchTimer::~DispatchTimer() {
    // The scheduled event shares ownership of the source, so dropping m_source alone would not
    // stop the firings.
    cancel();
}

void DispatchTimer::start() {
    m_source->start(Clock::now() + m_firstDelay);
}

void DispatchTimer::cancel() {
    m_source->cancel();
}

bool DispatchTimer::isCancelled() const {
    return m_source->isCancelled();
}

}  // namespace plat
