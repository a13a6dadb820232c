#pragma once
// One unit of work for an OperationQueue. Subclasses put the work in main(); BlockOperation runs
// a block. An operation cancelled before it starts never runs; one cancelled while it runs is
// only marked (main() may look at isCancelled()) and finishes.

#include <atomic>
#include <functional>
#include <memory>

namespace plat {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_state == State::Executing; }
    bool isFinished() const { return m_state == State::Finished; }

    // Runs main() unless cancelled; the operation is finished afterwards either way.
    void start();

protected:
    virtual void main() = 0;

private:
    enum class State { Ready, Executing, Finished };
    std::atomic<bool> m_cancelled{false};
    std::atomic<State> m_state{State::Ready};
};

class BlockOperation : public Operation {
public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);

protected:
    explicit BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}
    void main() override { m_block(); }

private:
    std::function<void()> m_block;
};

}  // namespace plat
