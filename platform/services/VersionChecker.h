#pragma once
// The app-version check. Made, it starts itself: on the next main-queue turn it asks its delegate
// whether to check and checks only on YES; checkVersion() checks when told. A check GETs the
// setting "versionCheckURL", answered in the store-lookup form (an object whose "results" array's
// first element carries "version"), and compares that version with the bundle's
// CFBundleShortVersionString number by number. Then the delegate hears did-detect and
// should-display (an alert is shown only on YES), did-not-detect, or did-fail, on the main queue.

#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace plat::http {
class HttpTask;
}

namespace plat::services {

class VersionChecker;

class VersionCheckerDelegate {
public:
    virtual ~VersionCheckerDelegate() = default;
    virtual bool versionCheckerShouldCheck(VersionChecker&) { return true; }
    virtual void versionCheckerDidDetectNewVersion(VersionChecker&, const std::string& /*version*/) {}
    virtual bool versionCheckerShouldDisplayUpdate(VersionChecker&, const std::string& /*version*/) { return true; }
    virtual void versionCheckerDidNotDetectNewVersion(VersionChecker&) {}
    virtual void versionCheckerDidFail(VersionChecker&, const plat::Error&) {}
};

class VersionChecker : public std::enable_shared_from_this<VersionChecker> {
public:
    static constexpr long kMaximumAnswerBytes = 1 << 20;

    static std::shared_ptr<VersionChecker> create(std::weak_ptr<VersionCheckerDelegate> delegate);

    std::shared_ptr<VersionCheckerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VersionCheckerDelegate> delegate) { m_delegate = std::move(delegate); }

    void checkVersion();
    // Negative when a < b, 0 when equal, positive when a > b; missing numbers count as 0.
    // Nothing when either is not dotted numbers.
    static std::optional<int> compareVersions(const std::string& a, const std::string& b);

private:
    VersionChecker() = default;
    void finish(const std::string& body);
    void fail(const plat::Error& error);

    std::weak_ptr<VersionCheckerDelegate> m_delegate;
    std::shared_ptr<plat::http::HttpTask> m_task;
};

}  // namespace plat::services
