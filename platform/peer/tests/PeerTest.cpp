// Real peers on loopback: connecting with passwords, ordered delivery, broadcast, closing and
// losing connections, offline pings, restarts and plugins.
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Thread.h"
#include "platform/peer/BitStream.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"
#include "platform/peer/PeerPlugin.h"
#include "platform/peer/tests/OfflineBytes.h"
#include "platform/peer/tests/PeerStation.h"
#include "platform/peer/tests/PlainEnetClient.h"
#include "platform/peer/tests/RawDatagram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat::peer;
using peertest::pumpUntil;
using peertest::Station;
using plat::testing::ManualClock;

const std::string kPassword = "Liar's Dice1.0.0.100";

// Connects `client` to `host` and waits for the outcome on both.
void join(Station& host, Station& client, const std::string& password = kPassword) {
    // Counts the ways an attempt can be answered. A station keeps all it has heard, so a client
    // that joined before starts above zero, and the wait is for growth: a second successful join
    // goes from 1 to 2. A timed-out attempt is not counted and makes the wait fail.
    auto outcomes = [&] {
        return client.count(ID_CONNECTION_REQUEST_ACCEPTED) + client.count(ID_INVALID_PASSWORD) +
               client.count(ID_NO_FREE_INCOMING_CONNECTIONS);
    };
    const size_t before = outcomes();
    // An ASSERT in a helper ends the helper and not the test: a failed join is recorded and the
    // caller's next checks still run.
    ASSERT_EQ(client.peer.Connect("127.0.0.1", host.port(), password), CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return outcomes() > before; }));
}

// Has to come before a caller's request reaches the host, since that request is judged by the
// password set here.
Station& passwordHost(Station& host) {
    host.peer.SetIncomingPassword(kPassword);
    return host;
}

// Reads back the numbers that sendNumbered wrote, in order of arrival. Comparing the result with
// zeroTo shows a lost, doubled or swapped message in one check. Bytes after the number are not
// looked at, so padded messages work too.
std::vector<uint32_t> sequenceFrom(const Station& station, uint8_t identifier, const SystemAddress& from) {
    std::vector<uint32_t> sequence;
    for (const auto& packet : station.heard) {
        if (packet.identifier() == identifier) {
            EXPECT_EQ(packet.systemAddress, from);
            BitStream stream(packet.data.data(), packet.data.size());
            uint32_t value = 0;
            EXPECT_TRUE(stream.IgnoreBytes(1) && stream.Read(value));
            sequence.push_back(value);
        }
    }
    return sequence;
}

// The expected sequence: zeroTo(3) is 0, 1, 2, and zeroTo(0) is empty.
std::vector<uint32_t> zeroTo(uint32_t count) {
    std::vector<uint32_t> values(count);
    for (uint32_t i = 0; i < count; ++i) {
        values[i] = i;
    }
    return values;
}

// Each message is five bytes, the identifier and the number with its high byte first: number 3
// under 200 is C8 00 00 00 03. Send returns 0 when the message goes to nobody, so a zero stops the
// run.
void sendNumbered(Station& from, const SystemAddress& to, uint8_t identifier, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        BitStream stream;
        stream.Write(identifier);
        stream.Write(i);
        ASSERT_NE(from.peer.Send(stream, to, false), 0u);
    }
}

void hostForSixTakesTwoClients(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    Station one;
    Station two;
    ASSERT_EQ(one.peer.Connect("127.0.0.1", host.port(), kPassword), CONNECTION_ATTEMPT_STARTED);
    // The caller has not been pumped since the first Connect, so that attempt is still open and
    // this one is turned down.
    EXPECT_EQ(one.peer.Connect("127.0.0.1", host.port(), kPassword), CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
    EXPECT_EQ(one.peer.GetConnectionState(host.address()), IS_CONNECTING);
    ASSERT_EQ(two.peer.Connect("127.0.0.1", host.port(), kPassword), CONNECTION_ATTEMPT_STARTED);
    // One thread pumps all three in turn, because the handshake needs both ends to read and
    // answer; leaving one out would stall it.
    ASSERT_TRUE(pumpUntil({&host, &one, &two}, [&] {
        return host.count(ID_NEW_INCOMING_CONNECTION) == 2 && one.count(ID_CONNECTION_REQUEST_ACCEPTED) == 1 &&
               two.count(ID_CONNECTION_REQUEST_ACCEPTED) == 1;
    }));
    EXPECT_EQ(one.heard.at(0).systemAddress, host.address());
    EXPECT_EQ(one.peer.GetConnectionState(host.address()), IS_CONNECTED);
    EXPECT_EQ(one.peer.Connect("127.0.0.1", host.port(), kPassword), ALREADY_CONNECTED_TO_ENDPOINT);
    EXPECT_EQ(host.peer.GetConnectionList().size(), 2u);

    // Both clients send 0 to 99, each under its own identifier. The order within a connection is
    // checked, along with the sender's address; the order between the two connections is left
    // open.
    sendNumbered(one, host.address(), 200, 100);
    sendNumbered(two, host.address(), 201, 100);
    ASSERT_TRUE(pumpUntil({&host, &one, &two}, [&] { return host.count(200) == 100 && host.count(201) == 100; }));
    EXPECT_EQ(sequenceFrom(host, 200, one.address()), zeroTo(100));
    EXPECT_EQ(sequenceFrom(host, 201, two.address()), zeroTo(100));

    // A broadcast reaches everybody but the system it names; the unassigned address names nobody.
    EXPECT_NE(host.peer.Send("\xCA", 1, one.address(), true), 0u);
    EXPECT_NE(host.peer.Send("\xCB", 1, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
    // The host has no connection to port 9, so a send to it alone reaches nobody and returns 0.
    EXPECT_EQ(host.peer.Send("\xCC", 1, SystemAddress("127.0.0.1", 9), false), 0u);
    // Waiting for 0xCB is enough. It was sent after 0xCA on ordered connections, so a 0xCA wrongly
    // sent to the excluded client would already be in its list.
    ASSERT_TRUE(pumpUntil({&host, &one, &two}, [&] { return one.count(0xCB) == 1 && two.count(0xCB) == 1; }));
    EXPECT_EQ(one.identifiers(), (std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED, 0xCB}));
    EXPECT_EQ(two.identifiers(), (std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED, 0xCA, 0xCB}));
}

void wrongPasswordsAreRefused(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    // Near misses of the right password: the same length with other last digits, one character
    // short, one too many, and none at all. A comparison of lengths or of a common prefix alone
    // would let one of them in.
    for (const std::string& password : {std::string("Liar's Dice1.0.0.099"), kPassword.substr(0, kPassword.size() - 1),
                                        kPassword + ".", std::string()}) {
        // A new caller for each password, so its list holds this attempt's outcome and nothing
        // else.
        Station caller;
        join(host, caller, password);
        EXPECT_EQ(caller.identifiers(), std::vector<uint8_t>{ID_INVALID_PASSWORD}) << password;
        EXPECT_EQ(caller.heard.at(0).systemAddress, host.address());
        EXPECT_EQ(caller.peer.GetConnectionState(host.address()), IS_NOT_CONNECTED);
    }
    // A refused caller leaves no trace with the host's user: neither a packet nor an entry in the
    // list.
    host.pump();
    EXPECT_TRUE(host.heard.empty());
    EXPECT_TRUE(host.peer.GetConnectionList().empty());
}

void fullHostTurnsACallerAway(ManualClock&) {
    Station host(1, 1);
    passwordHost(host);
    Station one;
    Station two;
    join(host, one);
    // The second caller has the right password and is turned away for lack of room alone, which it
    // can tell from the identifier.
    join(host, two);
    EXPECT_EQ(one.identifiers(), std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED});
    EXPECT_EQ(two.identifiers(), std::vector<uint8_t>{ID_NO_FREE_INCOMING_CONNECTIONS});
    host.pump();
    EXPECT_EQ(host.identifiers(), std::vector<uint8_t>{ID_NEW_INCOMING_CONNECTION});
}

void connectToASilentPortGivesUpAtSixSeconds(ManualClock& clock) {
    // With a socket bound to the port the system reports no unreachable port to the caller, so
    // only the time limit can end the attempt.
    peertest::RawDatagram silent;  // holds the port and never answers
    Station caller;
    ASSERT_EQ(caller.peer.Connect("127.0.0.1", silent.port(), kPassword), CONNECTION_ATTEMPT_STARTED);
    // The manual clock makes the limit exact: still connecting at 5.9 s, failed at 6.0 s, with no
    // real waiting.
    clock.advance(5.9);
    caller.pump();
    EXPECT_TRUE(caller.heard.empty());
    EXPECT_EQ(caller.peer.GetConnectionState(SystemAddress("127.0.0.1", silent.port())), IS_CONNECTING);
    clock.advance(0.1);
    caller.pump();
    ASSERT_EQ(caller.identifiers(), std::vector<uint8_t>{ID_CONNECTION_ATTEMPT_FAILED});
    EXPECT_EQ(caller.heard[0].systemAddress, SystemAddress("127.0.0.1", silent.port()));
    EXPECT_EQ(caller.peer.GetConnectionState(caller.heard[0].systemAddress), IS_NOT_CONNECTED);
}

void takenPortFailsAndAShutDownPeerStartsAgain(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    const unsigned short port = host.port();
    Peer other;
    EXPECT_EQ(other.Startup(1, port), SOCKET_FAILED_TO_BIND);
    EXPECT_FALSE(other.IsActive());
    // The same taken port gives another result here than for the other peer, because this peer is
    // itself started.
    EXPECT_EQ(host.peer.Startup(6, port), RAKNET_ALREADY_STARTED);

    Station client;
    join(host, client);
    // Nothing pumps the client while this thread is in Shutdown, so the notice waits in the
    // client's socket until the pump below.
    host.peer.Shutdown(800);
    EXPECT_FALSE(host.peer.IsActive());
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    // A peer that is not started does nothing.
    EXPECT_EQ(host.peer.Receive(), nullptr);
    EXPECT_EQ(host.peer.Send("x", 1, client.address(), false), 0u);
    EXPECT_EQ(host.peer.Connect("127.0.0.1", client.port(), ""), INVALID_PARAMETER);
    EXPECT_FALSE(host.peer.Ping("127.0.0.1", client.port(), false));
    EXPECT_EQ(host.peer.GetInternalID(), UNASSIGNED_SYSTEM_ADDRESS);

    // The password and the number of callers are not set again. They stay across a restart, and
    // the join that follows depends on both.
    ASSERT_EQ(host.peer.Startup(6, port), RAKNET_STARTED);
    join(host, client);
    // Two, because the client's list still holds the acceptance from before the restart.
    EXPECT_EQ(client.count(ID_CONNECTION_REQUEST_ACCEPTED), 2u);
    host.pump();
    EXPECT_EQ(host.identifiers(), (std::vector<uint8_t>{ID_NEW_INCOMING_CONNECTION, ID_NEW_INCOMING_CONNECTION}));
}

void closedAndVanishedConnectionsEnd(ManualClock& clock) {
    Station host(6, 6);
    passwordHost(host);
    // Set before the clients join and for no system by name, so that the connections made
    // afterwards get the one-second limit.
    host.peer.SetTimeoutTime(1000, UNASSIGNED_SYSTEM_ADDRESS);
    Station leaving;
    Station vanishing;
    join(host, leaving);
    join(host, vanishing);

    // Closed with a notice: the host hears of it in a packet, while the side that left hears
    // nothing and sees only its state change.
    leaving.peer.CloseConnection(host.address(), true);
    ASSERT_TRUE(pumpUntil({&host, &leaving}, [&] {
        return host.count(ID_DISCONNECTION_NOTIFICATION) == 1 &&
               leaving.peer.GetConnectionState(host.address()) == IS_NOT_CONNECTED;
    }));
    EXPECT_EQ(host.heard.back().systemAddress, leaving.address());
    EXPECT_EQ(leaving.identifiers(), std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED});

    // Closed without a notice: the state is gone at once, and the host can find out only by
    // getting no answers.
    vanishing.peer.CloseConnection(host.address(), false);
    EXPECT_EQ(vanishing.peer.GetConnectionState(host.address()), IS_NOT_CONNECTED);
    const double start = clock.now();
    // Time moves in steps of 0.1 s with a pump after each, so that ENet gets its turns to send a
    // ping, miss the answer and count the time. The vanished peer is pumped too, which shows that
    // it no longer keeps the connection alive. The 3 s limit ends the loop if the loss never
    // comes.
    while (host.count(ID_CONNECTION_LOST) == 0 && clock.now() - start < 3.0) {
        clock.advance(0.1);
        host.pump();
        vanishing.pump();
    }
    ASSERT_EQ(host.count(ID_CONNECTION_LOST), 1u);
    EXPECT_EQ(host.heard.back().systemAddress, vanishing.address());
    EXPECT_GE(clock.now() - start, 1.0);
    EXPECT_LE(clock.now() - start, 2.5);  // ENet's first unanswered ping comes after 0.5 s of quiet
    EXPECT_TRUE(host.peer.GetConnectionList().empty());
    EXPECT_EQ(vanishing.identifiers(), std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED});
}

void pingsAreAnsweredUnlessTheHostIsFull(ManualClock& clock) {
    Station host(1, 1);
    passwordHost(host);
    ASSERT_TRUE(host.peer.SetOfflinePingResponse("LD26Liar's Dice"));
    Station pinger;
    // The stamp is the clock in milliseconds: 1.234 s gives the 1234 expected in the host's copy
    // of the ping and again in the pong that echoes it.
    clock.advance(1.234);
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.port(), false));
    ASSERT_TRUE(pumpUntil({&host, &pinger}, [&] { return pinger.count(ID_UNCONNECTED_PONG) == 1; }));
    host.pump();
    ASSERT_EQ(host.identifiers(), std::vector<uint8_t>{ID_UNCONNECTED_PING});
    EXPECT_EQ(host.heard[0].systemAddress, pinger.address());
    EXPECT_EQ(peertest::stampOf(host.heard[0].data, 1), 1234u);
    const Packet& pong = pinger.heard.at(0);
    EXPECT_EQ(pong.systemAddress, host.address());
    EXPECT_EQ(peertest::stampOf(pong.data, 1), 1234u);
    // Byte 0 is the identifier and bytes 1 to 4 the stamp, so the response starts at byte 5.
    EXPECT_EQ(std::string(pong.data.begin() + 5, pong.data.end()), "LD26Liar's Dice");

    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.port(), true));  // a free slot: answered
    ASSERT_TRUE(pumpUntil({&host, &pinger}, [&] { return pinger.count(ID_UNCONNECTED_PONG) == 2; }));
    Station player;
    join(host, player);
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.port(), true));  // full: ignored
    // Silence cannot be waited for, so a plain ping follows the ignored one. Once its pong is
    // there as the third, the host has dealt with the earlier ping as well.
    ASSERT_TRUE(pinger.peer.Ping("127.0.0.1", host.port(), false));
    ASSERT_TRUE(pumpUntil({&host, &pinger}, [&] { return pinger.count(ID_UNCONNECTED_PONG) == 3; }));
    host.pump();
    // The open-connections ping sent to the full host is not handed out either: of the two sent,
    // only the one that found a free slot counts.
    EXPECT_EQ(host.count(ID_UNCONNECTED_PING_OPEN_CONNECTIONS), 1u);
    EXPECT_EQ(host.count(ID_UNCONNECTED_PING), 2u);
    // Three numbers are not a dotted IPv4 address, so the ping is turned down.
    EXPECT_FALSE(pinger.peer.Ping("255.255.255", host.port(), false));
}

// Echoes 200s from inside OnReceive and swallows 201s.
class EchoPlugin : public PeerPlugin {
public:
    // Holds a reference, so the peer has to outlive the plugin.
    explicit EchoPlugin(Peer& peer) : m_peer(peer) {}
    PluginReceiveResult OnReceive(Packet* packet) override {
        if (packet->identifier() == 200) {
            m_peer.Send(reinterpret_cast<const char*>(packet->data.data()), packet->data.size(), packet->systemAddress,
                        false);
        }
        // An echoed 200 still goes on to the caller of Receive; a 201 ends here.
        return packet->identifier() == 201 ? RR_STOP_PROCESSING_AND_DEALLOCATE : RR_CONTINUE_PROCESSING;
    }

private:
    Peer& m_peer;
};

void aPluginSendsFromOnReceive(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    EchoPlugin echo(host.peer);
    host.peer.AttachPlugin(&echo);
    Station client;
    join(host, client);
    // The x is no hex digit, so the literal is two bytes, 200 and 'x'. The next two messages are
    // 201 and 202.
    ASSERT_NE(client.peer.Send("\xC8x", 2, host.address(), false), 0u);
    ASSERT_NE(client.peer.Send("\xC9", 1, host.address(), false), 0u);
    ASSERT_NE(client.peer.Send("\xCA", 1, host.address(), false), 0u);
    // 0xCA was sent last on an ordered connection, so a 201 that got past the plugin would be in
    // the host's list by now.
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.count(200) == 1 && host.count(0xCA) == 1; }));
    EXPECT_EQ(client.heard.back().data, (std::vector<uint8_t>{200, 'x'}));
    EXPECT_EQ(host.identifiers(), (std::vector<uint8_t>{ID_NEW_INCOMING_CONNECTION, 200, 0xCA}));
    // The plugin is declared after the host and destroyed before it; detaching keeps the peer from
    // holding a pointer to a dead plugin.
    host.peer.DetachPlugin(&echo);
}

void sendsFromAnotherThreadKeepTheirOrder(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    Station client;
    join(host, client);
    // The sender calls Send while this thread pumps the same client, so two threads use one peer
    // at once.
    std::thread sender([&] { sendNumbered(client, host.address(), 200, 200); });
    // The result is kept and asserted after the join. An ASSERT that returned here would destroy a
    // thread still joinable, which ends the whole program.
    const bool arrived = pumpUntil({&host, &client}, [&] { return host.count(200) == 200; });
    sender.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(sequenceFrom(host, 200, client.address()), zeroTo(200));
}

// A caller refused, trying again at once from the same port, takes the same ENet slot; late copies
// of the host's datagrams of the refused attempt (replayed here through a relay) must not end the
// new attempt.
void lateCopiesOfARefusalLeaveTheNextAttemptAlone(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    Station caller;
    peertest::RawDatagram front;  // the caller's side of the relay
    peertest::RawDatagram back;   // the host's side
    std::vector<std::vector<uint8_t>> fromHost;
    bool recording = true;
    // Pumps both peers, then carries datagrams across. What arrives at front came from the caller
    // and leaves through back to the host; what arrives at back came from the host and leaves
    // through front. The caller thus takes front for the host, and the host takes back for the
    // caller.
    auto relayUntil = [&](auto done) {
        return pumpUntil({&host, &caller}, [&] {
            while (auto datagram = front.take()) {
                back.send(*datagram, host.port());
            }
            while (auto datagram = back.take()) {
                if (recording) {
                    fromHost.push_back(*datagram);
                }
                front.send(*datagram, caller.port());
            }
            return done();
        });
    };
    ASSERT_EQ(caller.peer.Connect("127.0.0.1", front.port(), "wrong"), CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(relayUntil([&] { return caller.count(ID_INVALID_PASSWORD) == 1; }));
    // Recording stops before the second attempt, so that only datagrams of the refused one are
    // replayed.
    recording = false;

    ASSERT_EQ(caller.peer.Connect("127.0.0.1", front.port(), kPassword), CONNECTION_ATTEMPT_STARTED);
    // The copies go out before the relay runs again, so they reach the caller ahead of every
    // answer to the new attempt, and from the same address as the real ones.
    for (const auto& datagram : fromHost) {
        front.send(datagram, caller.port());
    }
    // Stops at whatever comes second, good or bad; the exact list then shows that it was the
    // acceptance and not another refusal.
    ASSERT_TRUE(relayUntil([&] { return caller.heard.size() > 1; }));
    EXPECT_EQ(caller.identifiers(), (std::vector<uint8_t>{ID_INVALID_PASSWORD, ID_CONNECTION_REQUEST_ACCEPTED}));
}

// A host that leaves right after sending: what it sent reaches the client before the notice, also
// when the client reads both in one go.
void messagesSentBeforeLeavingArriveBeforeTheNotice(ManualClock&) {
    Station host(6, 6);
    passwordHost(host);
    Station client;
    join(host, client);
    sendNumbered(host, client.address(), 200, 3);
    // The client is not pumped between the sends and the end of Shutdown, so the messages and the
    // notice lie waiting together. Their order then has to come from how the peer reads them, not
    // from timing.
    host.peer.Shutdown(600);
    ASSERT_TRUE(pumpUntil({&client}, [&] { return client.count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(client.identifiers(),
              (std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED, 200, 200, 200, ID_DISCONNECTION_NOTIFICATION}));
}

// One test parameter: the name the test is listed under and the function that plays it.
struct Scenario {
    const char* name;
    void (*run)(ManualClock&);
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it the
// struct would show as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

class Peers : public testing::TestWithParam<Scenario> {};

TEST_P(Peers, OnLoopback) {
    // Made before the scenario builds its peers and destroyed after they are gone, so each of them
    // lives wholly on manual time.
    ManualClock clock;
    GetParam().run(clock);
}

// The last argument names each test after its scenario, as in
// Scenarios/Peers.OnLoopback/FullHostTurnsACallerAway. Such names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Peers,
    testing::Values(
        Scenario{"HostForSixTakesTwoClients", hostForSixTakesTwoClients},
        Scenario{"WrongPasswordsAreRefused", wrongPasswordsAreRefused},
        Scenario{"FullHostTurnsACallerAway", fullHostTurnsACallerAway},
        Scenario{"ConnectToASilentPortGivesUpAtSixSeconds", connectToASilentPortGivesUpAtSixSeconds},
        Scenario{"TakenPortFailsAndAShutDownPeerStartsAgain", takenPortFailsAndAShutDownPeerStartsAgain},
        Scenario{"ClosedAndVanishedConnectionsEnd", closedAndVanishedConnectionsEnd},
        Scenario{"PingsAreAnsweredUnlessTheHostIsFull", pingsAreAnsweredUnlessTheHostIsFull},
        Scenario{"APluginSendsFromOnReceive", aPluginSendsFromOnReceive},
        Scenario{"SendsFromAnotherThreadKeepTheirOrder", sendsFromAnotherThreadKeepTheirOrder},
        Scenario{"MessagesSentBeforeLeavingArriveBeforeTheNotice", messagesSentBeforeLeavingArriveBeforeTheNotice},
        Scenario{"LateCopiesOfARefusalLeaveTheNextAttemptAlone", lateCopiesOfARefusalLeaveTheNextAttemptAlone}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// A peer closed right after sending more than ENet lets fly unacknowledged (a hundred messages
// of 1000 bytes): all of them reach the other side, in order, before the notice, for a peer shut
// down and for one connection closed. Real time: the other side answers from a thread of its own.
TEST(PeerClose, WhatWasQueuedGoesOutBeforeTheNotice) {
    for (const bool shutdown : {true, false}) {
        SCOPED_TRACE(shutdown ? "Shutdown" : "CloseConnection");
        Station host(6, 6);
        passwordHost(host);
        Station client;
        join(host, client);
        // Taken while the host runs: after Shutdown it has no address of its own to give, and the
        // check at the end needs the one it sent from.
        const SystemAddress sender = host.address();
        for (uint32_t i = 0; i < 100; ++i) {
            BitStream stream;
            stream.Write(uint8_t{200});
            stream.Write(i);
            // One identifier byte, four bytes of number and 995 of padding make the 1000.
            const std::string padding(995, 'p');
            stream.Write(padding.data(), padding.size());
            ASSERT_NE(host.peer.Send(stream, client.address(), false), 0u);
        }
        std::atomic<bool> noticed{false};
        // Until the join only this thread touches the client, whose list of packets has no lock.
        // The flag is set when the 20 s run out as well, so the closing loop below ends even if
        // the notice never comes.
        plat::Thread listener("peer-listener", [&] {
            const double end = plat::Clock::now() + 20.0;
            while (client.count(ID_DISCONNECTION_NOTIFICATION) == 0 && plat::Clock::now() < end) {
                client.peer.WaitForTraffic(100);
                client.pump();
            }
            noticed = true;
        });
        if (shutdown) {
            host.peer.Shutdown(20000);
        } else {
            host.peer.CloseConnection(client.address(), true);
            EXPECT_EQ(host.peer.GetConnectionState(client.address()), IS_DISCONNECTING);
            // CloseConnection returns with the messages still queued, and they move on only while
            // the host is served. This thread therefore keeps waiting and receiving; Shutdown
            // needs no such loop.
            while (!noticed) {
                host.peer.WaitForTraffic(100);
                host.pump();
            }
        }
        listener.join();
        // The listener has been joined, so the client's list can be read from here on.
        ASSERT_EQ(client.count(ID_DISCONNECTION_NOTIFICATION), 1u);
        EXPECT_EQ(client.identifiers().back(), ID_DISCONNECTION_NOTIFICATION);
        EXPECT_EQ(sequenceFrom(client, 200, sender), zeroTo(100));
    }
}

// On the manual clock the close waits for real answers, as other waits for traffic do: an ENet
// peer that is not ours, a handset answering once a frame (16 ms of real time) from a thread of
// its own and dropping what it has not handed out once the notice comes, gets every message
// queued before Shutdown, then the notice.
TEST(PeerClose, OnTheManualClockWhatWasQueuedReachesAPlainPeerBeforeTheNotice) {
    ManualClock clock;
    Station host(6, 6);
    passwordHost(host);
    peertest::PlainEnetClient plain;
    ASSERT_TRUE(peertest::connectPlain(host, plain));
    // The handshake done by hand: the request byte and then the password's characters with no
    // terminator, sent on channel 1. The numbered messages come back on channel 0.
    std::vector<uint8_t> request{Peer::kHandshakeRequest};
    request.insert(request.end(), kPassword.begin(), kPassword.end());
    plain.send(1, request);
    // The plain client is no Station, so it is pumped inside the condition.
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        plain.pump();
        return !plain.received.empty() && host.count(ID_NEW_INCOMING_CONNECTION) == 1;
    }));
    constexpr uint32_t kMessages = 19;
    // The wait above ended with the new connection's packet, which carries the plain client's
    // address.
    sendNumbered(host, host.heard.back().systemAddress, 200, kMessages);

    std::thread answering([&] {
        // Measured in real time, because nothing here moves the manual clock and a limit on it
        // would never come.
        const double end = plat::Clock::realNow() + 10.0;
        while (!plain.disconnected && plat::Clock::realNow() < end) {
            plain.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // the handset's frame
        }
    });
    host.peer.Shutdown(800);
    answering.join();
    // An empty optional equals no value, so this also fails when the loop ran out without a
    // disconnect.
    ASSERT_EQ(plain.disconnected, std::optional<uint32_t>(ID_DISCONNECTION_NOTIFICATION));
    std::vector<uint32_t> numbers;
    for (const auto& [channel, bytes] : plain.received) {
        BitStream stream(bytes.data(), bytes.size());
        uint32_t number = 0;
        // Only numbered messages on channel 0 count; what else came, such as the answer to the
        // handshake, is passed over.
        if (channel == 0 && bytes[0] == 200 && stream.IgnoreBytes(1) && stream.Read(number)) {
            numbers.push_back(number);
        }
    }
    EXPECT_EQ(numbers, zeroTo(kMessages));
}

// Waiting on a peer ends as soon as a datagram arrives, and at the time-out when none does.
TEST(PeerWait, EndsOnTrafficOrAtTheTimeOut) {
    Station host(6, 6);
    passwordHost(host);
    Station client;
    join(host, client);
    double start = plat::Clock::now();
    host.peer.WaitForTraffic(300);
    const double quiet = plat::Clock::now() - start;
    // The lower bound leaves 10 ms for rounding; the upper one is wide, so that a slow machine
    // still passes.
    EXPECT_GE(quiet, 0.29);
    EXPECT_LT(quiet, 5.0);

    std::atomic<bool> sent{false};
    plat::Thread sender("peer-sender", [&] {
        sendNumbered(client, host.address(), 200, 1);
        sent = true;
    });
    start = plat::Clock::now();
    // A wait can also end on traffic that holds no message, such as an acknowledgement, so it is
    // repeated until the 200 has been received.
    while (host.count(200) == 0 && plat::Clock::now() - start < 10.0) {
        host.peer.WaitForTraffic(10000);
        host.pump();
    }
    sender.join();
    EXPECT_EQ(host.count(200), 1u);
    EXPECT_LT(plat::Clock::now() - start, 5.0) << "not the whole time-out";
}

}  // namespace
