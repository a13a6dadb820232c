#pragma once
// Analytics as the app calls it: a session started with the app's key, events logged with their
// parameters. Linux has no such service here, so it is an in-memory recorder: nothing is written
// or sent, and the key is never logged or kept.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat::services {

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::string> parameters;
    bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
public:
    static Analytics& shared();
    static void resetForTesting();

    // The library's own crash reporting; on until switched off.
    void setCrashReportingEnabled(bool enabled);
    bool isCrashReportingEnabled() const;
    void startSession(const std::string& apiKey);
    bool hasSession() const;
    void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {});
    // Events in the order they were logged (events before the session are dropped).
    std::vector<AnalyticsEvent> events() const;

private:
    mutable std::mutex m_mutex;
    bool m_crashReporting = true;
    bool m_session = false;
    std::vector<AnalyticsEvent> m_events;
};

}  // namespace plat::services
