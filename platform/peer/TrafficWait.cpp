/*
 * Waits in poll on real time, or under a manual clock looks at the socket once and then sleeps on
 * that clock.
 */
#include "platform/peer/TrafficWait.h"

#include "platform/core/Clock.h"
#include "platform/peer/Sleep.h"

#include <poll.h>

#include <algorithm>
#include <cmath>

namespace plat::peer {

bool pollSocket(int socket, double seconds) {
    pollfd watched{socket, POLLIN, 0};
    // Rounded up, so 0.0004 s polls for 1 ms and not 0.
    return ::poll(&watched, 1, static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000.0))) > 0;
}

bool awaitTraffic(int socket, double deadline, double slice) {
    const double wait = std::min(slice, deadline - Clock::now());
    if (wait <= 0 || Clock::isManual()) {
        if (pollSocket(socket, 0)) {
            return true;
        }
        if (wait > 0) {
            sleep(static_cast<unsigned>(std::ceil(wait * 1000.0)));
        }
        // False even if a datagram came during the sleep; the next call finds it.
        return false;
    }
    return pollSocket(socket, wait);
}

}  // namespace plat::peer
