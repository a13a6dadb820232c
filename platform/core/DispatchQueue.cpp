#include "platform/core/DispatchQueue.h"
#include "platform/core/HeldPost.h"

#include "platform/core/Activity.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/ClockWait.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

namespace {

enum class Kind { Main, Global, Serial };

// A one-time signal from the thread that grants a queue to a waiting `sync` caller.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void signal() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        ClockWait::wait(lock, opened, Scheduler::kForever, [this] { return open; });
    }
};

}  // namespace

class DispatchQueue::Impl : public std::enable_shared_from_this<DispatchQueue::Impl> {
public:
    Impl(Kind kind, std::string label, int priority) : kind(kind), label(std::move(label)), priority(priority) {}

    const Kind kind;
    const std::string label;
    const int priority;

    // Serial queues only.
    struct Item {
        std::function<void()> block;
        std::shared_ptr<Gate> gate;  // a waiting sync caller instead of a block
    };
    std::mutex mutex;
    std::deque<Item> items;
    bool running = false;  // a worker drains the queue, or a sync caller holds it

    void drain();
    void release();

private:
    void drainItems();
};

namespace {

constexpr int kDrainBatch = 64;

thread_local std::vector<const DispatchQueue::Impl*> t_running;

// Marks the current thread as running a queue for the guard's lifetime.
class Running {
public:
    explicit Running(const DispatchQueue::Impl* queue) { t_running.push_back(queue); }
    ~Running() { t_running.pop_back(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

bool isRunning(const DispatchQueue::Impl* queue) {
    return std::find(t_running.begin(), t_running.end(), queue) != t_running.end();
}

// Held by blocks of serial queues this thread holds, each until the thread lets its queue go.
thread_local std::vector<std::pair<const DispatchQueue::Impl*, std::shared_ptr<void>>> t_heldUntilLetGo;

// This thread no longer holds `queue`: what its blocks kept goes now (counted busy until then).
void letGoHolds(const DispatchQueue::Impl* queue) {
    std::vector<std::shared_ptr<void>> going;
    std::erase_if(t_heldUntilLetGo, [&](auto& entry) {
        if (entry.first != queue) {
            return false;
        }
        going.push_back(std::move(entry.second));
        return true;
    });
    for (auto& held : going) {
        held.reset();  // may end an object, which may keep holds of its own
        Activity::shared().end();
    }
}

// Runs a block on the calling thread that holds the serial queue, and lets the queue go after it,
// also when it throws.
void runHeld(DispatchQueue::Impl* queue, const std::function<void()>& block) {
    struct Release {
        DispatchQueue::Impl* queue;
        ~Release() {
            queue->release();
            letGoHolds(queue);
        }
    } release{queue};
    Running running(queue);
    block();
}

// Runs one counted block and ends its unit of activity, also when it throws.
void runCounted(const DispatchQueue::Impl* queue, const std::function<void()>& block) {
    struct Done {
        ~Done() { Activity::shared().end(); }
    } done;
    Activity::Working working;
    Running running(queue);
    block();
}

}  // namespace

void DispatchQueue::Impl::drain() {
    drainItems();
    letGoHolds(this);
}

void DispatchQueue::Impl::drainItems() {
    for (int n = 0;; ++n) {
        Item item;
        {
            std::lock_guard lock(mutex);
            if (items.empty()) {
                running = false;
                return;
            }
            if (n == kDrainBatch) {
                ThreadPool::shared().submit(priority, [self = shared_from_this()] { self->drain(); });
                return;
            }
            item = std::move(items.front());
            items.pop_front();
        }
        if (item.gate) {
            // The sync caller now holds the queue and releases it. It stays counted busy until
            // it is woken, or a manual clock would see the hand-over as idle and move on.
            item.gate->signal();
            Activity::shared().end();
            return;
        }
        runCounted(this, item.block);
    }
}

void DispatchQueue::Impl::release() {
    std::lock_guard lock(mutex);
    if (items.empty()) {
        running = false;
        return;
    }
    ThreadPool::shared().submit(priority, [self = shared_from_this()] { self->drain(); });
}

DispatchQueue DispatchQueue::main() {
    static auto* queue = new std::shared_ptr<Impl>(std::make_shared<Impl>(Kind::Main, "main", 0));
    return DispatchQueue(*queue);
}

DispatchQueue DispatchQueue::global(Priority priority) {
    static auto* queues = new std::shared_ptr<Impl>[4] {
        std::make_shared<Impl>(Kind::Global, "global.high", 0),
            std::make_shared<Impl>(Kind::Global, "global.default", 1),
            std::make_shared<Impl>(Kind::Global, "global.low", 2),
            std::make_shared<Impl>(Kind::Global, "global.background", 3),
    };
    return DispatchQueue(queues[static_cast<int>(priority)]);
}

DispatchQueue DispatchQueue::serial(const std::string& label) {
    return DispatchQueue(std::make_shared<Impl>(Kind::Serial, label, 1));
}

const std::string& DispatchQueue::label() const {
    return m_impl->label;
}

bool DispatchQueue::isMain() const {
    return m_impl->kind == Kind::Main;
}

void DispatchQueue::async(std::function<void()> block) const {
    Impl* impl = m_impl.get();
    switch (impl->kind) {
        case Kind::Main:
            RunLoop::main().post([impl, block = std::move(block)] {
                Running running(impl);
                block();
            });
            return;
        case Kind::Global:
            Activity::shared().begin();
            ThreadPool::shared().submit(impl->priority, [impl, block = std::move(block)] { runCounted(impl, block); });
            return;
        case Kind::Serial: {
            Activity::shared().begin();
            std::lock_guard lock(impl->mutex);
            impl->items.push_back({std::move(block), nullptr});
            if (!impl->running) {
                impl->running = true;
                ThreadPool::shared().submit(impl->priority, [self = m_impl] { self->drain(); });
            }
            return;
        }
    }
}

void DispatchQueue::sync(const std::function<void()>& block) const {
    Impl* impl = m_impl.get();
    switch (impl->kind) {
        case Kind::Main: {
            ZK_ASSERT(!RunLoop::isMainThread(), "sync on the main queue from the main thread would deadlock");
            auto gate = std::make_shared<Gate>();
            std::exception_ptr failure;
            RunLoop::main().post([impl, gate, &block, &failure] {
                try {
                    Running running(impl);
                    block();
                } catch (...) {
                    failure = std::current_exception();
                }
                gate->signal();
            });
            gate->wait();
            if (failure) {
                std::rethrow_exception(failure);
            }
            return;
        }
        case Kind::Global: {
            Running running(impl);
            block();
            return;
        }
        case Kind::Serial: {
            ZK_ASSERT(!isRunning(impl), "sync on the current serial queue would deadlock");
            std::shared_ptr<Gate> gate;
            {
                std::lock_guard lock(impl->mutex);
                if (impl->running) {
                    gate = std::make_shared<Gate>();
                    impl->items.push_back({nullptr, gate});
                    Activity::shared().begin();
                } else {
                    impl->running = true;
                }
            }
            if (gate) {
                gate->wait();
            }
            runHeld(impl, block);
            return;
        }
    }
}

bool DispatchQueue::trySync(const std::function<void()>& block) const {
    Impl* impl = m_impl.get();
    if (impl->kind != Kind::Serial) {
        return false;
    }
    {
        std::lock_guard lock(impl->mutex);
        if (impl->running) {
            return false;
        }
        impl->running = true;
    }
    runHeld(impl, block);
    return true;
}

void DispatchQueue::after(double delay, std::function<void()> block) const {
    Scheduler::shared().schedule(
        Clock::now() + std::max(delay, 0.0),
        [queue = *this, block = std::move(block)]() mutable { queue.async(std::move(block)); });
}

// Declared with postHeld, its one user; here for the queues' own state.
void releaseOffQueue(std::shared_ptr<void> held) {
    if (t_running.empty() || t_running.back()->kind != Kind::Serial) {
        return;  // `held` goes here
    }
    Activity::shared().begin();
    t_heldUntilLetGo.emplace_back(t_running.back(), std::move(held));
}

std::string DispatchQueue::currentLabel() {
    if (!t_running.empty()) {
        return t_running.back()->label;
    }
    return RunLoop::isMainThread() ? "main" : "";
}

}  // namespace plat
