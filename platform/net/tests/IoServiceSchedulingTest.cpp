// The I/O thread alone runs as a batch thread: a thread of ours or a child it starts runs as the
// program was started; a program a person started under chrt keeps that policy in every thread
// and child, the I/O thread's included.

#include "platform/core/ChildProcess.h"
#include "platform/core/Thread.h"
#include "platform/net/IoService.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kProbeVariable = "LUMORA_SCHEDULING_PROBE";

int threadPolicy() {
    return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
}

// The policy of a child started here, as the child reads it ("SCHED_OTHER", ...).
std::string childPolicy() {
    plat::ChildProcess::Options options;
    options.arguments = {"sh", "-c", "exec chrt -p $$"};
    options.output = plat::ChildProcess::Output::Capture;
    const std::string out = plat::ChildProcess::run(options).out;
    const size_t at = out.find("policy: ");
    return at == std::string::npos ? out : out.substr(at + 8, out.find('\n', at) - at - 8);
}

std::string policyName(int policy) {
    const std::map<int, std::string> names = {
        {SCHED_OTHER, "SCHED_OTHER"}, {SCHED_BATCH, "SCHED_BATCH"}, {SCHED_IDLE, "SCHED_IDLE"}};
    return names.count(policy) ? names.at(policy) : std::to_string(policy);
}

// What each kind of thread and child runs as, one "what policy" line each.
std::map<std::string, std::string> probe() {
    std::map<std::string, std::string> found;
    found["main"] = policyName(threadPolicy());
    found["child of main"] = childPolicy();
    plat::IoService::shared().sync([&] {
        found["io"] = policyName(threadPolicy());
        std::thread library([&] { found["library thread of io"] = policyName(threadPolicy()); });
        library.join();
        plat::Thread ours(
            "probe", [&] { found["our thread of io"] = policyName(threadPolicy()); },
            plat::Thread::Counting::Uncounted);
        ours.join();
        found["child of io"] = childPolicy();
    });
    return found;
}

TEST(IoServiceScheduling, OnlyTheIoThreadRunsAsABatchThread) {
    if (std::getenv(kProbeVariable)) {
        for (const auto& [what, policy] : probe()) {
            std::printf("%s=%s\n", what.c_str(), policy.c_str());
        }
        return;
    }
    if (plat::Thread::programScheduling().policy != SCHED_OTHER) {
        GTEST_SKIP() << "the tests run under a policy of their own";
    }
    // A thread another library starts on the I/O thread itself would run as it does (the system's
    // rule, which no flag changes for a batch thread): the I/O thread's handlers only hand work on.
    auto found = probe();
    EXPECT_EQ(found.erase("library thread of io"), 1u);
    const std::map<std::string, std::string> expected = {{"main", "SCHED_OTHER"},
                                                         {"child of main", "SCHED_OTHER"},
                                                         {"io", "SCHED_BATCH"},
                                                         {"child of io", "SCHED_OTHER"},
                                                         {"our thread of io", "SCHED_OTHER"}};
    EXPECT_EQ(found, expected);
}

TEST(IoServiceScheduling, AProgramStartedUnderChrtKeepsItsPolicyEverywhere) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    setenv(kProbeVariable, "1", 1);
    const auto run = support::runProcess(
        {"chrt", "--idle", "0", self.string(), "--gtest_filter=IoServiceScheduling.OnlyTheIoThreadRunsAsABatchThread"});
    unsetenv(kProbeVariable);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::map<std::string, std::string> found;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (const size_t at = line.find('=');
            at != std::string::npos && line.rfind("Note:", 0) != 0 && line[0] != '[') {
            found[line.substr(0, at)] = line.substr(at + 1);
        }
    }
    const std::map<std::string, std::string> expected = {
        {"main", "SCHED_IDLE"},        {"child of main", "SCHED_IDLE"},        {"io", "SCHED_IDLE"},
        {"child of io", "SCHED_IDLE"}, {"library thread of io", "SCHED_IDLE"}, {"our thread of io", "SCHED_IDLE"}};
    EXPECT_EQ(found, expected) << run.out;
}

}  // namespace
