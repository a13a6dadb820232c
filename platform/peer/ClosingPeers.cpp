#include "platform/peer/ClosingPeers.h"

#include "platform/peer/Peer.h"

#include <algorithm>

namespace plat::peer {

ClosingPeers& ClosingPeers::shared() {
    static ClosingPeers* peers = new ClosingPeers;  // its timer may outlive every static
    return *peers;
}

void ClosingPeers::add(std::shared_ptr<Peer> peer, unsigned short port) {
    std::lock_guard guard(m_mutex);
    m_peers.emplace_back(port, std::move(peer));
    if (!std::exchange(m_stepping, true)) {
        m_queue.after(kStepSeconds, [this] { step(); });
    }
}

std::shared_ptr<Peer> ClosingPeers::take(unsigned short port) {
    std::lock_guard guard(m_mutex);
    auto it = std::find_if(m_peers.begin(), m_peers.end(), [&](const auto& entry) { return entry.first == port; });
    if (it == m_peers.end()) {
        return nullptr;
    }
    std::shared_ptr<Peer> peer = std::move(it->second);
    m_peers.erase(it);
    return peer;
}

void ClosingPeers::step() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard guard(m_mutex);
        for (const auto& entry : m_peers) {
            peers.push_back(entry.second);
        }
    }
    // Each peer under its own lock only: a start that takes one over holds that lock too.
    std::vector<Peer*> ended;
    for (const auto& peer : peers) {
        if (peer->serviceFarewell()) {
            ended.push_back(peer.get());
        }
    }
    std::lock_guard guard(m_mutex);
    std::erase_if(m_peers, [&](const auto& entry) {
        return std::find(ended.begin(), ended.end(), entry.second.get()) != ended.end();
    });
    m_stepping = !m_peers.empty();
    if (m_stepping) {
        m_queue.after(kStepSeconds, [this] { step(); });
    }
}

}  // namespace plat::peer
