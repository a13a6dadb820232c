/*
 * Runs the location manager through its configured modes and checks the service flags, the
 * authorization status and the delegate's answer for each. A case writes its setting, starts
 * updates and advances a manual clock, which delivers the queued answer to a logging delegate. The
 * same manager is then restarted and stopped to check repeated and cancelled updates.
 */
#include "platform/core/ManualClock.h"
#include "platform/services/LocationManager.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::services;

class LocationLog : public LocationManagerDelegate {
public:
    std::vector<std::string> events;
    std::optional<Location> fix;
    std::optional<Location> previous;
    void locationManagerDidUpdateToLocationFromLocation(LocationManager&, const Location& newLocation,
                                                        const std::optional<Location>& oldLocation) override {
        events.push_back("fix");
        fix = newLocation;
        previous = oldLocation;
    }
    void locationManagerDidFailWithError(LocationManager&, const plat::Error& error) override {
        // Domain and code are joined into one string, so a fix and a failure can be compared
        // through the same expected value.
        events.push_back(error.domain + " " + std::to_string(error.code));
    }
};

TEST(LocationManager, EachModeGivesItsFlagsAndOneAnswerPerStart) {
    struct Case {
        std::optional<std::string> mode;
        bool enabled;
        AuthorizationStatus status;
        std::string answer;
    };
    // The last row has a fixed mode without readable coordinates, and it behaves exactly like the
    // first row, where no mode is set.
    const Case cases[] = {
        {std::nullopt, false, AuthorizationStatus::NotDetermined, "kCLErrorDomain 0"},
        {"denied", true, AuthorizationStatus::Denied, "kCLErrorDomain 1"},
        {"fixed:48.85661400,2.35222190", true, AuthorizationStatus::AuthorizedWhenInUse, "fix"},
        {"failing:7", true, AuthorizationStatus::AuthorizedWhenInUse, "kCLErrorDomain 7"},
        {"fixed:north", false, AuthorizationStatus::NotDetermined, "kCLErrorDomain 0"},
    };
    for (const auto& c : cases) {
        // A fresh home and clock for each case keep one case's settings and pending answers out of
        // the next.
        TestHome home;
        plat::testing::ManualClock clock;
        // An absent mode writes no config at all, which tests the default and not an empty
        // setting.
        if (c.mode) {
            plat::Value settings(Json::objectValue);
            settings["locationMode"] = *c.mode;
            home.writeConfig(settings);
        }
        SCOPED_TRACE(c.mode.value_or("(default)"));
        EXPECT_EQ(LocationManager::locationServicesEnabled(), c.enabled);
        EXPECT_EQ(LocationManager::authorizationStatus(), c.status);

        auto manager = LocationManager::create();
        auto log = std::make_shared<LocationLog>();
        manager->setDelegate(log);
        manager->startUpdatingLocation();
        EXPECT_TRUE(log->events.empty());  // answers come on the main queue
        clock.advance(1);
        EXPECT_EQ(log->events, std::vector<std::string>{c.answer});
        if (c.answer == "fix") {
            EXPECT_EQ(log->fix, (Location{48.856614, 2.3522219}));
            // The first fix has no predecessor. After a second start the previous location equals
            // the new one, since the position is fixed.
            EXPECT_FALSE(log->previous);
            manager->startUpdatingLocation();
            clock.advance(1);
            EXPECT_EQ(log->previous, log->fix);
        }
        manager->startUpdatingLocation();
        // Stopping before the clock moves must drop the answer that this start has queued. The
        // list is cleared of earlier events first, so anything found in it afterwards would be
        // that answer.
        manager->stopUpdatingLocation();
        log->events.clear();
        clock.advance(1);
        EXPECT_TRUE(log->events.empty());
    }
}

}  // namespace
