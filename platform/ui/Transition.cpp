/*
 * Hands the block to the main queue in both cases instead of calling it here, so a caller on the
 * main thread finishes its own work first.
 */
#include "platform/ui/Transition.h"

#include "platform/core/DispatchQueue.h"

namespace plat::ui {

void afterTransition(bool animated, std::function<void()> block) {
    if (animated) {
        DispatchQueue::main().after(kTransitionDuration, std::move(block));
    } else {
        DispatchQueue::main().async(std::move(block));
    }
}

}  // namespace plat::ui
