/*
 * Takes an operation from Ready to Finished, by way of Executing when main() runs; starting it
 * again does nothing.
 */
#include "platform/core/Operation.h"

namespace plat {

void Operation::start() {
    if (m_state != State::Ready) {
        return;
    }
    if (!m_cancelled) {
        m_state = State::Executing;
        // The destructor marks the operation finished even when main() throws.
        struct Finish {
            std::atomic<State>& state;
            ~Finish() { state = State::Finished; }
        } finish{m_state};
        main();
        return;
    }
    m_state = State::Finished;
}

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block) {
    return std::shared_ptr<BlockOperation>(new BlockOperation(std::move(block)));
}

}  // namespace plat
