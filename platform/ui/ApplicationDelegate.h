#pragma once
// What the application tells its delegate about launch, outside URLs, push registration and its
// life cycle. Every method is optional; the answers default to "not handled".

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace plat::ui {

class Application;

// Push notification types, as a mask.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application& /*application*/, const Value& /*options*/) {
        return true;
    }
    // The one entry for URLs from outside the app, sign-in redirects included.
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application& /*application*/, const URL& /*url*/,
                                                               const std::string& /*sourceApplication*/,
                                                               const Value& /*annotation*/) {
        return false;
    }
    virtual void applicationWillResignActive(Application& /*application*/) {}
    virtual void applicationDidBecomeActive(Application& /*application*/) {}
    virtual void applicationDidEnterBackground(Application& /*application*/) {}
    virtual void applicationWillEnterForeground(Application& /*application*/) {}
    virtual void applicationWillTerminate(Application& /*application*/) {}
    virtual void applicationDidReceiveMemoryWarning(Application& /*application*/) {}

    virtual void applicationDidRegisterUserNotificationSettings(Application& /*application*/, unsigned /*types*/) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& /*application*/,
                                                                             const Data& /*deviceToken*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& /*application*/,
                                                                             const Error& /*error*/) {}
    virtual void applicationDidReceiveRemoteNotification(Application& /*application*/, const Value& /*userInfo*/) {}
    virtual void applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        Application& /*application*/, const std::string& /*identifier*/, const Value& /*userInfo*/,
        std::function<void()> /*completionHandler*/) {}
};

}  // namespace plat::ui
