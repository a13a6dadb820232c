/*
 * Builds a settings screen from plain row data and checks it against the stored defaults in both
 * directions. The defaults are filled first, the rows then show what is stored under their keys,
 * and a tap on a switch writes its new state back under its key.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/SettingsViewController.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using plat::ui::SettingsRow;
using plat::ui::SettingsViewController;

using SettingsViewControllerTest = ScreenFixture;

TEST_F(SettingsViewControllerTest, SwitchRowsWriteTheirKeysAndValueRowsShowTheirText) {
    auto& defaults = plat::UserDefaults::standard();
    defaults.setString("1.4(212)", "_version_preference");
    defaults.setBool(true, "kLumoraPreferenceAllowRequest");
    auto settings = SettingsViewController::create(
        {{"Receiver",
          {{SettingsRow::Kind::Switch, "Preferred device", "kLumoraPreferencePreferredDevice"},
           {SettingsRow::Kind::Switch, "Allow requests", "kLumoraPreferenceAllowRequest"},
           {SettingsRow::Kind::Switch, "Do not disturb", "kLumoraPreferenceDoNotDisturb"}}},
         {"About", {{SettingsRow::Kind::Value, "Version", "_version_preference"}}}});
    showRoot(settings);

    auto doNotDisturb = settings->switchForKey("kLumoraPreferenceDoNotDisturb");
    // Stops here if there is no such switch, since the next lines dereference it.
    ASSERT_TRUE(doNotDisturb);
    EXPECT_FALSE(doNotDisturb->isOn());  // absent reads off
    EXPECT_TRUE(settings->switchForKey("kLumoraPreferenceAllowRequest")->isOn());
    driver.tap(doNotDisturb);
    // The tap stores a boolean value at once, with no separate save by the test.
    EXPECT_EQ(defaults.objectForKey("kLumoraPreferenceDoNotDisturb"), plat::Value(true));
    // This switch was shown but not touched, so its key must stay absent: showing a row may not
    // write a default.
    EXPECT_FALSE(defaults.objectForKey("kLumoraPreferencePreferredDevice"));

    // Section 1, row 0 is the first row of "About".
    auto version = settings->tableView()->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(version);
    EXPECT_EQ(version->textLabel()->text(), "Version");
    EXPECT_EQ(version->detailTextLabel()->text(), "1.4(212)");
}

}  // namespace
