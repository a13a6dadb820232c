// A LAN ping to the limited broadcast address, in three hosts on one bridge: every host on the
// port answers, and the ping shows on the pinger's wire as a broadcast.
#include "platform/core/ManualClock.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/tests/PeerStation.h"
#include "tests/support/BridgedHosts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace plat::peer;
using peertest::Station;

constexpr unsigned short kHostPort = 55015;
const std::string kAdvertisement = "LD16Liar's Dice";

std::unique_ptr<Station> stationIn(const support::NetNamespace& space, unsigned short maxConnections,
                                   unsigned short maxIncoming, unsigned short port) {
    // A socket belongs to the network namespace its thread was in when it was made. The station
    // keeps that network after Enter has gone out of scope, so the test can pump all three from
    // outside.
    support::NetNamespace::Enter inside(space);
    return std::make_unique<Station>(maxConnections, maxIncoming, port);
}

TEST(PeerLanPingNetns, BroadcastPingIsAnsweredByEveryHost) {
    plat::testing::ManualClock clock;
    support::BridgedHosts hosts(3);
    // The pinger takes no callers. Its port is fixed because the capture is checked for it as the
    // source port.
    auto pinger = stationIn(hosts.host(0), 1, 0, 55001);
    auto first = stationIn(hosts.host(1), 6, 6, kHostPort);
    auto second = stationIn(hosts.host(2), 6, 6, kHostPort);
    first->peer.SetOfflinePingResponse(kAdvertisement);
    second->peer.SetOfflinePingResponse(kAdvertisement);
    {
        // A thread sees the interfaces of the namespace it is in, so local addresses are asked for
        // from inside this host's.
        support::NetNamespace::Enter inside(hosts.host(1));
        ASSERT_EQ(first->peer.GetNumberOfAddresses(), 1u);
        EXPECT_EQ(first->peer.GetLocalIP(0), hosts.address(1));
        EXPECT_EQ(first->peer.GetInternalID(), SystemAddress(hosts.address(1), kHostPort));
    }

    support::ProcessResult capture;
    std::atomic<bool> captured = false;
    std::thread tshark([&] {
        // tshark ends at the first matching datagram or after 30 s, so the join below returns even
        // if no ping was seen.
        capture = hosts.host(0).run({"tshark", "-i", "eth0", "-n", "-c", "1", "-a", "duration:30", "-f",
                                     "udp and dst host 255.255.255.255 and dst port " + std::to_string(kHostPort), "-T",
                                     "fields", "-e", "ip.src", "-e", "ip.dst", "-e", "udp.srcport"});
        // The flag only ends the pinging; the capture itself is read after the join.
        captured = true;
    });
    // Keep pinging until the capture, which takes a moment to start, has seen one.
    for (int i = 0; i < 120 && !captured; ++i) {
        ASSERT_TRUE(pinger->peer.Ping("255.255.255.255", kHostPort, false));
        clock.advance(0.5);
        // Manual time jumps 0.5 s a round, while this gives tshark up to 0.25 s of real time: 120
        // rounds make about the same 30 s.
        plat::testing::waitUntil([&] { return captured.load(); }, 0.25);
    }
    tshark.join();
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    EXPECT_EQ(capture.out, hosts.address(0) + "\t255.255.255.255\t55001\n");

    std::set<std::string> answered;
    ASSERT_TRUE(peertest::pumpUntil({pinger.get(), first.get(), second.get()}, [&] {
        // Repeated pings bring repeated pongs, and everything heard is gone over on each turn; the
        // set still holds one entry for each host.
        for (const auto& packet : pinger->heard) {
            if (packet.identifier() == ID_UNCONNECTED_PONG) {
                // The identifier and the four stamp bytes come before the text.
                EXPECT_EQ(std::string(packet.data.begin() + 5, packet.data.end()), kAdvertisement);
                EXPECT_EQ(packet.systemAddress.GetPort(), kHostPort);
                answered.insert(packet.systemAddress.ToString(false));
            }
        }
        return answered.size() == 2;
    }));
    EXPECT_EQ(answered, (std::set<std::string>{hosts.address(1), hosts.address(2)}));
    // No exact count, since the number of pings depends on how soon the capture started.
    EXPECT_GE(first->count(ID_UNCONNECTED_PING), 1u);
    EXPECT_GE(second->count(ID_UNCONNECTED_PING), 1u);
}

}  // namespace
