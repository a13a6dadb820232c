#pragma once
// The PCM path of a projector sender: a queue of at most 20 PCM commands (the oldest dropped
// first) and one consumer loop, on a serial queue of its own, that sends them in order while its
// run flag is set. The flag
// belongs to this queue alone, so one sender's stop never silences another's.
//
// The consumer holds the sender weakly and sends under the queue's lock; stop() without a wake
// lets it handle what wakes it next and then end, stop() with a wake ends it at once.

#include "app/sending/ZKPicoAudio.h"
#include "platform/core/ConditionLock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Guarded.h"

#include <deque>
#include <memory>

class ZKDPFImageSender;

class ZKDPFAudioConsumer : public std::enable_shared_from_this<ZKDPFAudioConsumer> {
public:
    static constexpr size_t kCapacity = 20;

    static std::shared_ptr<ZKDPFAudioConsumer> create(std::weak_ptr<ZKDPFImageSender> sender);

    // Queues one command; returns at once.
    void sendPCMData(plat::Data pcm);
    // Sets the run flag and starts the consumer unless it still runs.
    void startConsumerThread();
    // Clears the run flag and drops the waiting commands; with `wake` the consumer ends now.
    void stop(bool wake);
    void removeAll();
    bool isRunning() const;
    size_t waitingCount();

private:
    explicit ZKDPFAudioConsumer(std::weak_ptr<ZKDPFImageSender> sender) : m_sender(std::move(sender)) {}
    void audioConsumerThread();
    bool shouldEnd();

    std::weak_ptr<ZKDPFImageSender> m_sender;
    plat::ConditionLock m_audioConditionLock{2};  // 1: commands waiting, 2: empty
    std::deque<ZKPicoAudio> m_audioBufferPool;    // guarded by m_audioConditionLock
    struct Flags {
        bool run = false;
        bool consumerRunning = false;
        bool skipNextPass = false;  // woken to end: what waits then is not sent
    };
    plat::Guarded<Flags> m_flags;  // the callers' and the running loop's
    // The running loop holds this consumer; a new start waits behind the one that is ending.
    plat::DispatchQueue m_consumerQueue{plat::DispatchQueue::serial("dpf.audio")};
};
