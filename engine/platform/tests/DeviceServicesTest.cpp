// Device services: the DPI from the pinned device facts, accelerometer samples turned to the status
// bar's orientation on their way to a listener, and the message box as the UI driver sees it.

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/platform/MessageBox.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/ui/Driver.h"
#include "platform/ui/InstallProgramHooks.h"
#include "tests/support/TestHome.h"
#include "tests/support/engine/ScriptedAccelerometer.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo2d {
namespace {

// Drives three device services from their inputs to what a caller or player sees. DPI is read from
// pinned idiom and scale; accelerometer samples are injected into a scripted source and collected
// by a listener on the director's event dispatcher; a message box is watched through the UI
// driver. Samples and alerts arrive only when the manual clock is advanced, even by zero. The
// cached DPI, the director and the program hooks outlive a single test, so each test puts back
// what it touched.
TEST(DeviceServices, DpiFollowsTheIdiomAndScaleAndIsKept) {
    struct Case {
        plat::UserInterfaceIdiom idiom;
        double scale;
        int dpi;
    };
    // The expected values fit a base per idiom times the scale: 163 * 2 = 326 for the phone, 132
    // and 132 * 2 = 264 for the pad, and 160 when unspecified.
    const Case cases[] = {
        {plat::UserInterfaceIdiom::phone, 2, 326},
        {plat::UserInterfaceIdiom::pad, 1, 132},
        {plat::UserInterfaceIdiom::pad, 2, 264},
        {plat::UserInterfaceIdiom::unspecified, 1, 160},
    };
    for (const Case& c : cases) {
        TestHome home;
        // The first answer is cached, so without this reset each case would get the DPI of the one
        // before.
        Device::resetForTesting();
        plat::DeviceInfo::shared().pinIdiom(c.idiom);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, c.scale);
        EXPECT_EQ(Device::getDPI(), c.dpi) << c.scale;
        // A recomputed pad value would now be 132 * 3 = 396, so an unchanged answer proves the
        // cache is used.
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 3);
        EXPECT_EQ(Device::getDPI(), c.dpi) << "kept after the facts change";
    }
    {
        TestHome home;  // the unpinned default: a tablet at scale 1
        Device::resetForTesting();
        EXPECT_EQ(Device::getDPI(), 132);
    }
    Device::resetForTesting();
}

// Puts a listener behind the director's dispatcher and keeps each sample it hears as x, y, z and
// timestamp. The view is there because the director needs one set before the samples are sent.
class DeviceAccelerometer : public ::testing::Test {
protected:
    void SetUp() override {
        view = new GLView();
        view->setFrameSize(480, 320);
        Director::getInstance()->setOpenGLView(view);
        listener = EventListenerAcceleration::create([this](Acceleration* acc, Event*) {
            received.push_back({acc->x, acc->y, acc->z, acc->timestamp});
        });
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        // end() only asks for the shutdown; the next main loop pass carries it out. The fixture's
        // own reference to the view is released last, so the view is still alive while the
        // director lets go of it.
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        view->release();
    }

    // The one sample the listener heard after `sample` was injected in `orientation`.
    std::vector<double> turned(int orientation, const AccelerometerSample& sample) {
        plat::DeviceInfo::shared().pinStatusBarOrientation(orientation);
        received.clear();
        accelerometer.inject(sample);
        clock.advance(0);
        // No sample and more than one both come back as an empty vector, which matches none of the
        // expected four-value results.
        return received.size() == 1 ? received[0] : std::vector<double>{};
    }

    TestHome home;
    plat::testing::ManualClock clock;
    support::RecordingGL gl;
    support::ScriptedAccelerometer accelerometer;
    GLView* view = nullptr;
    EventListenerAcceleration* listener = nullptr;
    std::vector<std::vector<double>> received;
};

TEST_F(DeviceAccelerometer, SamplesAreTurnedToTheStatusBarOrientation) {
    // 0.25 is exact in both float and double, so the equality below holds without a tolerance.
    Device::setAccelerometerInterval(0.25f);
    EXPECT_EQ(accelerometer.intervals(), std::vector<double>{0.25});
    Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(accelerometer.startedOnMain());

    const AccelerometerSample sample{0.1, 0.2, -0.9, 7.5};
    struct Case {
        int orientation;
        std::vector<double> expected;
    };
    // Only x and y change: (x, y) becomes (-y, -x) for 2, (-y, x) for 3 and (y, -x) for 4.
    // Swapping and negating are exact, so the doubles can be compared for equality.
    const Case cases[] = {
        {1, {0.1, 0.2, -0.9, 7.5}},
        {2, {-0.2, -0.1, -0.9, 7.5}},
        {3, {-0.2, 0.1, -0.9, 7.5}},
        {4, {0.2, -0.1, -0.9, 7.5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(turned(c.orientation, sample), c.expected) << c.orientation;
    }

    // Capture starts after the four known orientations, so the single line counted below belongs
    // to the unknown one, whose sample passes through unturned.
    plat::LogCapture log;
    EXPECT_EQ(turned(7, sample), (std::vector<double>{0.1, 0.2, -0.9, 7.5}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("unknow orientation (", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("LMAccelerometerDispatcher.cpp:"), std::string::npos);

    Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(accelerometer.isRunning());
    EXPECT_TRUE(turned(1, sample).empty());
}

TEST(DeviceMessageBox, ShowsOneOkAlertAfterReturning) {
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    // Connects the message box to the UI that the driver watches; the empty hooks at the end of
    // the test undo it.
    plat::ui::installProgramHooks();
    // A null title is shown as an empty one. The call returns before the alert exists, and the
    // alert comes up once the clock runs the work that is due.
    MessageBox("Saved", nullptr);
    EXPECT_TRUE(driver.alerts().empty());
    clock.advance(0);
    using plat::ui::testing::ShownAlert;
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"", "Saved", {"OK"}}}));
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(driver.alerts().empty());
    plat::installProgramHooks({});
}

}  // namespace
}  // namespace lumo2d
