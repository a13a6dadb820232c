// The main of every test executable. Each CTest entry runs one suite in one process, so two
// things that a process per test gave for free are kept here:
// - a per-test watchdog: a test running longer than LUMORA_TEST_TIMEOUT seconds is named, and the
//   process ends at once, failed;
// - single tests: LUMORA_TEST_REGEX (an extended regular expression, set by scripts/test.sh -R)
//   narrows the suite to the tests whose "Suite.Test" name it matches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// GCC 12 reports a false maybe-uninitialized inside libstdc++'s regex compiler at -O1.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <string>

#include <unistd.h>

namespace {

// Arms an alarm for each test; when it rings, the test is named and the process ends, failed.
// A signal rather than a thread: death tests fork, and a forked child keeps no pending alarm.
class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(unsigned seconds) : m_seconds(seconds) {
        struct sigaction action {};
        action.sa_handler = &Watchdog::ring;
        sigaction(SIGALRM, &action, nullptr);
    }

    void OnTestStart(const testing::TestInfo& info) override {
        std::snprintf(s_message, sizeof s_message, "\n[  TIMEOUT ] %s.%s did not finish in %u s\n",
                      info.test_suite_name(), info.name(), m_seconds);
        alarm(m_seconds);
    }

    void OnTestEnd(const testing::TestInfo&) override { alarm(0); }

private:
    static void ring(int) {
        ssize_t ignored = write(STDERR_FILENO, s_message, std::strlen(s_message));
        (void)ignored;
        std::_Exit(124);
    }

    unsigned m_seconds;
    static inline char s_message[512];
};

// Replaces a "Suite.*" filter (or none) by the list of that suite's (every suite's) tests whose
// names match the pattern. Any other filter is kept: a test that runs its own executable again
// names the one test it means.
void narrowToPattern(const std::string& pattern) {
    std::string filter = testing::GTEST_FLAG(filter);
    std::string suite;
    if (filter.size() > 2 && filter.compare(filter.size() - 2, 2, ".*") == 0 &&
        filter.find_first_of(":-?*") == filter.size() - 1) {
        suite = filter.substr(0, filter.size() - 2);
    } else if (filter != "*") {
        return;
    }
    std::regex re(pattern, std::regex::extended);
    std::string chosen;
    auto* unit = testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* s = unit->GetTestSuite(i);
        if (!suite.empty() && suite != s->name())
            continue;
        for (int j = 0; j < s->total_test_count(); ++j) {
            std::string name = std::string(s->name()) + "." + s->GetTestInfo(j)->name();
            if (std::regex_search(name, re))
                chosen += (chosen.empty() ? "" : ":") + name;
        }
    }
    testing::GTEST_FLAG(filter) = chosen.empty() ? "-*" : chosen;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (const char* pattern = std::getenv("LUMORA_TEST_REGEX"); pattern && *pattern)
        narrowToPattern(pattern);
    int seconds = 0;
    if (const char* timeout = std::getenv("LUMORA_TEST_TIMEOUT"))
        seconds = std::atoi(timeout);
    if (seconds > 0)
        testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(unsigned(seconds)));
    return RUN_ALL_TESTS();
}
