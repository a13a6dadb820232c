#pragma once
// A plain ENet host that connects to a peer and sends what it is told, handshake or not, to
// show what a peer does with input no peer of ours would send.

#include "platform/peer/EnetLibrary.h"
#include "platform/peer/tests/PeerStation.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace peertest {

class PlainEnetClient {
public:
    PlainEnetClient() {
        plat::peer::EnetLibrary::available();
        auto enet = plat::peer::EnetLibrary::enter();
        m_host = enet_host_create(nullptr, 1, 2, 0, 0);
    }
    ~PlainEnetClient() {
        auto enet = plat::peer::EnetLibrary::enter();
        enet_host_destroy(m_host);
    }
    PlainEnetClient(const PlainEnetClient&) = delete;
    PlainEnetClient& operator=(const PlainEnetClient&) = delete;

    uint16_t port() const {
        ENetAddress bound{};
        enet_socket_get_address(m_host->socket, &bound);
        return bound.port;
    }

    void connect(uint16_t port) {
        auto enet = plat::peer::EnetLibrary::enter();
        ENetAddress to{htonl(INADDR_LOOPBACK), port};
        m_peer = enet_host_connect(m_host, &to, 2, 0);
        enet_host_flush(m_host);
    }

    void send(uint8_t channel, const std::vector<uint8_t>& bytes) {
        auto enet = plat::peer::EnetLibrary::enter();
        enet_peer_send(m_peer, channel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(m_host);
    }

    void pump() {
        auto enet = plat::peer::EnetLibrary::enter();
        ENetEvent event;
        while (enet_host_service(m_host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(
                    event.channelID,
                    std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength));
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = event.data;
            }
        }
    }

    bool connected = false;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> received;  // channel, bytes
    std::optional<uint32_t> disconnected;                            // with the data it carried

private:
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

// Connects `plain` to `host` (ENet's connection, before any handshake of ours), serving both until
// it is up.
inline bool connectPlain(Station& host, PlainEnetClient& plain) {
    plain.connect(host.port());
    return pumpUntil({&host}, [&] {
        plain.pump();
        return plain.connected;
    });
}

}  // namespace peertest
