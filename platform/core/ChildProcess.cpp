/*
 * Starts programs with posix_spawnp and follows them to their exit. A started child's number goes
 * to adopt(), which registers it with a process-wide reaper thread; that thread polls process
 * descriptors, collects the exit status and stores it in a State shared with the ChildProcess.
 * Waiting, signalling and status queries go through that State under its mutex. A captured run
 * pumps its pipes until both outputs close and only then waits for the exit, so a child with much
 * output does not stall on a full pipe.
 */
#include "platform/core/ChildProcess.h"

#include "platform/core/ClockWait.h"
#include "platform/core/Thread.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

extern char** environ;

namespace plat {

// Shared by the ChildProcess and the reaper, so the result has a place to go even when the
// ChildProcess was released and destroyed first. exited goes from false to true once, and status
// has a meaning from then on.
struct ChildProcess::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool exited = false;  // guarded by mutex
    int status = 0;       // guarded by mutex
};

namespace {

// Waits for every child at once, each through a descriptor for its process. It lasts as long
// as the process, so that a child let go during static destruction is still collected.
class Reaper {
public:
    static Reaper& shared() {
        static Reaper* reaper = new Reaper;
        return *reaper;
    }

    // False (errno set) when the child cannot be watched; the caller reaps it then.
    bool add(pid_t pid, std::shared_ptr<ChildProcess::State> state) {
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            m_children.emplace(pidfd, Child{pid, std::move(state)});
        }
        // The loop may be asleep in poll() on a list without this child. The write comes after the
        // insertion, so the pass it wakes finds the child.
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
        return true;
    }

private:
    struct Child {
        pid_t pid;
        std::shared_ptr<ChildProcess::State> state;
    };

    // The thread starts in the body, when the members that loop() uses are already constructed.
    Reaper() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        // It blocks in poll(): what it reports wakes the waiters, which count themselves.
        m_thread = Thread(
            "plat.reaper", [this] { loop(); }, Thread::Counting::Uncounted);
    }

    void loop() {
        for (;;) {
            // Rebuilt on every pass, since children come and go. The lock is let go before poll(),
            // so add() is not held up while this thread sleeps. Slot 0 is the wake descriptor,
            // which is why the children are read from index 1.
            std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
            {
                std::lock_guard lock(m_mutex);
                for (const auto& [pidfd, child] : m_children) {
                    fds.push_back({pidfd, POLLIN, 0});
                }
            }
            if (poll(fds.data(), fds.size(), -1) < 0) {
                continue;  // EINTR
            }
            if (fds[0].revents != 0) {
                // Reading sets the eventfd's counter back to zero; left unread, it would stay
                // readable and poll() would return at once each time.
                uint64_t count = 0;
                [[maybe_unused]] ssize_t got = ::read(m_wake, &count, sizeof count);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    reap(fds[i].fd);
                }
            }
        }
    }

    void reap(int pidfd) {
        Child child;
        {
            std::lock_guard lock(m_mutex);
            auto found = m_children.find(pidfd);
            child = std::move(found->second);
            // Out of the map before the descriptor is closed: afterwards add() may be given the
            // same number for a new child, and emplace() would not insert over an old entry.
            m_children.erase(found);
        }
        int status = 0;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
        std::lock_guard lock(child.state->mutex);
        child.state->status = status;
        child.state->exited = true;
        child.state->changed.notify_all();
    }

    int m_wake;
    std::mutex m_mutex;               // guards m_children
    std::map<int, Child> m_children;  // by process descriptor
    Thread m_thread;
};

// Owns both ends. -1 marks an end that is closed or was not opened, so closeEnd() may be repeated,
// and poll() skips the slot.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC keeps these ends out of other children started meanwhile, where an inherited
        // write end would hold back the end of file. The copies dup2 makes for our own child lack
        // the flag.
        if (pipe2(fd, O_CLOEXEC) != 0) {
            fd[0] = fd[1] = -1;
        }
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (fd[end] >= 0) {
            ::close(fd[end]);
            fd[end] = -1;
        }
    }
};

struct Pipes {
    Pipe in, out, err;
};

// Feeds `input` and collects both outputs until the child closes them.
void exchange(Pipes& pipes, const std::string& input, ChildProcess::Result& result) {
    size_t written = 0;
    if (input.empty()) {
        pipes.in.closeEnd(1);
    } else {
        // A blocking write of a large input could wait for a child that is itself waiting for us
        // to read its output.
        fcntl(pipes.in.fd[1], F_SETFL, O_NONBLOCK);
    }
    // Ends when both outputs are closed, not when the child exits: a process it started that still
    // holds one keeps the loop going.
    while (pipes.out.fd[0] >= 0 || pipes.err.fd[0] >= 0) {
        pollfd fds[3] = {{pipes.out.fd[0], POLLIN, 0}, {pipes.err.fd[0], POLLIN, 0}, {pipes.in.fd[1], POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[2].revents != 0) {
            // May take just a part: with 100000 bytes of which 65536 fit, written becomes 65536
            // and the next round offers the remaining 34464. Closing the end after the last byte
            // gives the child its end of file.
            ssize_t n = ::write(pipes.in.fd[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += size_t(n);
            }
            if (n < 0 || written == input.size()) {
                pipes.in.closeEnd(1);
            }
        }
        Pipe* readers[2] = {&pipes.out, &pipes.err};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            ssize_t n = ::read(readers[i]->fd[0], buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                readers[i]->closeEnd(0);
            }
        }
    }
    pipes.in.closeEnd(1);
}

// Ours, with `set` in place of ours of the same name.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        // The '=' check matches the whole name: an entry PATH replaces PATH=/bin but leaves
        // PATHEXT=x, where index 4 holds E. The size check comes first and keeps that index inside
        // the text.
        const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto& entry) {
            return text.size() > entry.first.size() && text.substr(0, entry.first.size()) == entry.first &&
                   text[entry.first.size()] == '=';
        });
        if (!replaced) {
            variables.emplace_back(text);
        }
    }
    for (const auto& [name, value] : set) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

// The child's number, or -1 (errno set).
pid_t spawn(const ChildProcess::Options& options, Pipes* pipes) {
    if (options.arguments.empty()) {
        errno = EINVAL;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes) {
        posix_spawn_file_actions_adddup2(&actions, pipes->in.fd[0], 0);
        posix_spawn_file_actions_adddup2(&actions, pipes->out.fd[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipes->err.fd[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (options.output == ChildProcess::Output::File) {
            posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The first number to close in the child. With pairs {7, 3} and {9, 5} it goes 3, 4, 6, so 6
    // and up are closed. Pairs are copied in order, so no pair's source may be the target of an
    // earlier one.
    int firstFree = 3;
    for (const auto& [ours, theirs] : options.fds) {
        posix_spawn_file_actions_adddup2(&actions, ours, theirs);
        firstFree = std::max(firstFree, theirs + 1);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, firstFree);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = options.ownProcessGroup ? POSIX_SPAWN_SETPGROUP : 0;
    // 0 makes the child's own number the group's number, which kill() relies on when it negates
    // m_pid. Without the flag the value is ignored.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Started from a thread that runs otherwise (the I/O thread), the child still runs as the
    // program was started.
    const bool reschedule = Thread::schedulingDiffers();
    if (reschedule) {
        sched_param param{};
        param.sched_priority = Thread::programScheduling().priority;
        posix_spawnattr_setschedpolicy(&attributes, Thread::programScheduling().policy);
        posix_spawnattr_setschedparam(&attributes, &param);
    }
    std::vector<char*> argv;
    for (const auto& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Holds the strings that envp points into, so it is complete before the pointers are taken and
    // lives until the spawn is done.
    std::vector<std::string> variables;
    std::vector<char*> envp;
    if (!options.environment.empty()) {
        variables = environmentWith(options.environment);
        for (auto& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
    }
    char** const childEnvironment = envp.empty() ? environ : envp.data();
    pid_t pid = -1;
    posix_spawnattr_setflags(&attributes, short(flags | (reschedule ? POSIX_SPAWN_SETSCHEDULER : 0)));
    int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), childEnvironment);
    if (spawned == EPERM && reschedule) {
        // A policy the thread may not set again (a real-time one given up): the thread's own.
        posix_spawnattr_setflags(&attributes, flags);
        spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), childEnvironment);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        // posix_spawnp returns its error and need not set errno; it is stored after the destroy
        // calls so that they cannot change it.
        errno = spawned;
        return -1;
    }
    return pid;
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, bool group, std::shared_ptr<State> state)
    : m_pid(pid), m_group(group), m_state(std::move(state)) {}

std::unique_ptr<ChildProcess> ChildProcess::adopt(pid_t pid, bool group) {
    if (pid < 0) {
        return nullptr;
    }
    auto state = std::make_shared<State>();
    if (!Reaper::shared().add(pid, state)) {
        int status = 0;  // it cannot be watched: end it here rather than leave it unreaped
        ::kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, group, std::move(state)));
}

std::unique_ptr<ChildProcess> ChildProcess::start(const Options& options) {
    if (options.output == Output::Capture) {
        errno = EINVAL;  // its pipes need run()
        return nullptr;
    }
    return adopt(spawn(options, nullptr), options.ownProcessGroup);
}

ChildProcess::Result ChildProcess::run(const Options& options) {
    Result result;
    std::unique_ptr<ChildProcess> child;
    if (options.output == Output::Capture) {
        Pipes pipes;
        child = adopt(spawn(options, &pipes), options.ownProcessGroup);
        // Our copies of the child's ends must go before exchange(): while we held a write end of
        // out or err ourselves, reading it would not reach the end of file.
        pipes.in.closeEnd(0);
        pipes.out.closeEnd(1);
        pipes.err.closeEnd(1);
        if (!child) {
            return result;
        }
        exchange(pipes, options.input, result);
    } else {
        child = start(options);
        if (!child) {
            return result;
        }
    }
    result.started = true;
    child->waitRealTime(-1);  // no time-out to reach: a manual clock stays where it is
    result.exitCode = child->exitCode();
    return result;
}

ChildProcess::~ChildProcess() {
    if (m_released || exited()) {
        return;
    }
    kill(SIGKILL);
    waitRealTime(-1);  // a killed child ends at once; a manual clock need not move for it
}

bool ChildProcess::wait(double timeout) {
    std::unique_lock lock(m_state->mutex);
    return ClockWait::wait(lock, m_state->changed, ClockWait::deadlineAfter(timeout),
                           [this] { return m_state->exited; });
}

bool ChildProcess::waitRealTime(double seconds) {
    using namespace std::chrono;
    std::unique_lock lock(m_state->mutex);
    auto exited = [this] { return m_state->exited; };
    if (seconds < 0) {
        m_state->changed.wait(lock, exited);
        return true;
    }
    return m_state->changed.wait_for(lock, duration<double>(seconds), exited);
}

void ChildProcess::kill(int signal) {
    std::lock_guard lock(m_state->mutex);  // once reaped, the number may belong to another process
    if (!m_state->exited) {
        ::kill(m_group ? -m_pid : m_pid, signal);
    }
}

bool ChildProcess::exited() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->exited;
}

int ChildProcess::status() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

int ChildProcess::exitCode() const {
    int status = this->status();
    // SIGKILL leaves status 9, for which WIFEXITED is false, giving -1; exit(3) leaves 768, giving
    // 3.
    return exited() && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::release() {
    // Read by the destructor, which then neither kills nor waits; the reaper keeps its own share
    // of the State.
    m_released = true;
}

}  // namespace plat
