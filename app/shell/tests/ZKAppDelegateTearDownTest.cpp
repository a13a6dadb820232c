// Quitting while a receiver is selected: the app lets go of its registry (whose dongle transmitter
// stops its display through its serial queue) before main returns, so the exit handlers that run
// after the main thread's thread-locals are gone find nothing of the app left to stop. The
// quitting process is a child, so that a sanitizer report at its exit fails the test.

#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/Farewells.h"
#include "platform/core/ProcessExit.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kGrace = 1.0;

// What lumora does from a connection to its exit: the tear-down before main returns, then the wait
// for goodbyes still on their way and for the queues' last blocks.
void quitWhileConnected() {
    TestHome home;
    {
        support::FakeDongleHost dongle(support::FakeDongleHost::onLoopback());
        if (!support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), dongle)) {
            std::_Exit(3);
        }
    }
    const double graceEnds = plat::Clock::now() + kGrace;
    ZKAppDelegate::tearDown();
    // As lumora does: the sockets the app let go finish their goodbyes, and the queues the blocks
    // that report them, before the exit handlers.
    plat::Farewells::runUntilGone(kGrace);
    plat::ProcessExit::leave(0, std::max(0.0, graceEnds - plat::Clock::now()));
}

TEST(ZKAppDelegateTearDownDeathTest, QuitWhileConnectedExitsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWhileConnected(), testing::ExitedWithCode(0), "");
}

}  // namespace
