/*
 * Serves one thread's posted blocks and watched descriptors in turns: run the queued blocks, look
 * for a stop, then wait in poll() until a descriptor, a wake or the time limit ends the wait.
 * Other threads add blocks and stops under m_mutex and reach a sleeping loop through an eventfd.
 * Blocks and descriptor handlers run with the mutex released, so they may call back into the loop.
 * Under a manual clock the main loop's runUntil() leaves the turns to Scheduler::drive().
 */
#include "platform/core/RunLoop.h"

#include "platform/core/Activity.h"
#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace plat {

namespace {

thread_local std::shared_ptr<RunLoop> t_loop;

}  // namespace

// One nested run of the loop: counts its posted blocks as busy while it lasts (other threads).
class RunLoop::Level {
public:
    explicit Level(RunLoop& loop) : m_loop(loop) {
        std::lock_guard lock(loop.m_mutex);
        // Only the outermost run on a non-main loop counts the backlog. With three blocks queued,
        // begin() is called three times; if a stop comes after the first block, ~Level() calls
        // end() for the other two.
        if (loop.m_depth++ == 0 && !loop.m_main) {
            loop.m_countedPending = static_cast<int64_t>(loop.m_items.size());
            for (int64_t i = 0; i < loop.m_countedPending; ++i) {
                Activity::shared().begin();
            }
        }
    }
    ~Level() {
        std::lock_guard lock(m_loop.m_mutex);
        if (--m_loop.m_depth == 0) {
            for (; m_loop.m_countedPending > 0; --m_loop.m_countedPending) {
                Activity::shared().end();
            }
            // A stop that nobody took must not end the next run as it starts.
            m_loop.m_stop = false;
        }
    }

private:
    RunLoop& m_loop;
};

RunLoop& RunLoop::main() {
    // Held through a pointer that is never deleted, so static destructors can still use the main
    // loop.
    static std::shared_ptr<RunLoop>* loop = new std::shared_ptr<RunLoop>(new RunLoop(true));
    return **loop;
}

RunLoop& RunLoop::current() {
    if (isMainThread()) {
        return main();
    }
    if (!t_loop) {
        t_loop = std::shared_ptr<RunLoop>(new RunLoop(false));
    }
    return *t_loop;
}

bool RunLoop::isMainThread() {
    // Asked many times a frame: each thread asks the kernel once.
    static thread_local const bool main = gettid() == getpid();
    return main;
}

RunLoop::RunLoop(bool main) : m_main(main), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RunLoop::~RunLoop() {
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

void RunLoop::post(std::function<void()> block) {
    bool sleeping = false;
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(block));
        if (!m_main && m_depth > 0) {
            ++m_countedPending;
            Activity::shared().begin();
        }
        // poll() sets m_sleeping under this same lock after finding the queue empty, so either it
        // sees this block or this thread sees the flag and wakes it.
        sleeping = m_sleeping;
    }
    if (sleeping) {
        signalWake();
    }
    if (m_main) {
        Activity::shared().notify();
    }
}

void RunLoop::wake() {
    bool sleeping = false;
    {
        std::lock_guard lock(m_mutex);
        sleeping = m_sleeping;
    }
    if (sleeping) {
        signalWake();
    }
}

void RunLoop::signalWake() {
    uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
}

bool RunLoop::runOne() {
    std::function<void()> block;
    bool counted = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_items.empty()) {
            return false;
        }
        block = std::move(m_items.front());
        m_items.pop_front();
        if (m_countedPending > 0) {
            --m_countedPending;
            counted = true;
        }
    }
    if (counted) {
        struct Done {
            ~Done() { Activity::shared().end(); }
        } done;
        Activity::Working working;
        block();
    } else {
        block();
    }
    return true;
}

bool RunLoop::takeStop() {
    std::lock_guard lock(m_mutex);
    bool stop = m_stop;
    m_stop = false;
    return stop;
}

bool RunLoop::runPosted() {
    // Blocks posted by these blocks wait for the next turn, so one that reposts itself cannot
    // starve the descriptors. A nested run may empty the queue first, hence the check on runOne().
    size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        count = m_items.size();
    }
    for (size_t i = 0; i < count && runOne(); ++i) {
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            return true;
        }
    }
    return false;
}

bool RunLoop::hasReady() {
    std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

void RunLoop::runReady() {
    if (!runPosted()) {
        poll(0);
    }
}

void RunLoop::poll(double seconds) {
    std::vector<pollfd> fds;
    // Shared copies keep a source alive while its handler runs, even if that handler removes it.
    std::vector<std::shared_ptr<FdSource>> sources;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, source] : m_sources) {
            sources.push_back(source);
        }
    }
    // Asked outside the lock: a reader's queue is its own business.
    std::vector<bool> held;
    bool anyHeld = false;
    for (const auto& source : sources) {
        held.push_back(source->held && source->held());
        anyHeld = anyHeld || held.back();
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_items.empty() || m_stop || anyHeld) {
            seconds = 0;
        }
        fds.push_back({m_wakeFd, POLLIN, 0});
        for (const auto& source : sources) {
            fds.push_back({source->fd, source->events, 0});
        }
        if (seconds == 0 && sources.empty()) {
            return;
        }
        m_sleeping = seconds != 0;
    }
    // Rounded up: 0.0004 s becomes 1 ms, where 0 would make runUntil() spin until its deadline.
    // Infinity becomes -1, a wait with no limit.
    int timeout = std::isinf(seconds) ? -1 : static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000));
    {
        Activity::Idle idle;
        ::poll(fds.data(), fds.size(), timeout);
    }
    {
        std::lock_guard lock(m_mutex);
        m_sleeping = false;
    }
    // Resets the eventfd counter; left set, it would make each later wait return at once.
    uint64_t drained = 0;
    [[maybe_unused]] auto got = read(m_wakeFd, &drained, sizeof drained);
    for (size_t i = 0; i < sources.size(); ++i) {
        short revents = short(fds[i + 1].revents | (held[i] ? sources[i]->events : 0));
        if (revents == 0) {
            continue;
        }
        // A handler called earlier in this round may have removed this source.
        bool registered = false;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [id, source] : m_sources) {
                registered = registered || source == sources[i];
            }
        }
        if (registered) {
            sources[i]->handler(revents);
        }
    }
}

void RunLoop::waitForWork(double seconds) {
    poll(seconds);
}

void RunLoop::run() {
    Level level(*this);
    for (;;) {
        runPosted();
        if (takeStop()) {
            return;
        }
        poll(Scheduler::kForever);
    }
}

void RunLoop::runFor(double seconds) {
    runUntil(Clock::now() + seconds);
}

void RunLoop::runUntil(double deadline) {
    Level level(*this);
    if (Clock::isManual() && m_main) {
        // takeStop() clears the stop as drive() sees it, so an outer run goes on.
        Scheduler::shared().drive(
            deadline, [this] { return takeStop(); }, true);
        return;
    }
    // poll() measures real time, so under a manual clock a scheduled event posts an empty block to
    // end the wait. Its weak pointer does not keep the loop alive past its thread.
    Scheduler::EventId wakeUp = 0;
    if (Clock::isManual()) {
        std::weak_ptr<RunLoop> weak = weak_from_this();
        wakeUp = Scheduler::shared().schedule(deadline, [weak] {
            if (auto loop = weak.lock()) {
                loop->post([] {});
            }
        });
    }
    for (;;) {
        runPosted();
        if (takeStop()) {
            break;
        }
        // Looked at after the blocks, so even a deadline already past runs what was queued.
        double remaining = deadline - Clock::now();
        if (remaining <= 0) {
            break;
        }
        poll(Clock::isManual() ? Scheduler::kForever : remaining);
    }
    if (wakeUp != 0) {
        Scheduler::shared().cancel(wakeUp);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        // With no run in progress the request is dropped instead of ending a later run.
        if (m_depth == 0) {
            return;
        }
        m_stop = true;
    }
    signalWake();
    if (m_main) {
        Activity::shared().notify();
    }
}

int RunLoop::addFdSource(int fd, short events, FdHandler handler, std::function<bool()> held) {
    std::lock_guard lock(m_mutex);
    int id = m_nextSource++;
    m_sources.emplace(id, std::make_shared<FdSource>(FdSource{fd, events, std::move(handler), std::move(held)}));
    // The sleeping poll() built its descriptor list without this source; waking it starts a turn
    // that includes it.
    if (m_sleeping) {
        signalWake();
    }
    return id;
}

void RunLoop::removeFdSource(int id) {
    std::lock_guard lock(m_mutex);
    m_sources.erase(id);
}

}  // namespace plat
