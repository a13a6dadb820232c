/*
 * Keeps PCM commands in a bounded queue and sends them in order from a single loop. sendPCMData
 * fills the queue and sets the lock's condition, which wakes the loop that startConsumerThread put
 * on the serial queue. The condition lock guards the queue, while m_flags decides whether the loop
 * goes on.
 */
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
    const bool running = m_flags.with([](Flags& flags) {
        flags.run = true;
        // Claiming the loop in the same step as setting run keeps two starts from queueing two
        // loops.
        return std::exchange(flags.consumerRunning, true);
    });
    if (running) {
        return;
    }
    m_consumerQueue.async([self = shared_from_this()] { self->audioConsumerThread(); });
}

void ZKDPFAudioConsumer::stop(bool wake) {
    m_flags.with([wake](Flags& flags) {
        flags.run = false;
        // Set only while a loop runs; otherwise the next start would skip its first pass.
        flags.skipNextPass = flags.skipNextPass || (wake && flags.consumerRunning);
    });
    m_audioConditionLock.lock();
    m_audioBufferPool.clear();
    if (wake) {
        // The queue is empty here, but only this condition wakes a loop blocked in
        // lockWhenCondition.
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
    return m_flags.get().consumerRunning;
}

size_t ZKDPFAudioConsumer::waitingCount() {
    m_audioConditionLock.lock();
    const size_t count = m_audioBufferPool.size();
    m_audioConditionLock.unlock();
    return count;
}

// Testing run and clearing consumerRunning are one step: a start comes either before it and keeps
// this loop, or after it and queues a new one.
bool ZKDPFAudioConsumer::shouldEnd() {
    return m_flags.with([](Flags& flags) {
        if (!flags.run) {
            flags.consumerRunning = false;
        }
        return !flags.run;
    });
}

void ZKDPFAudioConsumer::audioConsumerThread() {
    while (!shouldEnd()) {
        m_audioConditionLock.lockWhenCondition(kCommandsWaiting);
        std::shared_ptr<ZKDPFImageSender> sender;
        const bool skip = m_flags.with([](Flags& flags) { return std::exchange(flags.skipNextPass, false); });
        // The queue can be empty despite the condition, since removeAll leaves the condition as it
        // was.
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
