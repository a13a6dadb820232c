#include "platform/core/ChildProcess.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plat::ChildProcess;

ChildProcess::Options program(std::vector<std::string> arguments) {
    ChildProcess::Options options;
    options.arguments = std::move(arguments);
    return options;
}

// A run feeds standard input and keeps both outputs apart, with the exit code; waiting for the end
// leaves a manual clock where it is.
TEST(ChildProcess, RunFeedsInputAndCapturesBothOutputs) {
    signal(SIGPIPE, SIG_IGN);
    plat::testing::ManualClock clock;
    bool fired = false;
    plat::DispatchQueue::main().after(1.0, [&fired] { fired = true; });
    auto options = program({"sh", "-c", "tr a-z A-Z; echo oops >&2; exit 3"});
    options.input = "hello\n";
    options.output = ChildProcess::Output::Capture;
    auto ran = ChildProcess::run(options);
    EXPECT_TRUE(ran.started);
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.out, "HELLO\n");
    EXPECT_EQ(ran.err, "oops\n");
    EXPECT_EQ(plat::Clock::now(), 0.0);
    EXPECT_FALSE(fired);
    clock.advance(1.0);
    EXPECT_TRUE(fired);
}

// The variables given replace ours of the same name (not one that only starts with it); the rest
// are inherited.
TEST(ChildProcess, TheProgramGetsTheVariablesGivenInPlaceOfOurs) {
    setenv("LUMORA_TEST_HOME", "ours", 1);
    setenv("LUMORA_TEST_HOMELY", "kept", 1);
    auto options = program(
        {"sh", "-c",
         "echo \"$LUMORA_TEST_HOME $LUMORA_TEST_HOMELY $LUMORA_TEST_NEW\"; env | grep -c '^LUMORA_TEST_HOME='"});
    options.output = ChildProcess::Output::Capture;
    options.environment = {{"LUMORA_TEST_HOME", "theirs"}, {"LUMORA_TEST_NEW", "new"}};
    const auto ran = ChildProcess::run(options);
    unsetenv("LUMORA_TEST_HOME");
    unsetenv("LUMORA_TEST_HOMELY");
    EXPECT_EQ(ran.out, "theirs kept new\n1\n");
}

TEST(ChildProcess, AMissingProgramDoesNotStart) {
    EXPECT_EQ(ChildProcess::start(program({"lumora-no-such-program"})), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ChildProcess::run(program({})).started);
}

// The time-out runs on the project's clock: a manual clock reaches it without real waiting, and a
// killed group is reaped.
TEST(ChildProcess, WaitTimesOutOnTheClockAndKillEndsTheGroup) {
    plat::testing::ManualClock clock;
    auto options = program({"sh", "-c", "sleep 60 & wait"});
    options.ownProcessGroup = true;
    auto child = ChildProcess::start(options);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->wait(5));
    EXPECT_DOUBLE_EQ(plat::Clock::now(), 5);
    EXPECT_FALSE(child->exited());

    child->kill(SIGKILL);
    EXPECT_TRUE(child->waitRealTime(-1));
    EXPECT_EQ(child->exitCode(), -1);
    // Nothing of the group is left once the orphaned sleep, killed too, has been reaped by
    // whoever adopted it (which happens on its own time).
    EXPECT_TRUE(plat::testing::waitUntil([&] { return ::kill(-child->pid(), 0) != 0 && errno == ESRCH; }));
}

}  // namespace
