/*
 * Runs a listening peer and sorts what arrives by its first byte into public records the test
 * reads. The records change only inside pump(), so a test must pump before it looks at them, and
 * they grow until the test clears them.
 */
#include "tests/support/game3d/FakeGameHost.h"

#include "platform/peer/Packet.h"

#include <algorithm>

namespace support {

FakeGameHost::FakeGameHost(const std::string& password, const std::string& advertisement, unsigned short port) {
    m_started = peer.Startup(6, port) == plat::peer::RAKNET_STARTED;
    peer.SetMaximumIncomingConnections(6);
    peer.SetIncomingPassword(password);
    peer.SetOfflinePingResponse(advertisement);
}

FakeGameHost::~FakeGameHost() {
    peer.Shutdown(0);
}

void FakeGameHost::pump() {
    while (std::unique_ptr<plat::peer::Packet> packet = peer.Receive()) {
        const uint8_t identifier = packet->identifier();
        if (identifier == 19) {
            callers.push_back(packet->systemAddress);
        } else if (identifier == 21) {
            ++departures;
        } else if (identifier == 135) {
            // Skips the identifier and reads up to the first zero: 135, 'A', 'n', 'n', 0, 0, 0
            // gives "Ann". With no zero, the rest of the packet is the name.
            const auto zero = std::find(packet->data.begin() + 1, packet->data.end(), uint8_t{0});
            logins.emplace_back(packet->data.begin() + 1, zero);
        } else if (identifier > 135) {
            messages.push_back(packet->data);
        }
    }
}

void FakeGameHost::sendAll(const std::vector<uint8_t>& bytes) {
    // The unassigned address with the broadcast flag set means every connection, with nobody left
    // out.
    peer.Send(reinterpret_cast<const char*>(bytes.data()), bytes.size(), plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
}

void FakeGameHost::closeAll() {
    for (const plat::peer::SystemAddress& caller : peer.GetConnectionList()) {
        peer.CloseConnection(caller, true);
    }
}

}  // namespace support
