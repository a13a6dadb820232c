/*
 * Sleeps by timing out on a local semaphore that nobody can post.
 */
#include "platform/peer/Sleep.h"

#include "platform/core/Semaphore.h"

namespace plat::peer {

void sleep(unsigned milliseconds) {
    Semaphore never;
    never.wait(milliseconds / 1000.0);
}

}  // namespace plat::peer
