// Game messages as they arrive from other handsets: the input is a run of packets, each handed to
// the receive handler of a host or of a player's client as the peer's pump hands them out. A
// packet is one head byte (bit 0: to the host, else to the client; bits 1-2: which of four
// senders), a big-endian u16 length and that many bytes of message (cut at the end of the input). Host
// and client start empty for every input, on a peer that is not started (what they send goes
// nowhere), under a manual clock so the host's pauses take no time.

#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "platform/core/ManualClock.h"
#include "platform/peer/Packet.h"
#include "platform/peer/Peer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Host and client on a peer of their own, printing nothing.
template <class Side>
class QuietSide : public Side {
public:
    QuietSide() { this->m_pPeer = std::make_unique<plat::peer::Peer>(); }
    void Log(const char*, ...) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::testing::ManualClock* clock = new plat::testing::ManualClock();
    (void)clock;
    QuietSide<CDiceServer> host;
    QuietSide<CDiceClient> client;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t head = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        plat::peer::Packet packet;
        packet.systemAddress = plat::peer::SystemAddress(0x7F000001u + ((head >> 1) & 3u), 55015);
        packet.data.assign(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        if ((head & 1) != 0) {
            host.OnReceive(&packet);
        } else {
            client.OnReceive(&packet);
        }
    }
    return 0;
}
