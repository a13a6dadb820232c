// A datagram that cannot be sent holds up nothing else: inside a namespace of the test's own, a
// host loses the route to one of two connections, and the other still gets every message at once.
#include "platform/core/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/peer/BitStream.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/tests/PeerStation.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace plat::peer;
using peertest::pumpUntil;
using peertest::Station;

void connectTo(Station& host, Station& client, const std::string& address) {
    ASSERT_EQ(client.peer.Connect(address, host.port(), ""), CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
}

std::vector<uint32_t> sequenceOf(const Station& station) {
    std::vector<uint32_t> sequence;
    for (const auto& packet : station.heard) {
        BitStream stream(packet.data.data(), packet.data.size());
        uint32_t value = 0;
        if (packet.identifier() == 200 && stream.IgnoreBytes(1) && stream.Read(value)) {
            sequence.push_back(value);
        }
    }
    return sequence;
}

TEST(PeerSendFailureNetns, AnUnreachableConnectionHoldsUpNoOther) {
    support::NetNamespace space;
    support::NetNamespace::Enter inside(space);
    space.ip({"addr", "add", "10.77.9.1/24", "dev", "lo"});
    Station host(6, 6);
    Station far;
    Station near;
    connectTo(host, far, "10.77.9.1");  // the first connection, so ENet serves it first
    connectTo(host, near, "127.0.0.1");
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.count(ID_NEW_INCOMING_CONNECTION) == 2; }));

    // The far side's address goes, and with it every route to it: sending there fails at once.
    space.ip({"addr", "del", "10.77.9.1/24", "dev", "lo"});
    plat::LogCapture log;
    for (uint32_t i = 0; i < 10; ++i) {
        BitStream stream;
        stream.Write(uint8_t{200});
        stream.Write(i);
        ASSERT_NE(host.peer.Send(stream, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    }
    // Each send left before its call returned, to the near side too: nothing more from the host.
    const double start = plat::Clock::now();
    EXPECT_TRUE(pumpUntil({&near}, [&] { return near.count(200) == 10; }));
    EXPECT_EQ(sequenceOf(near), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const auto& lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Peer: a datagram could not be sent") != std::string::npos;
    }));

    // And the host still reads what the near side sends.
    BitStream back;
    back.Write(uint8_t{201});
    ASSERT_NE(near.peer.Send(back, SystemAddress("127.0.0.1", host.port()), false), 0u);
    ASSERT_TRUE(pumpUntil({&host, &near}, [&] { return host.count(201) == 1; }));
    EXPECT_LT(plat::Clock::now() - start, 2.0);
}

}  // namespace
