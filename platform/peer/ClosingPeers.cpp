#include "platform/peer/ClosingPeers.h"

#include "platform/peer/Peer.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace plat::peer {

namespace {

// The calling thread's network namespace, as the kernel numbers it; 0 when it cannot be read.
uint64_t currentNetworkSpace() {
    struct stat info {};
    return ::stat("/proc/thread-self/ns/net", &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0;
}

}  // namespace

ClosingPeers& ClosingPeers::shared() {
    static ClosingPeers* peers = new ClosingPeers;  // its timer may outlive every static
    return *peers;
}

void ClosingPeers::add(std::shared_ptr<Peer> peer, unsigned short port) {
    std::lock_guard guard(m_mutex);
    m_peers.push_back(Entry{port, currentNetworkSpace(), std::move(peer)});
    if (!std::exchange(m_stepping, true)) {
        m_queue.after(kStepSeconds, [this] { step(); });
    }
}

std::shared_ptr<Peer> ClosingPeers::take(unsigned short port) {
    const uint64_t space = currentNetworkSpace();
    std::lock_guard guard(m_mutex);
    auto it = std::find_if(m_peers.begin(), m_peers.end(),
                           [&](const Entry& entry) { return entry.port == port && entry.space == space; });
    if (it == m_peers.end()) {
        return nullptr;
    }
    std::shared_ptr<Peer> peer = std::move(it->peer);
    m_peers.erase(it);
    return peer;
}

void ClosingPeers::step() {
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard guard(m_mutex);
        for (const Entry& entry : m_peers) {
            peers.push_back(entry.peer);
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
    std::erase_if(m_peers, [&](const Entry& entry) {
        return std::find(ended.begin(), ended.end(), entry.peer.get()) != ended.end();
    });
    m_stepping = !m_peers.empty();
    if (m_stepping) {
        m_queue.after(kStepSeconds, [this] { step(); });
    }
}

}  // namespace plat::peer
