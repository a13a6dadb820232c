/*
 * Starts a program as a plat::ChildProcess and holds it until stop() or the destructor ends it.
 * Both constructors only fill in options and share one helper, which turns a failed start into an
 * exception. A null m_process means stopped, and stop() and waitForExit() both check for it.
 */
#include "tests/support/BackgroundProcess.h"

#include <csignal>
#include <stdexcept>

namespace support {

namespace {

// The empty check has to come first, because the message for a failed start reads arguments[0].
std::unique_ptr<plat::ChildProcess> StartBackgroundProcess(const plat::ChildProcess::Options& options) {
    if (options.arguments.empty()) {
        throw std::runtime_error("no program to start");
    }
    auto process = plat::ChildProcess::start(options);
    if (!process) {
        throw std::runtime_error("cannot start " + options.arguments[0]);
    }
    return process;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, std::vector<std::pair<int, int>> fds) {
    plat::ChildProcess::Options options;
    options.arguments = argv;
    options.fds = std::move(fds);
    m_process = StartBackgroundProcess(options);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& outputFile) {
    plat::ChildProcess::Options options;
    options.arguments = argv;
    options.output = plat::ChildProcess::Output::File;
    options.outputFile = outputFile;
    m_process = StartBackgroundProcess(options);
}

BackgroundProcess::~BackgroundProcess() {
    stop();
}

void BackgroundProcess::stop() {
    if (!m_process) {
        return;
    }
    m_process->kill(SIGTERM);
    m_process->waitRealTime(-1);
    // Makes a second stop(), such as the destructor's, do nothing. pid() must not be called from
    // here on, as it dereferences m_process.
    m_process.reset();
}

std::optional<int> BackgroundProcess::waitForExit(double seconds) {
    if (!m_process || !m_process->waitRealTime(seconds)) {
        return std::nullopt;
    }
    return m_process->exitCode();
}

}  // namespace support
