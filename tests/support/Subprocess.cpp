/*
 * Runs a child through ChildProcess with its output captured, and builds the jq helper on that.
 * SIGPIPE stays ignored in the whole process after the first run.
 */
#include "tests/support/Subprocess.h"

#include "platform/core/ChildProcess.h"

#include <csignal>

namespace support {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
    // A child that exits before reading all its input must not kill us.
    signal(SIGPIPE, SIG_IGN);
    plat::ChildProcess::Options options;
    options.arguments = argv;
    options.input = input;
    options.output = plat::ChildProcess::Output::Capture;
    auto ran = plat::ChildProcess::run(options);
    return ProcessResult{ran.exitCode, std::move(ran.out), std::move(ran.err)};
}

std::string jq(const std::string& filter, const std::string& json) {
    auto result = runProcess({"jq", "-cS", filter}, json);
    if (result.exitCode != 0) {
        return "";
    }
    // Only the last newline goes: a filter yielding 1 and 2 returns "1\n2".
    if (!result.out.empty() && result.out.back() == '\n') {
        result.out.pop_back();
    }
    return result.out;
}

}  // namespace support
