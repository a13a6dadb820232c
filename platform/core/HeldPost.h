#pragma once
// A change posted onto an object's serial queue while the object may go away meanwhile: the block
// holds the object weakly and does nothing once it is gone. Its hold goes once the queue is let go
// (releaseOffQueue), so that the object's last release never runs its destructor on the object's
// own queue. The helper of plat::SerialOwner for objects held by shared_ptr.

#include "platform/core/SerialOwner.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace plat {

// Keeps `held` until the calling thread lets go of the serial queue whose block it runs, then lets
// it go there: a last reference then ends its object off that queue, with no job of its own.
// Elsewhere (no serial queue's block) it is let go at once. Defined with the queues.
void releaseOffQueue(std::shared_ptr<void> held);

template <typename Object>
void postHeld(const SerialOwner& owner, std::weak_ptr<Object> weak,
              std::type_identity_t<std::function<void(Object&)>> change) {
    owner.post([weak = std::move(weak), change = std::move(change)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        change(*self);
        releaseOffQueue(std::move(self));
    });
}

}  // namespace plat
