#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The "Suite.Test" names this executable lists when run again with a filter and a pattern.
std::vector<std::string> listed(const std::string& filter, const std::string& pattern) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const support::ProcessResult result = support::runProcess(
        {"env", "LUMORA_TEST_REGEX=" + pattern, self, "--gtest_filter=" + filter, "--gtest_list_tests"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> names;
    std::istringstream lines(result.out);
    std::string line, suite;
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) == 0) {
            names.push_back(suite + line.substr(2, line.find(' ', 2) - 2));
        } else if (!line.empty()) {
            suite = line.substr(0, line.find(' '));
        }
    }
    return names;
}

// The pattern narrows a whole suite, or the whole executable, to the tests it matches; a filter
// that names a test (a test running its own executable again) stays as it is.
TEST(TestMainPattern, NarrowsASuiteOrEveryTestButKeepsANamedTest) {
    struct Case {
        std::string filter, pattern;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"TestMainPattern.*", "Named", {"TestMainPattern.NarrowsASuiteOrEveryTestButKeepsANamedTest"}},
        {"*", "^TestMainPattern\\.", {"TestMainPattern.NarrowsASuiteOrEveryTestButKeepsANamedTest"}},
        {"BackgroundProcess.WritesToItsFileAndReportsItsExit",
         ".",
         {"BackgroundProcess.WritesToItsFileAndReportsItsExit"}},
        {"TestMainPattern.*", "NoSuchTest", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(c.filter, c.pattern), c.expected) << c.filter << " with " << c.pattern;
    }
}

}  // namespace
