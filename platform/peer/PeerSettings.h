#pragma once
// What a peer's settings tell the host it runs: whom it takes and what it answers. They stay
// across a peer's starts.

#include <optional>
#include <string>

namespace plat::peer {

struct PeerSettings {
    unsigned short maxIncoming = 0;
    std::string password;
    std::string offlineResponse;
    std::optional<unsigned> timeoutMs;  // ENet's own time-outs until set
};

}  // namespace plat::peer
