#pragma once
// Blocks the calling thread for `milliseconds` on plat::Clock (a manual clock in tests).

namespace plat::peer {

void sleep(unsigned milliseconds);

}  // namespace plat::peer
