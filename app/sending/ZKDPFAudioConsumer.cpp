#include "app/sending/ZKDPFAudioConsumer.h"

#include "app/sending/ZKDPFImageSender.h"

#include <utility>

namespace {

constexpr int kCommandsWaiting = 1;
constexpr int kEmpty = 2;

}  // namespace

std::shared_ptr<ZKDPFAudioConsumer> ZKDPFAudioConsumer::create(std::weak_ptr<ZKDPFImageSender> sender) {
    return std::shared_ptr<ZKDPFAudioConsumer>(new ZKDPFAudioConsumer(std::move(sender)));
}

void ZKDPFAudioConsumer::sendPCMData(plat::Data pcm) {
    ZKPicoAudio command(std::move(pcm));
    m_audioConditionLock.lock();
    if (m_audioBufferPool.size() >= kCapacity) {
        m_audioBufferPool.pop_front();
    }
    m_audioBufferPool.push_back(std::move(command));
    m_audioConditionLock.unlockWithCondition(kCommandsWaiting);
}

void ZKDPFAudioConsumer::startConsumerThread() {
    {
        std::lock_guard lock(m_mutex);
        m_run = true;
        if (m_consumerRunning) {
            return;
        }
        m_consumerRunning = true;
    }
    m_consumerQueue.async([self = shared_from_this()] { self->audioConsumerThread(); });
}

void ZKDPFAudioConsumer::stop(bool wake) {
    {
        std::lock_guard lock(m_mutex);
        m_run = false;
        m_skipNextPass = m_skipNextPass || (wake && m_consumerRunning);
    }
    m_audioConditionLock.lock();
    m_audioBufferPool.clear();
    if (wake) {
        m_audioConditionLock.unlockWithCondition(kCommandsWaiting);
    } else {
        m_audioConditionLock.unlock();
    }
}

void ZKDPFAudioConsumer::removeAll() {
    m_audioConditionLock.lock();
    m_audioBufferPool.clear();
    m_audioConditionLock.unlock();
}

bool ZKDPFAudioConsumer::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_consumerRunning;
}

size_t ZKDPFAudioConsumer::waitingCount() {
    m_audioConditionLock.lock();
    const size_t count = m_audioBufferPool.size();
    m_audioConditionLock.unlock();
    return count;
}

bool ZKDPFAudioConsumer::shouldEnd() {
    std::lock_guard lock(m_mutex);
    if (!m_run) {
        m_consumerRunning = false;
    }
    return !m_run;
}

void ZKDPFAudioConsumer::audioConsumerThread() {
    while (!shouldEnd()) {
        m_audioConditionLock.lockWhenCondition(kCommandsWaiting);
        std::shared_ptr<ZKDPFImageSender> sender;
        bool skip;
        {
            std::lock_guard lock(m_mutex);
            skip = std::exchange(m_skipNextPass, false);
        }
        if (!skip && !m_audioBufferPool.empty()) {
            sender = m_sender.lock();
            if (sender) {
                sender->sendPicoCommand(m_audioBufferPool.front());
            }
            m_audioBufferPool.pop_front();
        }
        m_audioConditionLock.unlockWithCondition(m_audioBufferPool.empty() ? kEmpty : kCommandsWaiting);
        sender.reset();  // may be the last owner: not under the lock
    }
}
