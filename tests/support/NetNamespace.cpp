/*
 * Makes, uses and deletes a named network namespace through the ip tool, and lets a thread step
 * into it. The process id in the name is what lets a later run tell a left-over from a namespace
 * still in use. Enter works on the calling thread alone, so it must be destroyed on the thread
 * that made it.
 */
#include "tests/support/NetNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace support {

namespace {

const std::string kPrefix = "lumora-test-";
const std::filesystem::path kNamespaces = "/run/netns";

void check(const ProcessResult& result, const std::string& what) {
    if (result.exitCode != 0) {
        throw std::runtime_error("netns: " + what + " failed: " + result.err);
    }
}

int openOrThrow(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("netns: cannot open " + path);
    }
    return fd;
}

}  // namespace

NetNamespace::NetNamespace() {
    // Tells apart several namespaces made by the same process.
    static std::atomic<int> counter{0};
    removeStale();
    m_name = kPrefix + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    check(runProcess({"ip", "netns", "add", m_name}), "ip netns add " + m_name);
    try {
        ip({"link", "set", "lo", "up"});
    } catch (...) {
        // The destructor does not run when the constructor throws, so the namespace is deleted
        // here.
        runProcess({"ip", "netns", "delete", m_name});
        throw;
    }
}

NetNamespace::~NetNamespace() {
    runProcess({"ip", "netns", "delete", m_name});
}

void NetNamespace::ip(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"ip", "-n", m_name};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string command;
    for (const auto& arg : argv) {
        command += (command.empty() ? "" : " ") + arg;
    }
    check(runProcess(argv), command);
}

ProcessResult NetNamespace::run(const std::vector<std::string>& argv, const std::string& input) const {
    std::vector<std::string> full{"ip", "netns", "exec", m_name};
    full.insert(full.end(), argv.begin(), argv.end());
    return runProcess(full, input);
}

// Namespaces are named lumora-test-<pid>-<n>; those whose process is gone are left-overs.
void NetNamespace::removeStale() {
    std::error_code error;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(kNamespaces, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        std::string rest = name.substr(kPrefix.size());
        // "lumora-test-4321-0" leaves "4321-0" and so 4321. Text that is no number gives 0, which
        // is skipped below, as kill() would take 0 for the caller's own process group.
        pid_t pid = static_cast<pid_t>(std::atol(rest.substr(0, rest.find('-')).c_str()));
        // Signal 0 only asks whether the process exists. Another error, such as EPERM, means that
        // it does, so only ESRCH counts as gone.
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) {
            runProcess({"ip", "netns", "delete", name});
        }
    }
}

NetNamespace::Enter::Enter(const NetNamespace& space) : m_previous(openOrThrow("/proc/thread-self/ns/net")) {
    int target = openOrThrow((kNamespaces / space.name()).string());
    int entered = setns(target, CLONE_NEWNET);
    // The thread stays in the namespace without this descriptor; m_previous is kept for the way
    // back.
    close(target);
    if (entered != 0) {
        close(m_previous);
        throw std::runtime_error("netns: cannot enter " + space.name());
    }
}

NetNamespace::Enter::~Enter() {
    setns(m_previous, CLONE_NEWNET);
    close(m_previous);
}

}  // namespace support
