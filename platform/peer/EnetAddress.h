#pragma once
// Addresses between ENet's form (network order) and SystemAddress, and a plain datagram sent
// from a host's socket. Internal to platform/peer.

#include "platform/peer/SystemAddress.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <cstdint>
#include <vector>

namespace plat::peer {

inline SystemAddress addressOf(const ENetAddress& address) {
    return SystemAddress(ntohl(address.host), address.port);
}

inline ENetAddress enetAddress(uint32_t address, uint16_t port) {
    return ENetAddress{htonl(address), port};
}

inline bool sendDatagram(ENetHost* host, const ENetAddress& to, const std::vector<uint8_t>& bytes) {
    ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    return enet_socket_send(host->socket, &to, &buffer, 1) == static_cast<int>(bytes.size());
}

}  // namespace plat::peer
