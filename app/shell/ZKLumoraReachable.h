#pragma once
// The internet check: fetches a well-known public page and reports reachable (status 200),
// answered with another status, or no answer. The delegate hears when a check starts (on the
// starting thread) and when it has a result (on the checker's own queue, never the main one).
// Checks may overlap; each resets both flags at once and the last to complete wins. The delegate
// and the flags are one guarded value, read from any thread; no hook runs while it is held.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/SettingKeys.h"

#include <memory>
#include <string>

class ZKLumoraReachable;

// Both hooks are optional: the defaults do nothing.
class ZKLumoraReachableDelegate {
public:
    virtual ~ZKLumoraReachableDelegate() = default;
    virtual void networkReachableValidationDidFinish(ZKLumoraReachable& checker) { (void)checker; }
    virtual void networkReachableValidationWillStart(ZKLumoraReachable& checker) { (void)checker; }
};

class ZKLumoraReachable : public std::enable_shared_from_this<ZKLumoraReachable> {
public:
    static constexpr double kDefaultTimeout = 5.0;
    // Probe pages by default, each overridden by the setting of the same name.
    inline static const std::string kProbeURLSetting{plat::SettingKeys::reachabilityProbeURL.name()};
    inline static const std::string kProbeURLSettingCN{plat::SettingKeys::reachabilityProbeURLCN.name()};
    inline static const std::string kDefaultProbeURL = "http://www.apple.com/";
    inline static const std::string kDefaultProbeURLCN = "http://www.baidu.com/";

    // Result codes of reachableReturn().
    static constexpr int kNotResponded = 0;
    static constexpr int kResponded = 1;
    static constexpr int kReachable = 2;

    static std::shared_ptr<ZKLumoraReachable> create(std::weak_ptr<ZKLumoraReachableDelegate> delegate = {});
    ~ZKLumoraReachable();
    ZKLumoraReachable(const ZKLumoraReachable&) = delete;
    ZKLumoraReachable& operator=(const ZKLumoraReachable&) = delete;

    // The probe page for the locale's country ("CN" or any other), with the default time-out.
    void startValidation();
    void startValidationWithURL(const std::string& url, double timeout = kDefaultTimeout);
    // The probe page startValidation() uses for the current locale.
    static std::string probeURL();

    int reachableReturn() const;
    bool isReachable() const;
    // Stores the flag, then tells the delegate that a result is in.
    void setIsReachable(bool reachable);
    bool isNetworkResponsed() const;
    void setIsNetworkResponsed(bool responded);

    std::shared_ptr<ZKLumoraReachableDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZKLumoraReachableDelegate> delegate);
    plat::DispatchQueue queue() const { return m_queue; }

private:
    explicit ZKLumoraReachable(std::weak_ptr<ZKLumoraReachableDelegate> delegate);

    struct State {
        std::weak_ptr<ZKLumoraReachableDelegate> delegate;
        bool isReachable = false;
        bool isNetworkResponsed = false;
    };
    plat::Guarded<State> m_state;  // the starting thread's, the queue's and the readers'
    plat::DispatchQueue m_queue;
};
