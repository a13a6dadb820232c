/*
 * Checks that analytics keeps a started session's events in order with their parameters, and that
 * crash reporting counts as started once it has been given a key.
 */
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporting.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::services;

TEST(Analytics, RecordsTheSessionsEventsInOrder) {
    Analytics::resetForTesting();
    CrashReporting::resetForTesting();
    Analytics& analytics = Analytics::shared();
    analytics.logEvent("Before");  // no session yet: dropped
    // This switch belongs to analytics alone: CrashReporting still starts below, and the test
    // checks both states at the end.
    analytics.setCrashReportingEnabled(false);
    analytics.startSession("ANALYTICSKEY0000TEST");
    analytics.logEvent("App Launch");
    analytics.logEvent("Connect", {{"kind", "dongle"}, {"result", "ok"}});
    CrashReporting::shared().startWithAPIKey("0123456789abcdef0123456789abcdef01234567");

    EXPECT_FALSE(analytics.isCrashReportingEnabled());
    EXPECT_EQ(analytics.events(), (std::vector<AnalyticsEvent>{
                                      {"App Launch", {}},
                                      {"Connect", {{"kind", "dongle"}, {"result", "ok"}}},
                                  }));
    EXPECT_TRUE(CrashReporting::shared().isStarted());
}

}  // namespace
