#include "platform/peer/ClosingPeers.h"

#include "platform/peer/EnetLibrary.h"
#include "platform/peer/PeerHost.h"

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

void ClosingPeers::add(std::unique_ptr<PeerHost> host, unsigned short port) {
    // Held by a copyable block until the queue takes it in.
    auto held = std::make_shared<Entry>(Entry{port, currentNetworkSpace(), std::move(host)});
    m_owner.post([this, held] {
        m_hosts.push_back(std::move(*held));
        if (!std::exchange(m_stepping, true)) {
            scheduleStep();
        }
    });
}

std::unique_ptr<PeerHost> ClosingPeers::take(unsigned short port) {
    const uint64_t space = currentNetworkSpace();
    return m_owner.run([&]() -> std::unique_ptr<PeerHost> {
        auto it = std::find_if(m_hosts.begin(), m_hosts.end(),
                               [&](const Entry& entry) { return entry.port == port && entry.space == space; });
        if (it == m_hosts.end()) {
            return nullptr;
        }
        std::unique_ptr<PeerHost> taken = std::move(it->host);
        m_hosts.erase(it);
        return taken;
    });
}

void ClosingPeers::scheduleStep() {
    m_owner.queue().after(kStepSeconds, [this] { step(); });
}

// On the queue.
void ClosingPeers::step() {
    std::vector<std::unique_ptr<PeerHost>> ended;
    {
        auto enet = EnetLibrary::enter();
        for (auto it = m_hosts.begin(); it != m_hosts.end();) {
            if (it->host->serviceFarewell()) {
                ended.push_back(std::move(it->host));
                it = m_hosts.erase(it);
            } else {
                ++it;
            }
        }
    }
    ended.clear();  // outside the scope: a host enters one as it goes
    m_stepping = !m_hosts.empty();
    if (m_stepping) {
        scheduleStep();
    }
}

}  // namespace plat::peer
