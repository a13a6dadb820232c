#include "app/sending/ZKPictureEncoder.h"

#include "platform/core/HeldPost.h"
#include "platform/core/SerialOwner.h"

#include <limits>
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

    const plat::SerialOwner owner{"ZKPictureEncoder"};  // owns the fields below
    uint64_t handedOver = 0;
    bool helperBusy = false;
    std::set<uint64_t> encoding;      // pictures being encoded, by sequence
    std::optional<Finished> waiting;  // the newest JPEG finished while an older picture still encodes
    std::vector<Waiter> waiters;
    const plat::DispatchQueue delivery = plat::DispatchQueue::serial("ZKPictureEncoder.delivery");

    uint64_t oldestEncoding() const {
        return encoding.empty() ? std::numeric_limits<uint64_t>::max() : *encoding.begin();
    }

    // From the owner's queue, so that the delivery queue gets the JPEGs in their order.
    void post(Finished one) {
        delivery.async([one = std::move(one)]() mutable { one.deliver(std::move(one.jpeg)); });
    }

    void finished(uint64_t sequence, std::optional<plat::Data> jpeg, Deliver deliver) {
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

    // Runs `change` on the owner's queue. The block's hold on the state goes once the queue is let
    // go: the last one (the encoder closed meanwhile) never ends the state on its own queue.
    static void later(std::shared_ptr<State> state, std::function<void(State&)> change) {
        const plat::SerialOwner& owner = state->owner;
        owner.post([state = std::move(state), change = std::move(change)]() mutable {
            change(*state);
            plat::releaseOffQueue(std::move(state));
        });
    }
};

ZKPictureEncoder::ZKPictureEncoder() : m_state(std::make_shared<State>()) {}

ZKPictureEncoder::~ZKPictureEncoder() = default;

void ZKPictureEncoder::send(Encode encode, Deliver deliver) {
    // Waits only for the owner's short blocks, none of which waits on anything.
    bool toHelper = false;
    const uint64_t sequence = m_state->owner.run([&] {
        m_state->encoding.insert(m_state->handedOver);
        toHelper = !std::exchange(m_state->helperBusy, true);
        return m_state->handedOver++;
    });
    if (!toHelper) {
        State::later(m_state, [sequence, jpeg = encode(), deliver = std::move(deliver)](State& state) mutable {
            state.finished(sequence, std::move(jpeg), std::move(deliver));
        });
        return;
    }
    m_helper.async([state = m_state, sequence, encode = std::move(encode), deliver = std::move(deliver)]() mutable {
        State::later(std::move(state), [sequence, jpeg = encode(), deliver = std::move(deliver)](State& state) mutable {
            state.finished(sequence, std::move(jpeg), std::move(deliver));
            state.helperBusy = false;
        });
    });
}

void ZKPictureEncoder::whenDelivered(std::function<void()> done) {
    State::later(m_state, [done = std::move(done)](State& state) mutable {
        state.waiters.push_back({state.handedOver, std::move(done)});
        state.tellWaiters();
    });
}
