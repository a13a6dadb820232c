#include "tests/support/BackgroundProcess.h"

#include <csignal>
#include <stdexcept>

namespace support {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, std::vector<std::pair<int, int>> fds) {
    if (argv.empty()) {
        throw std::runtime_error("no program to start");
    }
    plat::ChildProcess::Options options;
    options.arguments = argv;
    options.fds = std::move(fds);
    m_process = plat::ChildProcess::start(options);
    if (!m_process) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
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
    m_process.reset();
}

}  // namespace support
