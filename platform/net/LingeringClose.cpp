/*
 * Decides how long a closing connection may linger: begin() starts the clock, and the owner then
 * calls step() repeatedly until it answers End or Reset.
 */
#include "platform/net/LingeringClose.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace plat::net::detail {

void LingeringClose::begin(double bound, size_t left) {
    m_bound = bound;
    m_left = left;
    m_progressAt = Clock::now();
    m_endSent = false;
    m_farewell = Farewells::begin();
}

LingeringClose::Step LingeringClose::step(size_t left, bool peerEnded) {
    const double now = Clock::now();
    // Only a fall in the byte count restarts the bound.
    if (left < m_left) {
        m_left = left;
        m_progressAt = now;
    }
    if (m_endSent && left == 0) {
        // Everything and our end reached the peer: the goodbye has left.
        m_farewell.done();
        if (peerEnded) {
            return Step::End;
        }
    }
    // The tiny margin lets a check made right at the deadline count despite rounding.
    if (now + 1e-9 >= m_progressAt + m_bound) {
        return left > 0 ? Step::Reset : Step::End;
    }
    return Step::Wait;
}

double LingeringClose::checkEvery() const {
    // A bound of 0.4 gives 0.05 seconds; a bound of 2 gives 0.25, cut to 0.1.
    return std::clamp(m_bound / 8, 0.005, 0.1);
}

void LingeringClose::end() {
    m_endSent = false;
    m_farewell.done();
}

}  // namespace plat::net::detail
