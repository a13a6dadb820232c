// PeerHost's servicing of ENet: its events, the handshake, the offline pings and the attempts
// whose time is up.
#include "platform/core/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/peer/EnetAddress.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"
#include "platform/peer/PeerHost.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat::peer {

namespace {

// The host ENet is servicing on this thread, for the intercept hook.
thread_local PeerHost* t_servicing = nullptr;

// Queues a reliable message on `channel` to one ENet peer; false when ENet refused it.
bool sendReliable(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length) {
    ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) {
        return false;
    }
    if (enet_peer_send(peer, channel, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

}  // namespace

void PeerHost::service() {
    t_servicing = this;
    ENetEvent event;
    // A datagram that cannot be sent ends ENet's call before it has sent to the other
    // connections or read anything; its commands count as sent (they go again on ENet's time-out),
    // so the next call goes on past it. A few failures in a row are as many connections failing.
    size_t failures = 0;
    for (;;) {
        const int result = enet_host_service(m_host, &event, 0);
        if (result > 0) {
            handle(event);
            failures = 0;
        } else if (result == 0 || ++failures > m_connections.size()) {
            break;
        } else {
            plat::logf("Peer: a datagram could not be sent (%s); it goes again with the next retransmission",
                       std::strerror(errno));
        }
    }
    t_servicing = nullptr;
    expireAttempts();
    expireFarewells();
}

int PeerHost::intercept(ENetHost* host, ENetEvent*) {
    if (!t_servicing || host != t_servicing->m_host) {
        return 0;
    }
    if (host->receivedDataLength < Peer::kOfflineMagic.size() ||
        std::memcmp(host->receivedData, Peer::kOfflineMagic.data(), Peer::kOfflineMagic.size()) != 0) {
        t_servicing->takeReceived();
        return 0;
    }
    t_servicing->handleOffline(host->receivedData, host->receivedDataLength);
    return 1;
}

// ENet forgets the messages it has received but not yet handed out when a later datagram of the
// same read ends the connection; they are taken before ENet reads the next one.
void PeerHost::takeReceived() {
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage != Connection::Stage::Connected || peer->state != ENET_PEER_STATE_CONNECTED) {
            continue;
        }
        uint8_t channel = 0;
        while (ENetPacket* packet = enet_peer_receive(peer, &channel)) {
            handleMessage(peer, channel, packet->data, packet->dataLength);
            enet_packet_destroy(packet);
        }
    }
}

void PeerHost::handleOffline(const uint8_t* data, size_t length) {
    const SystemAddress from = addressOf(m_host->receivedAddress);
    const uint8_t kind = length > Peer::kOfflineMagic.size() ? data[Peer::kOfflineMagic.size()] : 0;
    const uint8_t* rest = data + Peer::kOfflineMagic.size() + 1;
    if ((kind == ID_UNCONNECTED_PING || kind == ID_UNCONNECTED_PING_OPEN_CONNECTIONS) && length == Peer::kPingLength) {
        if (m_closing || (kind == ID_UNCONNECTED_PING_OPEN_CONNECTIONS && incomingCount() >= m_settings.maxIncoming)) {
            return;
        }
        std::vector<uint8_t> pong(Peer::kOfflineMagic.begin(), Peer::kOfflineMagic.end());
        pong.push_back(ID_UNCONNECTED_PONG);
        pong.insert(pong.end(), rest, rest + 4);
        pong.insert(pong.end(), m_settings.offlineResponse.begin(), m_settings.offlineResponse.end());
        sendDatagram(m_host, m_host->receivedAddress, pong);
        std::vector<uint8_t> ping{kind};
        ping.insert(ping.end(), rest, rest + 4);
        queue(from, std::move(ping));
    } else if (kind == ID_UNCONNECTED_PONG && length >= Peer::kPongHeaderLength &&
               length <= Peer::kPongHeaderLength + Peer::kMaximumOfflinePingResponseLength) {
        std::vector<uint8_t> pong{kind};
        pong.insert(pong.end(), rest, data + length);
        queue(from, std::move(pong));
    }
}

void PeerHost::handle(const ENetEvent& event) {
    ENetPeer* peer = event.peer;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            auto it = m_connections.find(peer);
            if (it == m_connections.end()) {
                Connection caller;  // until it tells its password, for as long as a caller of ours tries
                caller.deadline = Clock::now() + Peer::kCallerWindowMs / 1000.0;
                m_connections[peer] = caller;
            } else if (it->second.outgoing && it->second.stage == Connection::Stage::Connecting) {
                std::vector<uint8_t> request{Peer::kHandshakeRequest};
                request.insert(request.end(), it->second.password.begin(), it->second.password.end());
                sendReliable(peer, kHandshakeChannel, request.data(), request.size());
                it->second.stage = Connection::Stage::Handshaking;
                it->second.password.clear();
            }
            applyTimeout(peer);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            handleMessage(peer, event.channelID, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            handleDisconnect(peer, event.data);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void PeerHost::handleMessage(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length) {
    auto it = m_connections.find(peer);
    if (it == m_connections.end() || length == 0) {
        return;
    }
    Connection& connection = it->second;
    const SystemAddress from = addressOf(peer->address);
    if (channel == kMessageChannel) {
        if (connection.stage == Connection::Stage::Connected) {
            queue(from, std::vector<uint8_t>(data, data + length));
        } else if (connection.outgoing && connection.stage == Connection::Stage::Handshaking && length == 1 &&
                   data[0] == ID_CONNECTION_REQUEST_ACCEPTED) {
            connection.stage = Connection::Stage::Connected;
            queue(from, {ID_CONNECTION_REQUEST_ACCEPTED});
        }
        return;
    }
    if (channel != kHandshakeChannel || connection.outgoing || connection.stage != Connection::Stage::Handshaking ||
        data[0] != Peer::kHandshakeRequest || length > 1 + Peer::kMaximumPasswordLength) {
        return;
    }
    const std::string_view offered(reinterpret_cast<const char*>(data) + 1, length - 1);
    if (offered != m_settings.password) {
        refuse(peer, connection, ID_INVALID_PASSWORD);
    } else if (m_closing || incomingCount() >= m_settings.maxIncoming) {
        refuse(peer, connection, ID_NO_FREE_INCOMING_CONNECTIONS);
    } else {
        const uint8_t accepted = ID_CONNECTION_REQUEST_ACCEPTED;
        sendReliable(peer, kMessageChannel, &accepted, 1);
        enet_host_flush(m_host);
        connection.stage = Connection::Stage::Connected;
        queue(from, {ID_NEW_INCOMING_CONNECTION});
    }
}

void PeerHost::refuse(ENetPeer* peer, Connection& connection, uint8_t reason) {
    enet_peer_disconnect(peer, reason);
    enet_host_flush(m_host);
    connection.stage = Connection::Stage::Closing;
}

void PeerHost::handleDisconnect(ENetPeer* peer, uint32_t data) {
    auto it = m_connections.find(peer);
    if (it == m_connections.end()) {
        return;
    }
    const Connection connection = it->second;
    m_connections.erase(it);
    const SystemAddress from = addressOf(peer->address);
    switch (connection.stage) {
        case Connection::Stage::Connected:
            // ENet reports a time-out with data 0; every notice of ours carries a reason.
            queue(from, {static_cast<uint8_t>(data == 0 ? ID_CONNECTION_LOST : ID_DISCONNECTION_NOTIFICATION)});
            break;
        case Connection::Stage::Connecting:
            // ENet had not connected this attempt yet, so the notice is a late copy of one that ended
            // an earlier connection in the same ENet slot: the attempt starts again, same deadline.
            if (ENetPeer* again = enet_host_connect(m_host, &peer->address, kChannelCount, 0)) {
                m_connections[again] = connection;
                enet_host_flush(m_host);
            } else {
                queue(from, {ID_CONNECTION_ATTEMPT_FAILED});
            }
            break;
        case Connection::Stage::Handshaking:
            if (connection.outgoing) {
                const bool refused = data == ID_INVALID_PASSWORD || data == ID_NO_FREE_INCOMING_CONNECTIONS;
                queue(from, {static_cast<uint8_t>(refused ? data : uint32_t{ID_CONNECTION_ATTEMPT_FAILED})});
            }
            break;
        case Connection::Stage::Closing:
            break;
    }
}

void PeerHost::expireAttempts() {
    const double now = Clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        const Connection& connection = it->second;
        const bool attempting =
            connection.stage == Connection::Stage::Connecting || connection.stage == Connection::Stage::Handshaking;
        // A nanosecond's slack, so that steps of a manual clock that add up to the deadline reach it.
        if (!attempting || now + 1e-9 < connection.deadline) {
            ++it;
            continue;
        }
        ENetPeer* peer = it->first;
        const SystemAddress to = addressOf(peer->address);
        const bool outgoing = connection.outgoing;
        enet_peer_disconnect_now(peer, ID_DISCONNECTION_NOTIFICATION);
        it = m_connections.erase(it);
        if (outgoing) {
            queue(to, {ID_CONNECTION_ATTEMPT_FAILED});
        }
    }
}

void PeerHost::applyTimeout(ENetPeer* peer) const {
    if (m_settings.timeoutMs) {
        enet_peer_timeout(peer, 0, *m_settings.timeoutMs, *m_settings.timeoutMs);
    }
}

void PeerHost::queue(const SystemAddress& from, std::vector<uint8_t> data) {
    m_queue.push_back(Packet{from, std::move(data)});
}

ENetPeer* PeerHost::find(const SystemAddress& system, bool includeClosing) const {
    ENetPeer* closing = nullptr;
    for (const auto& [peer, connection] : m_connections) {
        if (addressOf(peer->address) != system) {
            continue;
        }
        if (connection.stage != Connection::Stage::Closing) {
            return peer;
        }
        closing = peer;
    }
    return includeClosing ? closing : nullptr;
}

size_t PeerHost::incomingCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(), [](const auto& entry) {
        return !entry.second.outgoing && entry.second.stage == Connection::Stage::Connected;
    });
}

size_t PeerHost::liveCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const auto& entry) { return entry.second.stage != Connection::Stage::Closing; });
}

}  // namespace plat::peer
