#pragma once
// A program left running beside a test (a peer such as avahi-publish-service), started with an
// argument vector (no shell), its output discarded or written to a file. It is stopped with
// SIGTERM and reaped by stop() or when the object goes, also when the test failed.

#include "platform/core/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

class BackgroundProcess {
public:
    // Throws std::runtime_error when the program cannot be started. `fds` places descriptors of
    // ours at the numbers the program expects ({ours, the child's number}, above 2).
    explicit BackgroundProcess(const std::vector<std::string>& argv, std::vector<std::pair<int, int>> fds = {});
    // Standard output and error go to the file.
    BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& outputFile);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Stops the program and waits for it; nothing when it was stopped already.
    void stop();
    // The exit code once the program ended by itself within `seconds` of real time (-1 when a
    // signal ended it); none while it runs on.
    std::optional<int> waitForExit(double seconds);
    // The program's process id.
    pid_t pid() const { return m_process->pid(); }

private:
    std::unique_ptr<plat::ChildProcess> m_process;
};

}  // namespace support
