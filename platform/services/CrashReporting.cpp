/*
 * Holds a single process-wide flag behind a mutex.
 */
#include "platform/services/CrashReporting.h"

namespace plat::services {

CrashReporting& CrashReporting::shared() {
    static CrashReporting reporting;
    return reporting;
}

void CrashReporting::resetForTesting() {
    CrashReporting& c = shared();
    std::lock_guard lock(c.m_mutex);
    c.m_started = false;
}

void CrashReporting::startWithAPIKey(const std::string& apiKey) {
    std::lock_guard lock(m_mutex);
    // Once true, the flag survives a later call with an empty key; only resetForTesting clears it.
    m_started = m_started || !apiKey.empty();
}

bool CrashReporting::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

}  // namespace plat::services
