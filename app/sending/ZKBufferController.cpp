#include "app/sending/ZKBufferController.h"

#include "platform/core/ConditionLock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int kDataWaiting = 1;
constexpr int kEmpty = 2;

}  // namespace

struct ZKBufferController::State {
    plat::ConditionLock conditionLock{kEmpty};
    std::vector<std::shared_ptr<const plat::Data>> bufferPool;  // guarded by conditionLock; two at most

    // Guards the four below. (libstdc++'s std::atomic<std::shared_ptr> is opaque to the thread
    // sanitizer, so the cached frame is shared under this lock instead.)
    mutable std::mutex mutex;
    std::shared_ptr<const plat::Data> cachePicoImage;
    std::weak_ptr<ZKBufferControllerDelegate> delegate;
    bool stopThread = false;
    bool consumerRunning = false;

    void handOver(const std::shared_ptr<const plat::Data>& frame);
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
    {
        std::lock_guard lock(mutex);
        cachePicoImage = frame;
    }
    conditionLock.unlockWithCondition(kDataWaiting);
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
    std::lock_guard lock(mutex);
    if (stopThread) {
        consumerRunning = false;
    }
    return stopThread;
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
    std::shared_ptr<ZKBufferControllerDelegate> consumer;
    {
        std::lock_guard lock(mutex);
        consumer = delegate.lock();
    }
    const bool ready = consumer && consumer->readyToSendData();
    if (ready && !bufferPool.empty()) {
        const auto frame = bufferPool.front();
        std::erase_if(bufferPool, [&](const auto& waiting) { return *waiting == *frame; });
        consumer->sendData(frame);
    } else if (!ready && bufferPool.size() > 1) {
        // Keep the newest for when the delegate is ready again.
        bufferPool.erase(bufferPool.begin(), bufferPool.end() - 1);
    }
    // A delegate that is not ready wakes the consumer itself once it is.
    conditionLock.unlockWithCondition(ready && !bufferPool.empty() ? kDataWaiting : kEmpty);
    consumer.reset();  // its last owner may release this buffer: not under the lock
}

std::shared_ptr<ZKBufferController> ZKBufferController::create() {
    return std::shared_ptr<ZKBufferController>(new ZKBufferController());
}

ZKBufferController::ZKBufferController() : m_state(std::make_shared<State>()) {}

ZKBufferController::~ZKBufferController() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopThread = true;
        m_state->delegate.reset();
    }
    // On the consumer thread itself the pass under way sees the flag when it ends.
    if (t_consumerOf != m_state.get()) {
        m_state->conditionLock.lock();
        m_state->bufferPool.clear();
        m_state->conditionLock.unlockWithCondition(kDataWaiting);
    }
}

void ZKBufferController::startConsumerThreads() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopThread = false;
        if (m_state->consumerRunning) {
            return;
        }
        m_state->consumerRunning = true;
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
    m_state->conditionLock.unlock();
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
    std::lock_guard lock(m_state->mutex);
    return m_state->stopThread;
}

void ZKBufferController::setStopThread(bool stopThread) {
    std::lock_guard lock(m_state->mutex);
    m_state->stopThread = stopThread;
}

std::shared_ptr<const plat::Data> ZKBufferController::cachePicoImage() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->cachePicoImage;
}

std::weak_ptr<ZKBufferControllerDelegate> ZKBufferController::delegate() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->delegate;
}

void ZKBufferController::setDelegate(std::weak_ptr<ZKBufferControllerDelegate> delegate) {
    std::lock_guard lock(m_state->mutex);
    m_state->delegate = std::move(delegate);
}
