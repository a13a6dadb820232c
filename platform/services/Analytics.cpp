/*
 * Keeps one process-wide recorder whose flags and event list share a mutex, so its methods can be
 * called from several threads. Tests share it too, and resetForTesting puts it back to its
 * starting state.
 */
#include "platform/services/Analytics.h"

namespace plat::services {

Analytics& Analytics::shared() {
    static Analytics analytics;
    return analytics;
}

void Analytics::resetForTesting() {
    Analytics& a = shared();
    std::lock_guard lock(a.m_mutex);
    a.m_crashReporting = true;
    a.m_session = false;
    a.m_events.clear();
}

void Analytics::setCrashReportingEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_crashReporting = enabled;
}

bool Analytics::isCrashReportingEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_crashReporting;
}

void Analytics::startSession(const std::string& apiKey) {
    std::lock_guard lock(m_mutex);
    // An empty key also ends a running session, though events already recorded stay.
    m_session = !apiKey.empty();
}

bool Analytics::hasSession() const {
    std::lock_guard lock(m_mutex);
    return m_session;
}

void Analytics::logEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    std::lock_guard lock(m_mutex);
    if (m_session) {
        m_events.push_back({name, parameters});
    }
}

std::vector<AnalyticsEvent> Analytics::events() const {
    std::lock_guard lock(m_mutex);
    // Copied under the lock, so later logging cannot disturb the caller's list.
    return m_events;
}

}  // namespace plat::services
