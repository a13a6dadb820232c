/*
 * Feeds operations from a waiting list to a global dispatch queue, keeping the number handed over
 * within the width. Adding, resuming, changing the width and finishing an operation each call
 * pump(), which moves operations from `waiting` to `running` and posts them. run() then executes
 * one, frees its place and pumps again. One mutex guards both lists, the width and the suspended
 * flag.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/ClockWait.h"
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace plat {

// Shared rather than owned by the queue object: each posted block holds a reference, so operations
// can finish after the OperationQueue is destroyed.
struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    explicit State(DispatchQueue queue) : queue(std::move(queue)) {}

    const DispatchQueue queue;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> running;
    int width = kUnlimited;
    bool suspended = false;

    // Starts what the width allows; called with `mutex` held.
    void pump() {
        // A negative width means no limit, and 0 starts nothing. With width 2, one running and
        // three waiting, one is started; then 2 < 2 fails and two stay waiting.
        while (!suspended && !waiting.empty() && (width < 0 || static_cast<int>(running.size()) < width)) {
            auto operation = std::move(waiting.front());
            waiting.pop_front();
            // Counted as running from here, before its block begins, so posted blocks that have
            // not begun also use up the width.
            running.push_back(operation);
            queue.async([self = shared_from_this(), operation] { self->run(operation); });
        }
    }

    void run(const std::shared_ptr<Operation>& operation) {
        // Run without the lock, so the operation itself may add to or cancel this queue.
        operation->start();
        std::lock_guard lock(mutex);
        // The place is freed before pump(), which would otherwise still count this operation
        // against the width.
        running.erase(std::find(running.begin(), running.end(), operation));
        pump();
        changed.notify_all();
    }
};

OperationQueue::OperationQueue(DispatchQueue::Priority priority)
    : m_state(std::make_shared<State>(DispatchQueue::global(priority))) {}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::lock_guard lock(m_state->mutex);
    // A smaller width stops nothing already running; new operations start once enough of those
    // have finished.
    m_state->width = count;
    m_state->pump();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->width;
}

void OperationQueue::add(std::shared_ptr<Operation> operation) {
    std::lock_guard lock(m_state->mutex);
    m_state->waiting.push_back(std::move(operation));
    m_state->pump();
}

std::shared_ptr<Operation> OperationQueue::add(std::function<void()> block) {
    auto operation = BlockOperation::create(std::move(block));
    add(operation);
    return operation;
}

void OperationQueue::cancelAll() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        dropped.swap(m_state->waiting);
        for (auto& operation : m_state->running) {
            // One posted but not yet begun is still Ready, so its start() will skip main().
            operation->cancel();
        }
        // Emptying the waiting list may be what a waiter needs, if nothing is running.
        m_state->changed.notify_all();
    }
    // Done outside the lock on the private list, so no pump() can start these operations
    // meanwhile.
    for (auto& operation : dropped) {
        operation->cancel();
        operation->start();  // finishes without running
    }
}

void OperationQueue::suspend() {
    std::lock_guard lock(m_state->mutex);
    // Operations already handed to the dispatch queue still run; pump() just stops handing over
    // more.
    m_state->suspended = true;
}

void OperationQueue::resume() {
    std::lock_guard lock(m_state->mutex);
    m_state->suspended = false;
    m_state->pump();
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->suspended;
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::shared_ptr<Operation>> all(m_state->running);
    all.insert(all.end(), m_state->waiting.begin(), m_state->waiting.end());
    return all;
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->running.size() + m_state->waiting.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_state->mutex);
    // An operation must not wait here for its own queue: it stays in `running` until it returns,
    // so the condition could not come true. On a suspended queue, waiting operations hold this up
    // until it is resumed or they are cancelled.
    ClockWait::wait(lock, m_state->changed, Scheduler::kForever,
                    [this] { return m_state->running.empty() && m_state->waiting.empty(); });
}

}  // namespace plat
