// Peers closed in the background, as a game's end closes them: the caller never waits, the others
// are told at once, and a quit waits for the goodbyes only until they were answered or given up.
#include "platform/core/Clock.h"
#include "platform/core/Farewells.h"
#include "platform/core/Thread.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"
#include "platform/peer/tests/PeerStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

using namespace plat::peer;
using peertest::pumpUntil;
using peertest::Station;

const std::string kFarewellPassword = "Black Jack1.000.000";

// A host for six on a free port, and a caller joined to it; both pumped until the host took it.
void joinFarewellHost(Station& host, Station& caller) {
    host.peer.SetIncomingPassword(kFarewellPassword);
    ASSERT_EQ(caller.peer.Connect("127.0.0.1", host.port(), kFarewellPassword), CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil({&host, &caller}, [&] { return caller.count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
}

// A hosting handset's end: its own client, then its host, each closed in the background. Neither
// call waits; the player on another peer hears the notice; the quit's wait ends as soon as every
// side answered, the two peers of one process answering each other with nobody pumping them,
// where each blocking close in turn waited out its bound for the other.
TEST(PeerFarewell, AHostAndItsOwnClientClosedInTheBackgroundTellThePlayerAndEndTogether) {
    Station host(7, 6);
    Station own;
    Station player;
    joinFarewellHost(host, own);
    joinFarewellHost(host, player);
    std::atomic<bool> told{false};
    plat::Thread listening("player", [&] {
        const double end = plat::Clock::now() + 10.0;
        while (!told && plat::Clock::now() < end) {
            player.peer.WaitForTraffic(20);
            player.pump();
            told = player.count(ID_DISCONNECTION_NOTIFICATION) == 1;
        }
    });

    const double start = plat::Clock::now();
    Peer::ShutdownInBackground(own.take(), 800);
    Peer::ShutdownInBackground(host.take(), 800);
    EXPECT_LT(plat::Clock::now() - start, 0.2) << "a close waited for the other side";
    EXPECT_TRUE(plat::Farewells::runUntilGone(0.7)) << "one close took its whole bound";
    listening.join();
    EXPECT_TRUE(told);
    EXPECT_EQ(plat::Farewells::pending(), 0);
}

// A goodbye nobody answers is given up at the close's bound, and the quit's wait with it.
TEST(PeerFarewell, AGoodbyeNobodyAnswersIsGivenUpAtItsBound) {
    Station host(7, 6);
    Station silent;
    joinFarewellHost(host, silent);
    const double start = plat::Clock::now();
    Peer::ShutdownInBackground(host.take(), 300);
    EXPECT_TRUE(plat::Farewells::runUntilGone(5.0));
    const double waited = plat::Clock::now() - start;
    EXPECT_GE(waited, 0.29);
    EXPECT_LT(waited, 2.0);
}

}  // namespace
