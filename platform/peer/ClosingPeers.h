#pragma once
// The hosts of this process's peers closing in the background, each holding its port until its
// goodbyes were answered or given up. One timer services them all, a short step each, while any
// is left; no thread waits for the other sides. A start on a port one of them holds, in the same
// network namespace, takes it out of the list, socket, goodbyes and all. The list is owned by one
// serial queue, on which the steps run. Internal to platform/peer.

#include "platform/core/SerialOwner.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::peer {

class PeerHost;

class ClosingPeers {
public:
    // Between two steps of the timer.
    static constexpr double kStepSeconds = 0.01;

    static ClosingPeers& shared();

    // `host`, bound to `port` in the caller's network namespace and closing, is serviced until
    // it ends.
    void add(std::unique_ptr<PeerHost> host, unsigned short port);
    // The closing host that holds `port` in the caller's network namespace, out of the list; none
    // when no closing host does.
    std::unique_ptr<PeerHost> take(unsigned short port);

private:
    ClosingPeers() = default;
    void step();
    void scheduleStep();

    struct Entry {
        unsigned short port = 0;
        uint64_t space = 0;  // the network namespace of its socket
        std::unique_ptr<PeerHost> host;
    };

    SerialOwner m_owner{"plat.peer.closing"};  // owns the two fields below
    std::vector<Entry> m_hosts;
    bool m_stepping = false;  // a step is due
};

}  // namespace plat::peer
