#pragma once
// Runs operations on the global queues, at most `maxConcurrentOperationCount` at a time (no
// limit by default), in the order they were added. A suspended queue starts nothing until
// resumed. cancelAll() drops the operations not yet started (they never run) and marks the
// running ones cancelled; those finish. Operations in flight keep the queue's state alive.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Operation.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat {

class OperationQueue {
public:
    static constexpr int kUnlimited = -1;

    explicit OperationQueue(DispatchQueue::Priority priority = DispatchQueue::Priority::Default);
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    void add(std::shared_ptr<Operation> operation);
    std::shared_ptr<Operation> add(std::function<void()> block);

    void cancelAll();
    void suspend();
    void resume();
    bool isSuspended() const;

    // The operations waiting or running, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    size_t operationCount() const;
    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace plat
