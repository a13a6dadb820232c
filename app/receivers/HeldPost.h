#pragma once
// A change posted onto an object's serial queue while the object may go away meanwhile: the block
// holds the object weakly and does nothing once it is gone. Its hold is let go off the queue, so
// that the object's last release never runs its destructor on the object's own queue.

#include "platform/core/DispatchQueue.h"
#include "platform/core/SerialOwner.h"

#include <functional>
#include <memory>
#include <type_traits>

template <typename Object>
void postHeld(const plat::SerialOwner& owner, std::weak_ptr<Object> weak,
              std::type_identity_t<std::function<void(Object&)>> change) {
    owner.post([weak = std::move(weak), change = std::move(change)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        change(*self);
        plat::DispatchQueue::global().async([self = std::move(self)] {});
    });
}
