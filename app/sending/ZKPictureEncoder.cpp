#include "app/sending/ZKPictureEncoder.h"

#include <limits>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

struct ZKPictureEncoder::State {
    struct Finished {
        uint64_t sequence = 0;
        plat::Data jpeg;
        Deliver deliver;
    };
    struct Waiter {
        uint64_t upTo = 0;  // runs once every picture before this one is delivered or dropped
        std::function<void()> done;
    };

    std::mutex mutex;  // guards the fields below
    uint64_t handedOver = 0;
    bool helperBusy = false;
    std::set<uint64_t> encoding;      // pictures being encoded, by sequence
    std::optional<Finished> waiting;  // the newest JPEG finished while an older picture still encodes
    std::vector<Waiter> waiters;
    const plat::DispatchQueue delivery = plat::DispatchQueue::serial("ZKPictureEncoder.delivery");

    uint64_t oldestEncoding() const {
        return encoding.empty() ? std::numeric_limits<uint64_t>::max() : *encoding.begin();
    }

    // Under the lock, so that the delivery queue gets the JPEGs in their order.
    void post(Finished one) {
        delivery.async([one = std::move(one)]() mutable { one.deliver(std::move(one.jpeg)); });
    }

    void finished(uint64_t sequence, std::optional<plat::Data> jpeg, Deliver deliver) {
        std::lock_guard lock(mutex);
        encoding.erase(sequence);
        if (jpeg) {
            Finished one{sequence, std::move(*jpeg), std::move(deliver)};
            if (sequence < oldestEncoding()) {
                if (waiting && waiting->sequence < sequence) {
                    post(std::move(*std::exchange(waiting, std::nullopt)));
                }
                post(std::move(one));
            } else if (!waiting || waiting->sequence < sequence) {
                waiting = std::move(one);  // an older one waiting here would be replaced at the receiver
            }
        }
        if (waiting && waiting->sequence < oldestEncoding()) {
            post(std::move(*std::exchange(waiting, std::nullopt)));
        }
        tellWaiters();
    }

    void tellWaiters() {
        uint64_t resolved = std::min(oldestEncoding(), handedOver);
        if (waiting) {
            resolved = std::min(resolved, waiting->sequence);
        }
        std::erase_if(waiters, [&](Waiter& waiter) {
            if (waiter.upTo > resolved) {
                return false;
            }
            delivery.async(std::move(waiter.done));
            return true;
        });
    }
};

ZKPictureEncoder::ZKPictureEncoder() : m_state(std::make_shared<State>()) {}

ZKPictureEncoder::~ZKPictureEncoder() = default;

void ZKPictureEncoder::send(Encode encode, Deliver deliver) {
    uint64_t sequence = 0;
    bool toHelper = false;
    {
        std::lock_guard lock(m_state->mutex);
        sequence = m_state->handedOver++;
        m_state->encoding.insert(sequence);
        toHelper = !std::exchange(m_state->helperBusy, true);
    }
    if (!toHelper) {
        m_state->finished(sequence, encode(), std::move(deliver));
        return;
    }
    m_helper.async([state = m_state, sequence, encode = std::move(encode), deliver = std::move(deliver)]() mutable {
        state->finished(sequence, encode(), std::move(deliver));
        std::lock_guard lock(state->mutex);
        state->helperBusy = false;
    });
}

void ZKPictureEncoder::whenDelivered(std::function<void()> done) {
    std::lock_guard lock(m_state->mutex);
    m_state->waiters.push_back({m_state->handedOver, std::move(done)});
    m_state->tellWaiters();
}
