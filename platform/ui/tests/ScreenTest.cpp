/*
 * Checks the screen and device values with nothing pinned and then with pins, which the already
 * shared objects must follow at once.
 */
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::ui;

class ScreenTest : public UiFixture {
protected:
    void TearDown() override {
        // Both resets are needed because this state is shared by the whole process, and pins left
        // here would reach later tests.
        plat::DeviceInfo::resetForTesting();
        Device::resetForTesting();
    }
};

TEST_F(ScreenTest, DefaultsToALandscapePadAndFollowsPins) {
    plat::DeviceInfo::resetForTesting();
    EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(Screen::mainScreen().scale(), 1.0);
    EXPECT_EQ(Device::currentDevice().userInterfaceIdiom(), plat::UserInterfaceIdiom::pad);
    EXPECT_EQ(Device::currentDevice().orientation(), DeviceOrientation::LandscapeLeft);

    plat::DeviceInfo::shared().pinScreen({320, 568}, 2);
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::unspecified);
    EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 320, 568));
    EXPECT_EQ(Screen::mainScreen().scale(), 2.0);
    EXPECT_EQ(Device::currentDevice().userInterfaceIdiom(), plat::UserInterfaceIdiom::unspecified);
    // No orientation was pinned: it follows from the screen's shape, 320 wide by 568 high.
    EXPECT_EQ(Device::currentDevice().orientation(), DeviceOrientation::Portrait);
}

}  // namespace
