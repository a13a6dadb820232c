// Peers closed in the background, as a game's end closes them: the caller never waits, the others
// are told at once, a quit waits for the goodbyes only until they were answered or given up, and a
// peer started on the port of one still closing gets the port at once and carries its goodbyes.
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
#include <vector>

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

// A game left and hosted again at once: the old host, one player silent and one with a message
// still unacknowledged (its notice waits for that), closes in the background and a new host starts
// on its port at once. It gets the port (a new caller joins it); the notice the old game still
// owed leaves once the player answers, through the new host's own service; the silent player's
// goodbye is given up at the old close's bound, and with it the quit's wait.
TEST(PeerFarewell, AHostStartedOnThePortOfAClosingOneGetsItAtOnceAndCarriesItsGoodbyes) {
    Station old(7, 6);
    const unsigned short port = old.port();
    Station silent;
    Station answering;
    joinFarewellHost(old, silent);
    joinFarewellHost(old, answering);
    const uint8_t last[] = {200, 1};
    ASSERT_NE(old.peer.Send(reinterpret_cast<const char*>(last), sizeof last, answering.address(), false), 0u);

    const double start = plat::Clock::now();
    Peer::ShutdownInBackground(old.take(), 800);
    Station again(7, 6, port);
    EXPECT_LT(plat::Clock::now() - start, 0.1) << "the start waited for the old close";
    ASSERT_TRUE(again.peer.IsActive());
    EXPECT_EQ(again.port(), port);
    EXPECT_EQ(plat::Farewells::pending(), 1) << "the old goodbyes are still on their way";

    Station caller;
    joinFarewellHost(again, caller);
    ASSERT_TRUE(pumpUntil({&again, &answering}, [&] { return answering.count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(answering.count(200), 1u) << "the last message came before the notice";
    EXPECT_EQ(again.count(ID_NEW_INCOMING_CONNECTION), 1u) << "only the new caller joined the new host";
    EXPECT_EQ(again.peer.GetConnectionList(), std::vector<SystemAddress>{caller.address()});

    ASSERT_TRUE(pumpUntil({&again}, [] { return plat::Farewells::pending() == 0; }));
    const double given = plat::Clock::now() - start;
    EXPECT_GE(given, 0.79) << "the silent player's goodbye holds until the bound";
    EXPECT_LT(given, 1.5);
    EXPECT_EQ(silent.count(ID_DISCONNECTION_NOTIFICATION), 0u);
}

// A peer started on the port of a closing one with more connections than its socket has room for
// finishes that close first, within its bound, and then binds the port.
TEST(PeerFarewell, AStartNeedingMoreRoomFinishesTheCloseFirst) {
    Station old(2, 1);
    const unsigned short port = old.port();
    Station silent;
    joinFarewellHost(old, silent);
    const double start = plat::Clock::now();
    Peer::ShutdownInBackground(old.take(), 300);
    Station again(7, 6, port);
    const double waited = plat::Clock::now() - start;
    EXPECT_GE(waited, 0.29);
    EXPECT_LT(waited, 1.0);
    EXPECT_EQ(again.port(), port);
    EXPECT_EQ(plat::Farewells::pending(), 0);
}

// A host stopped for the lobby with a player gone silent: the stop does not wait, the same peer
// starts again on its port at once and takes a caller, and the old goodbye is given up at its
// bound through the started peer's own service.
TEST(PeerFarewell, APeerStoppedInTheBackgroundStartsAgainOnItsPortAtOnce) {
    Station host(7, 6);
    const unsigned short port = host.port();
    Station silent;
    joinFarewellHost(host, silent);
    const double start = plat::Clock::now();
    host.peer.StopInBackground(600);
    EXPECT_FALSE(host.peer.IsActive());
    EXPECT_EQ(host.peer.Startup(7, port), RAKNET_STARTED);
    EXPECT_LT(plat::Clock::now() - start, 0.1) << "the stop or the start waited";
    Station caller;
    joinFarewellHost(host, caller);
    ASSERT_TRUE(pumpUntil({&host}, [] { return plat::Farewells::pending() == 0; }));
    EXPECT_GE(plat::Clock::now() - start, 0.59);
    EXPECT_EQ(host.peer.GetConnectionList(), std::vector<SystemAddress>{caller.address()});
}

}  // namespace
