#pragma once
// A program we start: an argument vector looked up on PATH (never a shell), standard input from
// /dev/null or the given bytes, its output discarded, captured or written to a file, and further
// descriptors of ours placed at the numbers the program expects. One reaper thread waits for all
// children, so a child is always reaped, also one nobody waits for (release()). With its own
// process group, kill() reaches whatever the program started in turn.

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class ChildProcess {
public:
    enum class Output { Discard, Capture, File };

    struct Options {
        std::vector<std::string> arguments;    // the program first
        std::string input;                     // fed on standard input (Capture only; ignore SIGPIPE)
        Output output = Output::Discard;       // standard output and error alike
        std::filesystem::path outputFile;      // for Output::File, made private to the user
        std::vector<std::pair<int, int>> fds;  // {ours, the child's number}, above 2
        // Variables the program gets in place of ours of the same name; the others it inherits.
        std::vector<std::pair<std::string, std::string>> environment;
        bool ownProcessGroup = false;
    };

    // What a run to the end gave.
    struct Result {
        bool started = false;
        int exitCode = -1;  // -1 when it did not exit normally
        std::string out;    // Output::Capture only
        std::string err;
    };

    // Null (errno set) when the program cannot be started.
    static std::unique_ptr<ChildProcess> start(const Options& options);
    // Starts the program, feeds and reads it to the end of its output, and waits for it (in real
    // time: a manual clock does not move meanwhile).
    static Result run(const Options& options);

    // A child still running (and not released) is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits for the exit, at most `timeout` seconds on plat::Clock (forever when negative).
    bool wait(double timeout = -1);
    // The same bound in real time, whatever the clock (forever when negative): for a peer that
    // must be given real time to end even while a manual clock stands still.
    bool waitRealTime(double seconds);
    // Sends `signal` to the program, or to its whole group when it has one; nothing once reaped.
    void kill(int signal = SIGKILL);
    bool exited() const;
    // The waitpid status once exited.
    int status() const;
    int exitCode() const;
    // Lets the program run on; the reaper still collects it when it ends.
    void release();

    struct State;

private:
    ChildProcess(pid_t pid, bool group, std::shared_ptr<State> state);
    // Hands a started child to the reaper; null when `pid` is -1.
    static std::unique_ptr<ChildProcess> adopt(pid_t pid, bool group);

    pid_t m_pid;
    bool m_group;
    std::shared_ptr<State> m_state;
    bool m_released = false;
};

}  // namespace plat
