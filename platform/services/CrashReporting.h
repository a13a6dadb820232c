#pragma once
// Crash reporting as the app calls it: started once with the app's API key. Linux has no such
// service here, so it only records that it was started; the key is never logged or kept.

#include <mutex>
#include <string>

namespace plat::services {

class CrashReporting {
public:
    static CrashReporting& shared();
    static void resetForTesting();

    // Only the first start counts.
    void startWithAPIKey(const std::string& apiKey);
    bool isStarted() const;

private:
    mutable std::mutex m_mutex;
    bool m_started = false;
};

}  // namespace plat::services
