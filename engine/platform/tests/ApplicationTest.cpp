// The application's language and device answers, and the display-link caller's intervals, on the
// manual clock.

#include "engine/platform/Application.h"

#include "engine/platform/LMDirectorCaller.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo2d {
namespace {

// Checks what the application answers about language, device kind, launch and frame interval by
// pinning the shared device facts and reading back the result. A small concrete subclass supplies
// the lifecycle hooks, and its flag decides whether launching succeeds. The display-link caller
// and the device facts are shared across the process, so the fixture drops both after each test,
// and the manual clock keeps the link off real time.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return launchSucceeds; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launchSucceeds = true;
};

class ApplicationFacts : public ::testing::Test {
protected:
    void TearDown() override {
        LMDirectorCaller::destroy();
        plat::DeviceInfo::resetForTesting();
    }
    plat::testing::ManualClock clock;
    TestApplication application;
};

TEST_F(ApplicationFacts, LanguageFromTheFirstPreferredLocale) {
    struct Case {
        std::string locale;
        LanguageType language;
        const char* code;
    };
    // The code is the part before the separator, so "zh-Hans" and "zh_TW.UTF-8" both give "zh".
    // "nn" and "sv" keep their own code while the enum answers ENGLISH.
    for (const Case& c :
         {Case{"zh-Hans", LanguageType::CHINESE, "zh"}, Case{"zh_TW.UTF-8", LanguageType::CHINESE, "zh"},
          Case{"pt-BR", LanguageType::PORTUGUESE, "pt"}, Case{"nb", LanguageType::NORWEGIAN, "nb"},
          Case{"nn", LanguageType::ENGLISH, "nn"}, Case{"sv", LanguageType::ENGLISH, "sv"},
          Case{"en", LanguageType::ENGLISH, "en"}}) {
        plat::DeviceInfo::shared().pinLanguage(c.locale);
        EXPECT_EQ(application.getCurrentLanguage(), c.language) << c.locale;
        EXPECT_STREQ(application.getCurrentLanguageCode(), c.code) << c.locale;
    }
    // On two char pointers this compares addresses, so repeated calls must return the same
    // storage, not just equal text.
    EXPECT_EQ(application.getCurrentLanguageCode(), application.getCurrentLanguageCode());
}

TEST_F(ApplicationFacts, TabletOrPhone) {
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    EXPECT_EQ(application.getTargetPlatform(), Application::Platform::OS_IPAD);
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
    EXPECT_EQ(application.getTargetPlatform(), Application::Platform::OS_IPHONE);
}

TEST_F(ApplicationFacts, AFailedLaunchStartsNoDisplayLink) {
    application.launchSucceeds = false;
    EXPECT_EQ(application.run(), 0);
    // The exit code is 0 for a failed launch too, so only the caller's state tells the two apart.
    EXPECT_FALSE(LMDirectorCaller::sharedDirectorCaller()->isRunning());
}

TEST_F(ApplicationFacts, FrameIntervalsFromSeconds) {
    auto caller = LMDirectorCaller::sharedDirectorCaller();
    // Intervals are whole ticks of a 60 Hz link: 0.25 * 60 = 15 and 60 / 30 = 2. 0.02 gives 1.2
    // and ends as 1, while 0.01 and 0 are raised to the minimum of 1.
    for (auto [seconds, interval] :
         {std::pair{0.25, 15}, std::pair{1.0 / 30, 2}, std::pair{0.02, 1}, std::pair{0.01, 1}, std::pair{0.0, 1}}) {
        application.setAnimationInterval(seconds);
        EXPECT_EQ(caller->interval(), interval) << seconds;
        EXPECT_TRUE(caller->isRunning());
    }
    caller->stopMainLoop();
    // Stopping a stopped link must do no harm.
    caller->stopMainLoop();
    EXPECT_FALSE(caller->isRunning());

    // Leaves an interval of 15 behind, so that the fresh caller's 1 shows nothing is carried over.
    caller->setAnimationInterval(0.25);
    LMDirectorCaller::destroy();
    auto fresh = LMDirectorCaller::sharedDirectorCaller();
    EXPECT_NE(fresh, caller);
    EXPECT_EQ(fresh->interval(), 1);
    EXPECT_FALSE(fresh->isRunning());
    EXPECT_FALSE(caller->isRunning());
}

}  // namespace
}  // namespace lumo2d
