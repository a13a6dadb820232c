#pragma once
// What the services' tests share: a private home with settings, the manual clock, a headless
// application whose delegate routes the sign-in addresses to the Dropbox and social sessions as
// the app's own delegate does, and a browser stand-in that requests an address on loopback.

#include "platform/core/ManualClock.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <memory>
#include <string>
#include <vector>

class RoutingAppDelegate : public plat::ui::ApplicationDelegate {
public:
    bool applicationOpenURLSourceApplicationAnnotation(plat::ui::Application&, const plat::URL& url,
                                                       const std::string& sourceApplication,
                                                       const plat::Value&) override;
    std::vector<std::string> urls;  // every URL handed in
    bool offMainThread = false;
};

class ServiceTestApp {
public:
    explicit ServiceTestApp(const plat::Value& settings);
    ~ServiceTestApp();

    // The last address the app asked the desktop to open.
    std::string lastOpenedURL() const;
    // Requests the address as a browser would; answers the status (0 when nothing answered).
    static long visit(const std::string& address);

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<RoutingAppDelegate> delegate;
};
