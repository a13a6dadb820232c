#pragma once
// A started peer on loopback and every packet it has heard, for the peer tests.

#include "platform/core/ManualClock.h"
#include "platform/peer/Peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace peertest {

using plat::peer::Packet;
using plat::peer::Peer;
using plat::peer::SystemAddress;

struct Station {
    std::unique_ptr<Peer> owned = std::make_unique<Peer>();
    Peer& peer = *owned;
    std::vector<Packet> heard;

    // Starts on any free port (or `port`); a host also takes `maxIncoming` callers.
    explicit Station(unsigned short maxConnections = 1, unsigned short maxIncoming = 0, unsigned short port = 0) {
        EXPECT_EQ(peer.Startup(maxConnections, port), plat::peer::RAKNET_STARTED);
        peer.SetMaximumIncomingConnections(maxIncoming);
    }

    // The peer handed over (to be closed in the background); the station is not used after.
    std::unique_ptr<Peer> take() { return std::move(owned); }

    unsigned short port() const { return peer.GetInternalID().GetPort(); }
    SystemAddress address() const { return SystemAddress("127.0.0.1", port()); }

    void pump() {
        while (auto packet = peer.Receive()) {
            heard.push_back(*packet);
        }
    }

    std::vector<uint8_t> identifiers() const {
        std::vector<uint8_t> ids;
        for (const auto& packet : heard) {
            ids.push_back(packet.identifier());
        }
        return ids;
    }

    size_t count(uint8_t identifier) const {
        return std::count_if(heard.begin(), heard.end(),
                             [&](const Packet& packet) { return packet.identifier() == identifier; });
    }
};

// Pumps the stations, on real time, until `done` holds (at most 10 s).
template <typename Done>
bool pumpUntil(std::initializer_list<Station*> stations, Done done) {
    return plat::testing::waitUntil([&] {
        for (Station* station : stations) {
            station->pump();
        }
        return done();
    });
}

}  // namespace peertest
