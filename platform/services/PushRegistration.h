#pragma once
// Registration for push notifications, as the app delegate makes it. Registering for badge,
// sound and alert answers the settings-registration callback; Linux has no push service, so the
// token request then ends in the fail-to-register callback. Tests stand in for the service with
// injectDeviceToken() and injectNotification(). Every callback runs on the main queue.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace plat::services {

// UIUserNotificationType's bits.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1,
    UserNotificationTypeSound = 2,
    UserNotificationTypeAlert = 4,
};

class PushRegistrationDelegate {
public:
    virtual ~PushRegistrationDelegate() = default;
    // application:didRegisterUserNotificationSettings:
    virtual void didRegisterUserNotificationSettings(unsigned /*types*/) {}
    // application:didRegisterForRemoteNotificationsWithDeviceToken:
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Data&) {}
    // application:didFailToRegisterForRemoteNotificationsWithError:
    virtual void didFailToRegisterForRemoteNotificationsWithError(const plat::Error&) {}
    // application:didReceiveRemoteNotification:
    virtual void didReceiveRemoteNotification(const plat::Value& /*userInfo*/) {}
};

class PushRegistration {
public:
    static PushRegistration& shared();
    static void resetForTesting();

    std::shared_ptr<PushRegistrationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PushRegistrationDelegate> delegate) { m_delegate = std::move(delegate); }

    void registerUserNotificationSettings(unsigned types);
    void registerForRemoteNotifications();

    void injectDeviceToken(const plat::Data& token);
    void injectNotification(const plat::Value& userInfo);

private:
    std::weak_ptr<PushRegistrationDelegate> m_delegate;
};

}  // namespace plat::services
