/*
 * Turns each registration request or injected event into one delegate call, queued on the main
 * queue through tell(), so a caller never hears its answer before its own call returns on that
 * queue.
 */
#include "platform/services/PushRegistration.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"

namespace plat::services {

namespace {

// NSCocoaErrorDomain's "remote notifications are not supported in the simulator" stand-in.
constexpr long kNoPushServiceCode = 3010;

// The delegate is fixed when the call is queued: one set afterwards does not get it, and one
// destroyed in the meantime is skipped.
template <class Call>
void tell(const std::weak_ptr<PushRegistrationDelegate>& weak, Call call) {
    DispatchQueue::main().async([weak, call] {
        if (auto d = weak.lock()) {
            call(*d);
        }
    });
}

}  // namespace

PushRegistration& PushRegistration::shared() {
    static PushRegistration registration;
    return registration;
}

// Calls already queued still reach the former delegate if it is alive.
void PushRegistration::resetForTesting() {
    shared().m_delegate.reset();
}

// The requested bits are handed back unchanged; nobody is asked for permission.
void PushRegistration::registerUserNotificationSettings(unsigned types) {
    tell(m_delegate, [types](PushRegistrationDelegate& d) { d.didRegisterUserNotificationSettings(types); });
}

void PushRegistration::registerForRemoteNotifications() {
    plat::Error error{"NSCocoaErrorDomain", kNoPushServiceCode,
                      plat::localized("Remote notifications are not supported on this system."), plat::Value()};
    tell(m_delegate,
         [error](PushRegistrationDelegate& d) { d.didFailToRegisterForRemoteNotificationsWithError(error); });
}

void PushRegistration::injectDeviceToken(const plat::Data& token) {
    tell(m_delegate,
         [token](PushRegistrationDelegate& d) { d.didRegisterForRemoteNotificationsWithDeviceToken(token); });
}

void PushRegistration::injectNotification(const plat::Value& userInfo) {
    tell(m_delegate, [userInfo](PushRegistrationDelegate& d) { d.didReceiveRemoteNotification(userInfo); });
}

}  // namespace plat::services
