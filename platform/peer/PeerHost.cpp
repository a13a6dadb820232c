/*
 * Gives the application's calls their effect on one ENet host: binding, connecting, sending,
 * closing, pinging and asking for state. They share m_connections, which maps each ENet peer to
 * its stage; the event handling reached through service() moves the stages on and fills m_queue,
 * which takePacket() empties. Sending, and closing with a notice, run service() on the way, so an
 * entry or peer pointer found before such a step may be gone after it.
 */
#include "platform/peer/PeerHost.h"

#include "platform/core/Clock.h"
#include "platform/peer/EnetAddress.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat::peer {

namespace {

// Milliseconds of Clock, cut to 32 bits: 2.5 s gives 2500, and the value starts again from 0 after
// about 49.7 days.
uint32_t clockStamp() {
    return static_cast<uint32_t>(std::llround(Clock::now() * 1000.0));
}

}  // namespace

std::unique_ptr<PeerHost> PeerHost::create(unsigned short maxConnections, unsigned short port) {
    ENetAddress any{ENET_HOST_ANY, port};
    // One slot more than the maximum, so that an extra caller can hear "no free connection".
    ENetHost* host = enet_host_create(&any, maxConnections + 1u, kChannelCount, 0, 0);
    if (!host) {
        return nullptr;
    }
    host->maximumPacketSize = Peer::kMaximumMessageLength;
    host->intercept = &PeerHost::intercept;
    return std::unique_ptr<PeerHost>(new PeerHost(host, maxConnections));
}

PeerHost::PeerHost(ENetHost* host, unsigned short maxConnections) : m_host(host), m_maxConnections(maxConnections) {}

// Lets the socket go, cutting whatever connection is left.
PeerHost::~PeerHost() {
    auto enet = EnetLibrary::enter();
    for (auto& [peer, connection] : m_connections) {
        enet_peer_disconnect_now(peer, ID_DISCONNECTION_NOTIFICATION);
    }
    enet_host_destroy(m_host);
}

unsigned short PeerHost::port() const {
    return m_host->address.port;
}

int PeerHost::socket() const {
    return m_host->socket;
}

// The queue must not be empty: front() has no check, so hasPacket() has to be asked first.
Packet PeerHost::takePacket() {
    Packet packet = std::move(m_queue.front());
    m_queue.pop_front();
    return packet;
}

double PeerHost::nextTimerSlice() const {
    // ENet resends what is not acknowledged when a connection's next time-out comes.
    const uint32_t now = enet_time_get();
    double slice = kLongestWaitSlice;
    for (const auto& [peer, connection] : m_connections) {
        if (enet_list_empty(&peer->sentReliableCommands)) {
            continue;
        }
        // The comparison comes first because the subtraction is unsigned: a time-out 40 ms ahead
        // gives 0.04, but one 5 ms past would wrap to a huge wait instead of 0.
        const double due = ENET_TIME_LESS(peer->nextTimeout, now) ? 0.0 : (peer->nextTimeout - now) / 1000.0;
        slice = std::min(slice, due);
    }
    return slice;
}

bool PeerHost::send(const char* data, size_t length, const SystemAddress& target, bool broadcast) {
    // Runs before the targets are picked, so that a connection whose end has just arrived is not
    // among them.
    service();
    std::vector<ENetPeer*> targets;
    for (const auto& [peer, connection] : m_connections) {
        // The != works as an exclusive or: without broadcast it keeps the peers at the target
        // address, with broadcast those at any other.
        if (connection.stage == Connection::Stage::Connected && (addressOf(peer->address) == target) != broadcast) {
            targets.push_back(peer);
        }
    }
    if (!broadcast && targets.size() > 1) {
        targets.erase(targets.begin() + 1, targets.end());
    }
    ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) {
        return false;
    }
    bool queued = false;
    for (ENetPeer* peer : targets) {
        // The send stands left of the ||, so a success for one peer does not skip the rest. They
        // share the one packet, which ENet counts references to.
        queued = enet_peer_send(peer, kMessageChannel, packet) == 0 || queued;
    }
    // With no peer holding a reference ENet will never free the packet, so it is destroyed here.
    if (!queued) {
        enet_packet_destroy(packet);
        return false;
    }
    flush();
    return true;
}

ConnectionAttemptResult PeerHost::connect(uint32_t address, unsigned short port, std::string_view password,
                                          unsigned attemptCount, unsigned attemptIntervalMs) {
    // Closing connections are not found here nor counted by liveCount(), so an address can be
    // called again while its old goodbye is pending.
    if (ENetPeer* existing = find(SystemAddress(address, port), false)) {
        return m_connections.at(existing).stage == Connection::Stage::Connected
                   ? ALREADY_CONNECTED_TO_ENDPOINT
                   : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
    }
    if (liveCount() >= m_maxConnections) {
        return NO_FREE_CONNECTIONS;
    }
    ENetAddress to = enetAddress(address, port);
    ENetPeer* peer = enet_host_connect(m_host, &to, kChannelCount, 0);
    if (!peer) {
        return NO_FREE_CONNECTIONS;
    }
    Connection connection;
    connection.outgoing = true;
    connection.stage = Connection::Stage::Connecting;
    connection.password = std::string(password);
    // Count and interval only set the deadline: 6 attempts of 500 ms give up after 3 s, while ENet
    // times its own resends.
    connection.deadline = Clock::now() + attemptCount * (attemptIntervalMs / 1000.0);
    // Must be stored before ENet is next serviced, since handle() takes a connecting peer it does
    // not know for an incoming caller.
    m_connections[peer] = std::move(connection);
    enet_host_flush(m_host);
    return CONNECTION_ATTEMPT_STARTED;
}

void PeerHost::closeConnection(const SystemAddress& target, bool sendDisconnectionNotification) {
    ENetPeer* peer = find(target, false);
    if (!peer) {
        return;
    }
    if (sendDisconnectionNotification) {
        close(peer);
    } else {
        // Sends nothing; the other side notices only by its own time-out.
        enet_peer_reset(peer);
    }
    if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
        m_connections.erase(peer);
    } else {
        // Set before flush(), which may handle the disconnect and erase this entry.
        m_connections.at(peer).stage = Connection::Stage::Closing;
        flush();
    }
}

ConnectionState PeerHost::connectionState(const SystemAddress& system) const {
    ENetPeer* peer = find(system, true);
    if (!peer) {
        return IS_NOT_CONNECTED;
    }
    switch (m_connections.at(peer).stage) {
        case Connection::Stage::Connecting:
        case Connection::Stage::Handshaking:
            return IS_CONNECTING;
        case Connection::Stage::Connected:
            return IS_CONNECTED;
        case Connection::Stage::Closing:
            return IS_DISCONNECTING;
    }
    return IS_NOT_CONNECTED;
}

std::vector<SystemAddress> PeerHost::connectionList() const {
    std::vector<SystemAddress> systems;
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage == Connection::Stage::Connected) {
            systems.push_back(addressOf(peer->address));
        }
    }
    return systems;
}

void PeerHost::setTimeout(unsigned timeMs, const SystemAddress& target) {
    const bool everyone = target == UNASSIGNED_SYSTEM_ADDRESS;
    for (const auto& [peer, connection] : m_connections) {
        // An attempt still connecting is passed over; handle() gives it the time-out from the
        // settings once ENet connects.
        if (connection.stage != Connection::Stage::Connecting && (everyone || addressOf(peer->address) == target)) {
            enet_peer_timeout(peer, 0, timeMs, timeMs);
        }
    }
}

bool PeerHost::ping(uint32_t address, unsigned short port, bool onlyReplyOnAcceptingConnections) {
    std::vector<uint8_t> ping(Peer::kOfflineMagic.begin(), Peer::kOfflineMagic.end());
    ping.push_back(onlyReplyOnAcceptingConnections ? ID_UNCONNECTED_PING_OPEN_CONNECTIONS : ID_UNCONNECTED_PING);
    const uint32_t stamp = clockStamp();
    // Highest byte first: 2500 goes out as 00 00 09 C4. The answering side copies these four bytes
    // into its pong unchanged.
    for (int shift = 24; shift >= 0; shift -= 8) {
        ping.push_back(static_cast<uint8_t>(stamp >> shift));
    }
    return sendDatagram(m_host, enetAddress(address, port), ping);
}

void PeerHost::flush() {
    // Serviced rather than only flushed, so that a datagram that cannot be sent holds up no other.
    service();
}

}  // namespace plat::peer
