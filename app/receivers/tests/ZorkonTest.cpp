/*
 * Checks that alerts requested through Zorkon appear on the main queue, in the expected order and
 * with the right parts translated. Requests queue up until the manual clock is advanced, after
 * which the driver lists the alerts and taps their buttons.
 */
#include "app/receivers/Zorkon.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::ui::testing::ShownAlert;
using ZorkonTest = UiFixture;

TEST_F(ZorkonTest, ShowErrorShowsOneErrorAlertWithTheDescription) {
    Zorkon::showError(plat::Error{"domain", 1005, "The display could not start.", {}});
    // No error means no alert, so just two alerts are expected below.
    Zorkon::showError(std::nullopt);
    // Joining makes sure the worker's request has been made before the checks.
    std::thread([] { Zorkon::showSimpleAlertMessageWithTitle("Warning", "From a worker"); }).join();
    EXPECT_TRUE(driver.alerts().empty());  // shown later, on the main queue
    clock.advance(0);

    // showError hops to the main queue once more than showSimpleAlertMessageWithTitle.
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Warning", "From a worker", {"OK"}},
                                                        {"Error", "The display could not start.", {"OK"}}}));
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(driver.alerts().empty());
}

// The title and button that showError supplies are translated, while the caller's texts stay as
// given. The table has an entry for "Disk full" to prove that it is not used, and the message "OK"
// stays while the button "OK" becomes "D'accord".
TEST_F(ZorkonTest, ShowErrorLocalisesItsOwnTextsOnly) {
    auto bundle = home.path() / "bundle";
    std::filesystem::create_directories(bundle / "fr.lproj");
    plat::files::writeFileAtomically(bundle / "fr.lproj" / "Localizable.strings",
                                     "\"Error\" = \"Erreur\";\n\"OK\" = \"D'accord\";\n\"Disk full\" = \"Plein\";\n");
    ScopedEnv env("LUMORA_BUNDLE", bundle.string());
    // Drops the bundle already loaded, so that the one named by the environment variable is picked
    // up.
    plat::Bundle::resetForTesting();
    plat::DeviceInfo::shared().pinLanguage("fr");

    Zorkon::showError(plat::Error{"domain", 1, "Disk full", {}});
    Zorkon::showSimpleAlertMessageWithTitle("Error", "OK");
    clock.advance(0);

    EXPECT_EQ(driver.alerts(),
              (std::vector<ShownAlert>{{"Error", "OK", {"D'accord"}}, {"Erreur", "Disk full", {"D'accord"}}}));
    // Keeps the French texts from staying loaded for later tests.
    plat::Bundle::resetForTesting();
}

}  // namespace
