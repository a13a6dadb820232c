#pragma once
// The peers of this process closing in the background, each holding its port until its goodbyes
// were answered or given up. One timer services them all, a short step each, while any is left;
// no thread waits for the other sides. A start on a port one of them holds, in the same network
// namespace, takes it out of the list, socket, goodbyes and all. Internal to platform/peer.

#include "platform/core/DispatchQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::peer {

class Peer;

class ClosingPeers {
public:
    // Between two steps of the timer.
    static constexpr double kStepSeconds = 0.01;

    static ClosingPeers& shared();

    // `peer`, started on `port` in the caller's network namespace and closing, is serviced until
    // it ends.
    void add(std::shared_ptr<Peer> peer, unsigned short port);
    // The closing peer that holds `port` in the caller's network namespace, out of the list; none
    // when no closing peer does.
    std::shared_ptr<Peer> take(unsigned short port);

private:
    ClosingPeers() = default;
    void step();

    struct Entry {
        unsigned short port = 0;
        uint64_t space = 0;  // the network namespace of its socket
        std::shared_ptr<Peer> peer;
    };

    std::mutex m_mutex;  // guards the two fields below
    std::vector<Entry> m_peers;
    bool m_stepping = false;  // a step is due
    DispatchQueue m_queue = DispatchQueue::serial("plat.peer.closing");
};

}  // namespace plat::peer
