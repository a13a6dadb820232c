// From launch through the first-run guide and the options screen back to the main screen, on
// the entry storyboard's real screens.

#include "app/receivers/ZKOfflineDevice.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CollectionViewCell.h"

namespace {

class EntryScreensFlow : public ShellAppFixture {};

TEST_F(EntryScreensFlow, GuideThenOptionsThenBackToTheMainScreen) {
    ASSERT_TRUE(launch());
    clock.advance(1);
    auto guide = std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(driver.topController());
    ASSERT_TRUE(guide);

    guide->collectionView()->scrollToItemAtIndexPath({0, 3}, false);
    auto cell = guide->collectionView()->cellForItemAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    driver.tap(cell->viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag));
    clock.advance(1);
    EXPECT_TRUE(plat::UserDefaults::standard().boolForKey(kZKGettingStartInstalled));
    auto options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
    ASSERT_TRUE(options);

    driver.tap(options->offlineButton());
    clock.advance(1);
    auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->isKindOfClass(ZKOfflineDevice::kClassName));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(driver.topController()));
}

}  // namespace
