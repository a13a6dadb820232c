// The options screen's demo and offline modes over the registry, and the entry flow from the
// first-run guide through the options screen back to the main screen.

#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/ReceiverScreensFixture.h"
#include "platform/ui/AlertView.h"

namespace {

class OptionsScreenTest : public ReceiverScreensFixture {
protected:
    std::shared_ptr<ZKLumoraOptionsViewController> open() {
        return std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(
            present(ZKLumoraOptionsViewController::kStoryboardName));
    }
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
};

TEST_F(OptionsScreenTest, DemoSelectsItsReceiverOnlyOnceTheWarningIsDismissed) {
    for (const bool byTap : {true, false}) {
        SCOPED_TRACE(byTap ? "tap" : "by code");
        registry->setSelectedDevice(nullptr);
        listRecords({});
        const int before = root->unwinds;
        auto options = open();
        driver.tap(options->demoButton());
        clock.advance(0);
        ASSERT_EQ(driver.alerts().size(), 1U);
        EXPECT_EQ(driver.alerts()[0].title, "Warning");
        EXPECT_EQ(driver.alerts()[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_FALSE(registry->selectedDevice());
        if (byTap) {
            driver.tapAlertButton("OK");
        } else {
            options->demoAlertView()->dismissWithClickedButtonIndex(0, true);
        }
        clock.advance(1);
        auto selected = registry->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(selected->isKindOfClass(ZKDemoDevice::kClassName));
        EXPECT_EQ(selected->ipAddress(), "1.1.1.1");
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKDemoDataTransmitter>(
            registry->dataTransmitterForClass(ZKDemoDevice::kClassName)));
        // Kinds registered before stay.
        EXPECT_TRUE(registry->scannerForClass("ListedRecordsScanner"));
        EXPECT_EQ(root->unwinds, before + 1);
        EXPECT_EQ(driver.presentedStack().size(), 1U);
    }
}

TEST_F(OptionsScreenTest, OfflineSelectsItsReceiverAtOnce) {
    listRecords({});
    auto options = open();
    driver.tap(options->offlineButton());
    clock.advance(1);
    EXPECT_TRUE(driver.alerts().empty());
    auto selected = registry->selectedDevice();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->isKindOfClass(ZKOfflineDevice::kClassName));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOfflineDeviceDataTransmitter>(
        registry->dataTransmitterForClass(ZKOfflineDevice::kClassName)));
    EXPECT_TRUE(registry->scannerForClass("ListedRecordsScanner"));
    EXPECT_EQ(root->unwinds, 1);
    EXPECT_EQ(driver.presentedStack().size(), 1U);
}

}  // namespace
