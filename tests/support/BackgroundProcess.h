#pragma once
// A program left running beside a test (a peer such as avahi-publish-service), started with an
// argument vector (no shell), its output discarded. It is stopped with SIGTERM and reaped by
// stop() or when the object goes, also when the test failed.

#include "platform/core/ChildProcess.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace support {

class BackgroundProcess {
public:
    // Throws std::runtime_error when the program cannot be started. `fds` places descriptors of
    // ours at the numbers the program expects ({ours, the child's number}, above 2).
    explicit BackgroundProcess(const std::vector<std::string>& argv, std::vector<std::pair<int, int>> fds = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Stops the program and waits for it; nothing when it was stopped already.
    void stop();

private:
    std::unique_ptr<plat::ChildProcess> m_process;
};

}  // namespace support
