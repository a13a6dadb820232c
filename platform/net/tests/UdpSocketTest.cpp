/*
 * Exercises UDP sockets end to end over loopback and between two network namespaces. Setup calls
 * return an optional error at once, so the tests check them inline. Results of sends, incoming
 * datagrams and closes arrive through the recorder handed to the socket, so the tests wait on it
 * before reading what it holds. A receiving socket has to be bound before it starts receiving, and
 * both come before the peer sends.
 */
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/net/SocketError.h"
#include "platform/net/UdpSocket.h"
#include "platform/net/tests/Recorders.h"
#include "tests/support/BridgedHosts.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using nettest::UdpRecorder;
using plat::DispatchQueue;
using plat::net::SocketErrorCode;
using plat::net::UdpSocket;
using support::bytesOf;

// The recorder is declared first because members initialise in declaration order and the socket's
// initialiser uses it.
struct Endpoint {
    std::shared_ptr<UdpRecorder> recorder = std::make_shared<UdpRecorder>();
    std::shared_ptr<UdpSocket> socket = UdpSocket::create(recorder, DispatchQueue::serial("test.udp"));
};

TEST(UdpSocket, BroadcastOnLoopbackReachesAReceiver) {
    Endpoint receiver;
    ASSERT_EQ(receiver.socket->bind(0), std::nullopt);
    ASSERT_EQ(receiver.socket->beginReceiving(), std::nullopt);
    Endpoint sender;
    ASSERT_EQ(sender.socket->enableBroadcast(true), std::nullopt);
    sender.socket->send(bytesOf("2:1:Vrel:Vrel:1:hello"), "127.255.255.255", receiver.socket->localPort(), 10.0, 106);

    auto probe = receiver.recorder->waitForDatagram();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->data, bytesOf("2:1:Vrel:Vrel:1:hello"));
    EXPECT_EQ(probe->host, "127.0.0.1");
    // The sender never calls bind, so its port is read only now, after its datagram has arrived.
    EXPECT_EQ(probe->port, sender.socket->localPort());
    // The last argument of send is a tag that comes back in the report: 106 in, exactly {106} out.
    EXPECT_TRUE(sender.recorder->waitFor([&] { return sender.recorder->sent == std::vector<long>{106}; }));
}

TEST(UdpSocket, SetupAndSendErrorsAreReported) {
    Endpoint first;
    ASSERT_EQ(first.socket->bind(0), std::nullopt);
    Endpoint second;
    // Binding to 0 let the system pick a free port, so this request is sure to collide without
    // hard-coding a number.
    auto taken = second.socket->bind(first.socket->localPort());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, EADDRINUSE);
    auto twice = first.socket->bind(0);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->code, static_cast<long>(SocketErrorCode::BadConfig));
    EXPECT_TRUE(Endpoint().socket->beginReceiving());

    // The host is a name, not a numeric address; send returns nothing here, and the failure
    // arrives in notSent paired with tag 7.
    first.socket->send(bytesOf("x"), "receiver.local", 2425, 10.0, 7);
    ASSERT_TRUE(first.recorder->waitFor([&] { return !first.recorder->notSent.empty(); }));
    EXPECT_EQ(first.recorder->notSent[0].first, 7);
    EXPECT_EQ(first.recorder->notSent[0].second.code, static_cast<long>(SocketErrorCode::BadParam));
}

TEST(UdpSocket, CloseIsReportedOnceAndTheSocketCanBeBoundAgain) {
    Endpoint endpoint;
    ASSERT_EQ(endpoint.socket->bind(0), std::nullopt);
    ASSERT_EQ(endpoint.socket->beginReceiving(), std::nullopt);
    endpoint.socket->close();
    endpoint.socket->close();
    EXPECT_TRUE(endpoint.socket->isClosed());
    ASSERT_TRUE(endpoint.recorder->waitFor([&] { return !endpoint.recorder->closes.empty(); }));

    // The same socket and recorder are reused, and receiving must be started again after the new
    // bind.
    ASSERT_EQ(endpoint.socket->bind(0), std::nullopt);
    ASSERT_EQ(endpoint.socket->beginReceiving(), std::nullopt);
    Endpoint sender;
    sender.socket->send(bytesOf("again"), "127.0.0.1", endpoint.socket->localPort(), UdpSocket::kNoTimeout, 1);
    auto datagram = endpoint.recorder->waitForDatagram();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->data, bytesOf("again"));
}

// Two hosts on one subnet: a probe broadcast by one reaches the other, whose answer comes back
// to the probe's ephemeral source port.
TEST(UdpSocketNetns, SubnetBroadcastReachesTheOtherHostAndTheAnswerReturns) {
    support::BridgedHosts hosts(2);
    Endpoint seeker;
    Endpoint receiver;
    {
        // A Linux socket stays in the namespace where it was opened, so setup runs inside this
        // scope while the later sends can run outside it.
        support::NetNamespace::Enter inside(hosts.host(0));
        ASSERT_EQ(seeker.socket->enableBroadcast(true), std::nullopt);
        ASSERT_EQ(seeker.socket->bind(0), std::nullopt);
        ASSERT_EQ(seeker.socket->beginReceiving(), std::nullopt);
    }
    {
        support::NetNamespace::Enter inside(hosts.host(1));
        ASSERT_EQ(receiver.socket->bind(2425), std::nullopt);
        ASSERT_EQ(receiver.socket->beginReceiving(), std::nullopt);
    }
    seeker.socket->send(bytesOf("hello"), hosts.broadcastAddress(), 2425, 10.0, 106);
    auto probe = receiver.recorder->waitForDatagram();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->host, hosts.address(0));
    EXPECT_EQ(probe->port, seeker.socket->localPort());

    // This reply is unicast, so the receiver never needs enableBroadcast.
    receiver.socket->send(bytesOf("answer"), probe->host, probe->port, 10.0, 1);
    // The seeker hears its own broadcast too; look for the answer.
    ASSERT_TRUE(seeker.recorder->waitFor([&] {
        // With {"hello", "answer"} received, the first is skipped and the second must come from
        // host 1, port 2425.
        for (const auto& datagram : seeker.recorder->received) {
            if (datagram.data == bytesOf("answer")) {
                return datagram.host == hosts.address(1) && datagram.port == 2425;
            }
        }
        return false;
    }));
}

}  // namespace
