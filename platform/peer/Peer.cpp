/*
 * Wraps a PeerHost, which does the networking and exists only while the peer is started, in a
 * lock, lasting settings and a plugin list. Where a call needs both locks, it takes m_mutex first
 * and enters the EnetLibrary scope second; keep that order, or two threads can block each other.
 * Settings are kept here and pushed to the host on a start and on each change. A received packet
 * goes from the host's queue through the plugins to the caller. A stopped host either ends in
 * place or moves to ClosingPeers, from which Startup can reclaim it by port.
 */
#include "platform/peer/Peer.h"

#include "platform/core/Clock.h"
#include "platform/net/NetworkInterface.h"
#include "platform/peer/ClosingPeers.h"
#include "platform/peer/EnetLibrary.h"
#include "platform/peer/PeerHost.h"
#include "platform/peer/PeerPlugin.h"
#include "platform/peer/TrafficWait.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

namespace plat::peer {

namespace {

std::optional<uint32_t> parseAddress(const std::string& host) {
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

}  // namespace

// Defined here, not in the header, because destroying the unique_ptr member needs the complete
// PeerHost type, which the header only declares.
Peer::Peer() = default;

Peer::~Peer() {
    // Gives the other sides no time to answer, and does nothing when the host is already gone or
    // was moved to the background.
    Shutdown(0);
}

StartupResult Peer::Startup(unsigned short maxConnections, unsigned short port) {
    std::lock_guard guard(m_mutex);
    if (m_host) {
        return RAKNET_ALREADY_STARTED;
    }
    if (maxConnections == 0) {
        return INVALID_MAX_CONNECTIONS;
    }
    if (!EnetLibrary::available()) {
        return SOCKET_FAILED_TO_BIND;
    }
    // A closing host of this process may still hold the port, and the bind below would then
    // collide with it. With port 0 any free port will do, so there is none to take back.
    if (port != 0) {
        if (std::unique_ptr<PeerHost> closing = ClosingPeers::shared().take(port)) {
            {
                auto enet = EnetLibrary::enter();
                if (closing->takeOver(maxConnections, m_settings)) {
                    m_host = std::move(closing);
                    return RAKNET_STARTED;
                }
                // The host could not be taken over, so it is shut down within the time its
                // goodbyes had left, and its port is released before create() tries to bind it.
                closing->shutdown(closing->remainingFarewellMs(), enet);
            }
            // Destroyed after the scope has ended: a host enters a scope of its own as it goes,
            // and the mutex behind it is not recursive.
            closing.reset();
        }
    }
    auto enet = EnetLibrary::enter();
    m_host = PeerHost::create(maxConnections, port);
    if (!m_host) {
        return SOCKET_FAILED_TO_BIND;
    }
    // Setters called before the start, or during an earlier one, only reached m_settings; the new
    // host learns of them here.
    m_host->setSettings(m_settings);
    return RAKNET_STARTED;
}

void Peer::closeInBackground(std::unique_ptr<PeerHost> host, unsigned blockDurationMs) {
    bool waiting = false;
    {
        // The scope must close before the early return below, which destroys the host.
        auto enet = EnetLibrary::enter();
        waiting = host->closeInBackground(blockDurationMs);
    }
    if (!waiting) {
        return;  // nothing left to wait for: the host goes at once
    }
    // Read before the move: within one call expression, the parameter could take the host over
    // before port() was evaluated.
    const unsigned short port = host->port();
    ClosingPeers::shared().add(std::move(host), port);
}

void Peer::ShutdownInBackground(std::unique_ptr<Peer> peer, unsigned blockDurationMs) {
    if (!peer) {
        return;
    }
    std::unique_ptr<PeerHost> host;
    {
        std::lock_guard guard(peer->m_mutex);
        // Once the host is moved out, the peer counts as not started, and its destructor finds
        // nothing left to shut down.
        host = std::move(peer->m_host);
    }
    if (host) {
        closeInBackground(std::move(host), blockDurationMs);
    }
}

void Peer::StopInBackground(unsigned blockDurationMs) {
    std::unique_ptr<PeerHost> host;
    {
        std::lock_guard guard(m_mutex);
        // Only the move needs the peer's lock. The closing runs without it, so a Startup() from
        // another thread need not wait for it.
        host = std::move(m_host);
    }
    if (host) {
        // Closing, it answers as a peer with no settings.
        host->setSettings({});
        closeInBackground(std::move(host), blockDurationMs);
    }
}

void Peer::Shutdown(unsigned blockDurationMs) {
    // Held through the whole wait, so other calls that take this lock block until the host is
    // gone. The host is handed the ENet scope, which can be unlocked meanwhile for other peers.
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return;
    }
    {
        auto enet = EnetLibrary::enter();
        m_host->shutdown(blockDurationMs, enet);
    }
    m_host.reset();
}

void Peer::WaitForTraffic(unsigned timeoutMs) {
    const double deadline = Clock::now() + timeoutMs / 1000.0;
    // Each round services the host, then waits on values copied out under the locks. When
    // awaitTraffic returns false, another round services the host again, so resends and time-outs
    // keep running during a long wait.
    for (;;) {
        int socket = 0;
        double slice = 0;
        {
            std::lock_guard guard(m_mutex);
            if (!m_host) {
                return;
            }
            auto enet = EnetLibrary::enter();
            m_host->service();
            if (m_host->hasPacket() || Clock::now() >= deadline) {
                return;
            }
            socket = m_host->socket();
            slice = m_host->nextTimerSlice();
        }
        // Neither lock held: other threads send and receive meanwhile.
        if (awaitTraffic(socket, deadline, slice)) {
            return;
        }
    }
}

bool Peer::IsActive() const {
    std::lock_guard guard(m_mutex);
    return m_host != nullptr;
}

void Peer::AttachPlugin(PeerPlugin* plugin) {
    std::lock_guard guard(m_mutex);
    // Null and repeated plugins are ignored, so each one sees a packet at most once, in the order
    // of attaching.
    if (plugin && std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end()) {
        m_plugins.push_back(plugin);
    }
}

void Peer::DetachPlugin(PeerPlugin* plugin) {
    std::lock_guard guard(m_mutex);
    m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
}

std::unique_ptr<Packet> Peer::Receive() {
    // Goes round again when a plugin keeps a packet for itself, so null means that nothing is
    // waiting, not that a packet was swallowed.
    for (;;) {
        std::unique_ptr<Packet> packet;
        std::vector<PeerPlugin*> plugins;
        {
            std::lock_guard guard(m_mutex);
            if (!m_host) {
                return nullptr;
            }
            {
                auto enet = EnetLibrary::enter();
                m_host->service();
            }
            if (!m_host->hasPacket()) {
                return nullptr;
            }
            packet = std::make_unique<Packet>(m_host->takePacket());
            // A copy, since the plugins run without the lock and may call back into this peer,
            // even to attach or detach; such changes count from the next packet.
            plugins = m_plugins;
        }
        bool keep = true;
        for (PeerPlugin* plugin : plugins) {
            // The first plugin to stop a packet also hides it from the plugins after it.
            if (plugin->OnReceive(packet.get()) == RR_STOP_PROCESSING_AND_DEALLOCATE) {
                keep = false;
                break;
            }
        }
        if (keep) {
            return packet;
        }
    }
}

uint32_t Peer::Send(const BitStream& stream, const SystemAddress& target, bool broadcast) {
    // Whole bytes are sent: a stream of 9 bits goes out as 2 bytes, and the receiver finds 7 zero
    // bits at the end.
    return Send(reinterpret_cast<const char*>(stream.GetData()), stream.GetNumberOfBytesUsed(), target, broadcast);
}

uint32_t Peer::Send(const char* data, size_t length, const SystemAddress& target, bool broadcast) {
    std::lock_guard guard(m_mutex);
    if (!m_host || length == 0 || length > kMaximumMessageLength) {
        return 0;
    }
    auto enet = EnetLibrary::enter();
    if (!m_host->send(data, length, target, broadcast)) {
        return 0;
    }
    // 0 means failure, so the counter skips it when it wraps: 0xFFFFFFFF is followed by 1.
    if (++m_lastReceipt == 0) {
        ++m_lastReceipt;
    }
    return m_lastReceipt;
}

ConnectionAttemptResult Peer::Connect(const std::string& host, unsigned short port, std::string_view password,
                                      unsigned attemptCount, unsigned attemptIntervalMs) {
    std::lock_guard guard(m_mutex);
    if (!m_host || password.size() > kMaximumPasswordLength || attemptCount == 0 || attemptIntervalMs == 0) {
        return INVALID_PARAMETER;
    }
    auto address = parseAddress(host);
    if (!address) {
        return CANNOT_RESOLVE_DOMAIN_NAME;
    }
    auto enet = EnetLibrary::enter();
    return m_host->connect(*address, port, password, attemptCount, attemptIntervalMs);
}

void Peer::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification) {
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return;
    }
    auto enet = EnetLibrary::enter();
    m_host->closeConnection(target, sendDisconnectionNotification);
}

ConnectionState Peer::GetConnectionState(const SystemAddress& system) const {
    std::lock_guard guard(m_mutex);
    return m_host ? m_host->connectionState(system) : IS_NOT_CONNECTED;
}

std::vector<SystemAddress> Peer::GetConnectionList() const {
    std::lock_guard guard(m_mutex);
    return m_host ? m_host->connectionList() : std::vector<SystemAddress>();
}

// Called with m_mutex held. Without a host the change simply waits in m_settings for the next
// Startup().
void Peer::settingsChanged() {
    if (m_host) {
        m_host->setSettings(m_settings);
    }
}

void Peer::SetMaximumIncomingConnections(unsigned short count) {
    std::lock_guard guard(m_mutex);
    m_settings.maxIncoming = count;
    settingsChanged();
}

unsigned short Peer::GetMaximumIncomingConnections() const {
    std::lock_guard guard(m_mutex);
    return m_settings.maxIncoming;
}

bool Peer::SetIncomingPassword(std::string_view password) {
    std::lock_guard guard(m_mutex);
    if (password.size() > kMaximumPasswordLength) {
        return false;
    }
    m_settings.password = password;
    settingsChanged();
    return true;
}

bool Peer::SetOfflinePingResponse(std::string_view response) {
    std::lock_guard guard(m_mutex);
    if (response.size() > kMaximumOfflinePingResponseLength) {
        return false;
    }
    m_settings.offlineResponse = response;
    settingsChanged();
    return true;
}

void Peer::SetOccasionalPing(bool doPing) {
    std::lock_guard guard(m_mutex);
    m_occasionalPing = doPing;
}

void Peer::SetTimeoutTime(unsigned timeMs, const SystemAddress& target) {
    std::lock_guard guard(m_mutex);
    // Only the time-out for everyone is stored and survives a restart. One for a single system
    // goes to the running host alone, and is dropped when there is none.
    if (target == UNASSIGNED_SYSTEM_ADDRESS) {
        m_settings.timeoutMs = timeMs;
        settingsChanged();
    }
    if (!m_host) {
        return;
    }
    auto enet = EnetLibrary::enter();
    m_host->setTimeout(timeMs, target);
}

bool Peer::Ping(const std::string& host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections) {
    std::lock_guard guard(m_mutex);
    auto address = parseAddress(host);
    if (!m_host || !address) {
        return false;
    }
    auto enet = EnetLibrary::enter();
    return m_host->ping(*address, remotePort, onlyReplyOnAcceptingConnections);
}

unsigned Peer::GetNumberOfAddresses() const {
    // The interfaces are listed afresh on each call, so the count can change before GetLocalIP is
    // called; an index then out of range gives an empty string.
    return static_cast<unsigned>(localAddresses().size());
}

std::string Peer::GetLocalIP(unsigned index) const {
    auto addresses = localAddresses();
    return index < addresses.size() ? addresses[index] : std::string();
}

SystemAddress Peer::GetInternalID() const {
    // Gathered before the lock is taken, so other calls do not wait for the interface query.
    auto addresses = localAddresses();
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return UNASSIGNED_SYSTEM_ADDRESS;
    }
    return SystemAddress(addresses.empty() ? "0.0.0.0" : addresses.front(), m_host->port());
}

std::vector<std::string> Peer::localAddresses() const {
    std::vector<std::string> addresses;
    for (const auto& interface : net::interfaces()) {
        if (!interface.loopback) {
            // An interface with two addresses takes two consecutive indices.
            for (const auto& ipv4 : interface.ipv4) {
                addresses.push_back(ipv4.address);
            }
        }
    }
    return addresses;
}

}  // namespace plat::peer
