#pragma once
// One message handed out by Peer::Receive: its bytes (byte 0 the identifier, see
// MessageIdentifiers.h) and the system it came from.

#include "platform/peer/SystemAddress.h"

#include <cstdint>
#include <vector>

namespace plat::peer {

struct Packet {
    SystemAddress systemAddress;
    std::vector<uint8_t> data;

    uint8_t identifier() const { return data.empty() ? 0 : data[0]; }
};

}  // namespace plat::peer
