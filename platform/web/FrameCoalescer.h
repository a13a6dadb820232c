#pragma once
// A session's newest screencast frame, waiting for the main queue. Each frame taken in is numbered;
// the main queue takes a frame only while no newer one has come, so a frame that a newer one
// overtakes is dropped and frames never pile up behind a busy main queue.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>

namespace plat::web {

class FrameCoalescer {
public:
    // Keeps `frame` in place of the one before; returns its number.
    uint64_t put(plat::Value frame);
    // The frame numbered `number`, unless a newer one came since.
    std::optional<plat::Value> take(uint64_t number);

private:
    uint64_t m_taken = 0;  // frames taken in; the newest waits in m_newest
    plat::Value m_newest;
};

}  // namespace plat::web
