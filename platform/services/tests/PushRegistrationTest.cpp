/*
 * Drives push registration through a delegate that logs what it is told, with a manual clock
 * running the main queue's turns. Registering and injecting only queue work; the delegate hears of
 * it when the clock advances, so each group of calls is followed by an advance before the log is
 * read.
 */
#include "platform/core/ManualClock.h"
#include "platform/services/PushRegistration.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::services;

class PushLog : public PushRegistrationDelegate {
public:
    std::vector<std::string> events;
    plat::Data token;
    void didRegisterUserNotificationSettings(unsigned types) override {
        events.push_back("settings " + std::to_string(types));
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Data& t) override {
        events.push_back("token");
        token = t;
    }
    void didFailToRegisterForRemoteNotificationsWithError(const plat::Error&) override { events.push_back("fail"); }
    void didReceiveRemoteNotification(const plat::Value& userInfo) override {
        events.push_back("notification " + userInfo["aps"]["alert"]["action"]["data"].asString());
    }
};

TEST(PushRegistration, RegistrationEndsInFailureAndInjectedTokensArriveAsBytes) {
    plat::testing::ManualClock clock;
    // The instance is shared by the whole process, so it is reset both here and at the end.
    PushRegistration::resetForTesting();
    auto log = std::make_shared<PushLog>();
    PushRegistration& push = PushRegistration::shared();
    push.setDelegate(log);

    // The three flags combine to 7, which the log shows as "settings 7".
    push.registerUserNotificationSettings(UserNotificationTypeBadge | UserNotificationTypeSound |
                                          UserNotificationTypeAlert);
    push.registerForRemoteNotifications();
    EXPECT_TRUE(log->events.empty());  // on the main queue
    clock.advance(0);
    EXPECT_EQ(log->events, (std::vector<std::string>{"settings 7", "fail"}));

    plat::Value payload;
    payload["aps"]["alert"]["action"]["data"] = "http://127.0.0.1/news";
    // The zero byte in the middle catches a token that is handled as a C string and cut short
    // there.
    push.injectDeviceToken({0x0a, 0xff, 0x00, 0x7b});
    push.injectNotification(payload);
    clock.advance(0);
    EXPECT_EQ(log->token, (plat::Data{0x0a, 0xff, 0x00, 0x7b}));
    EXPECT_EQ(log->events.back(), "notification http://127.0.0.1/news");
    PushRegistration::resetForTesting();
}

}  // namespace
