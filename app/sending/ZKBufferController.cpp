#include "app/sending/ZKBufferController.h"

#include "platform/core/ConditionLock.h"
#include "platform/core/Guarded.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kDataWaiting = 1;
constexpr int kEmpty = 2;

}  // namespace

struct ZKBufferController::State {
    plat::ConditionLock conditionLock{kEmpty};
    std::vector<std::shared_ptr<const plat::Data>> bufferPool;  // guarded by conditionLock; two at most
    std::vector<std::function<void()>> emptyBlocks;             // guarded by conditionLock

    // The callers' and the consumer's. (libstdc++'s std::atomic<std::shared_ptr> is opaque to the
    // thread sanitizer, so the cached frame is shared this way instead.)
    plat::Guarded<std::shared_ptr<const plat::Data>> cachePicoImage;
    plat::Guarded<std::weak_ptr<ZKBufferControllerDelegate>> delegate;
    struct Run {
        bool stopThread = false;
        bool consumerRunning = false;
    };
    plat::Guarded<Run> run;

    void handOver(const std::shared_ptr<const plat::Data>& frame);
    void whenEmpty(std::function<void()> empty);
    // Under the lock: the blocks to run once it is let go, when nothing waits.
    std::vector<std::function<void()>> takeEmptyBlocks();
    void wakeIfWaiting();
    void wake();
    void consumerThread();
    void consumerPass();
    // At the start and end of each pass: true, and the consumer counts as gone, when stopped.
    bool consumerShouldEnd();
};

namespace {

thread_local const void* t_consumerOf = nullptr;

}  // namespace

void ZKBufferController::State::handOver(const std::shared_ptr<const plat::Data>& frame) {
    conditionLock.lock();
    if (bufferPool.size() >= 2) {
        bufferPool[1] = frame;
    } else {
        bufferPool.push_back(frame);
    }
    cachePicoImage.set(frame);
    conditionLock.unlockWithCondition(kDataWaiting);
}

void ZKBufferController::State::whenEmpty(std::function<void()> empty) {
    conditionLock.lock();
    const bool waits = !bufferPool.empty();
    if (waits) {
        emptyBlocks.push_back(std::move(empty));
    }
    conditionLock.unlock();
    if (!waits) {
        empty();
    }
}

std::vector<std::function<void()>> ZKBufferController::State::takeEmptyBlocks() {
    return bufferPool.empty() ? std::exchange(emptyBlocks, {}) : std::vector<std::function<void()>>{};
}

void ZKBufferController::State::wakeIfWaiting() {
    conditionLock.lock();
    if (bufferPool.empty()) {
        conditionLock.unlock();
    } else {
        conditionLock.unlockWithCondition(kDataWaiting);
    }
}

void ZKBufferController::State::wake() {
    conditionLock.lock();
    conditionLock.unlockWithCondition(kDataWaiting);
}

bool ZKBufferController::State::consumerShouldEnd() {
    return run.with([](Run& state) {
        if (state.stopThread) {
            state.consumerRunning = false;
        }
        return state.stopThread;
    });
}

void ZKBufferController::State::consumerThread() {
    t_consumerOf = this;
    while (!consumerShouldEnd()) {
        consumerPass();
    }
    t_consumerOf = nullptr;
}

void ZKBufferController::State::consumerPass() {
    conditionLock.lockWhenCondition(kDataWaiting);
    std::shared_ptr<ZKBufferControllerDelegate> consumer = delegate.get().lock();
    const bool ready = consumer && consumer->readyToSendData();
    if (ready && !bufferPool.empty()) {
        const auto frame = bufferPool.front();
        std::erase_if(bufferPool, [&](const auto& waiting) { return *waiting == *frame; });
        consumer->sendData(frame);
    } else if (!ready && bufferPool.size() > 1) {
        // Keep the newest for when the delegate is ready again.
        bufferPool.erase(bufferPool.begin(), bufferPool.end() - 1);
    }
    const auto emptied = takeEmptyBlocks();
    // A delegate that is not ready wakes the consumer itself once it is.
    conditionLock.unlockWithCondition(ready && !bufferPool.empty() ? kDataWaiting : kEmpty);
    consumer.reset();  // its last owner may release this buffer: not under the lock
    for (const auto& block : emptied) {
        block();
    }
}

std::shared_ptr<ZKBufferController> ZKBufferController::create() {
    return std::shared_ptr<ZKBufferController>(new ZKBufferController());
}

ZKBufferController::ZKBufferController() : m_state(std::make_shared<State>()) {}

ZKBufferController::~ZKBufferController() {
    m_state->run.with([](State::Run& state) { state.stopThread = true; });
    m_state->delegate.set({});
    // On the consumer thread itself the pass under way sees the flag when it ends.
    if (t_consumerOf != m_state.get()) {
        m_state->conditionLock.lock();
        m_state->bufferPool.clear();
        m_state->conditionLock.unlockWithCondition(kDataWaiting);
    }
}

void ZKBufferController::startConsumerThreads() {
    const bool running = m_state->run.with([](State::Run& state) {
        state.stopThread = false;
        return std::exchange(state.consumerRunning, true);
    });
    if (running) {
        return;
    }
    m_consumerQueue.async([state = m_state] { state->consumerThread(); });
}

void ZKBufferController::sendData(plat::Data data) {
    auto frame = std::make_shared<const plat::Data>(std::move(data));
    m_handOverQueue.async([weak = weak_from_this(), frame = std::move(frame)] {
        if (auto self = weak.lock()) {
            self->m_state->handOver(frame);
        }
    });
}

void ZKBufferController::removeAllBuffer() {
    m_state->conditionLock.lock();
    m_state->bufferPool.clear();
    const auto emptied = m_state->takeEmptyBlocks();
    m_state->conditionLock.unlock();
    for (const auto& block : emptied) {
        block();
    }
}

void ZKBufferController::whenEmpty(std::function<void()> empty) {
    // After the frames handed over before it.
    m_handOverQueue.async(
        [state = m_state, empty = std::move(empty)]() mutable { state->whenEmpty(std::move(empty)); });
}

void ZKBufferController::stopThreadGracefully() {
    m_state->wake();
}

void ZKBufferController::delegateDidBecomeReady() {
    m_handOverQueue.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->m_state->wakeIfWaiting();
        }
    });
}

bool ZKBufferController::stopThread() const {
    return m_state->run.get().stopThread;
}

void ZKBufferController::setStopThread(bool stopThread) {
    m_state->run.with([stopThread](State::Run& state) { state.stopThread = stopThread; });
}

std::shared_ptr<const plat::Data> ZKBufferController::cachePicoImage() const {
    return m_state->cachePicoImage.get();
}

std::weak_ptr<ZKBufferControllerDelegate> ZKBufferController::delegate() const {
    return m_state->delegate.get();
}

void ZKBufferController::setDelegate(std::weak_ptr<ZKBufferControllerDelegate> delegate) {
    m_state->delegate.set(std::move(delegate));
}
