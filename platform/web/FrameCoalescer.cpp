/*
 * Holds one frame and a running count: put replaces the frame, take moves it out if the number
 * still matches.
 */
#include "platform/web/FrameCoalescer.h"

#include <utility>

namespace plat::web {

uint64_t FrameCoalescer::put(plat::Value frame) {
    m_newest = std::move(frame);
    return ++m_taken;
}

std::optional<plat::Value> FrameCoalescer::take(uint64_t number) {
    if (number != m_taken) {
        return std::nullopt;
    }
    return std::exchange(m_newest, plat::Value());
}

}  // namespace plat::web
