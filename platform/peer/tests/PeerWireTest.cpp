// What peers make of datagrams from outside: a ping written by socat from the documented
// layout, and crafted pings, pongs, handshakes and messages that must change nothing.
#include "platform/core/ManualClock.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"
#include "platform/peer/tests/OfflineBytes.h"
#include "platform/peer/tests/PeerStation.h"
#include "platform/peer/tests/PlainEnetClient.h"
#include "platform/peer/tests/RawDatagram.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat::peer;
using peertest::offlineDatagram;
using peertest::pumpUntil;
using peertest::RawDatagram;
using peertest::Station;
using plat::testing::ManualClock;

const std::string kPassword = "Black Jack1.0.0.100";
const std::string kResponse = "BJ16Black Jack";

// runProcess blocks until socat ends, so it gets its own thread while this one keeps serving the
// host that has to answer it.
TEST(PeerOfflinePing, SocatPingFromTheDocumentedLayoutIsAnswered) {
    ManualClock clock;
    Station host(6, 6);
    ASSERT_TRUE(host.peer.SetOfflinePingResponse(kResponse));
    const auto ping = offlineDatagram(ID_UNCONNECTED_PING, 0xA1B2C3D4);
    const std::string input(ping.begin(), ping.end());
    // The reply checked below is 8 bytes of magic, 1 of kind, 4 of stamp and the 14 of kResponse,
    // 27 in all. UDP has no end of stream, so socat needs this count to know when to stop.
    const size_t pongLength = Peer::kPongHeaderLength + kResponse.size();

    support::ProcessResult socat;
    std::atomic<bool> done = false;
    std::thread client([&] {
        // socat ends once the whole pong is read.
        socat = support::runProcess(
            {"socat", "-t", "30", "-",
             "UDP4:127.0.0.1:" + std::to_string(host.port()) + ",readbytes=" + std::to_string(pongLength)},
            input);
        done = true;
    });
    const bool answered = pumpUntil({&host}, [&] { return done.load(); });
    // Joined before any ASSERT can leave the test: destroying a thread that is still joinable
    // would terminate the whole program.
    client.join();
    ASSERT_TRUE(answered);
    ASSERT_EQ(socat.exitCode, 0) << socat.err;
    // The stamp 0xA1B2C3D4 travels high byte first, so it reads A1 B2 C3 D4 right after the kind
    // byte 1C.
    EXPECT_EQ(socat.out, std::string(reinterpret_cast<const char*>(Peer::kOfflineMagic.data()), 8) + "\x1C" +
                             "\xA1\xB2\xC3\xD4" + kResponse);
    ASSERT_EQ(host.identifiers(), std::vector<uint8_t>{ID_UNCONNECTED_PING});
    // A packet handed to the caller begins with its identifier instead of the magic, which puts
    // the stamp at offset 1.
    EXPECT_EQ(peertest::stampOf(host.heard[0].data, 1), 0xA1B2C3D4u);
}

TEST(PeerCraftedInput, MalformedPingsAndPongsAreDropped) {
    ManualClock clock;
    Station host(6, 6);
    ASSERT_TRUE(host.peer.SetOfflinePingResponse(kResponse));
    Station pinger;
    RawDatagram raw;
    auto ping = offlineDatagram(ID_UNCONNECTED_PING, 7);
    std::vector<uint8_t> shortPong = offlineDatagram(ID_UNCONNECTED_PONG, 7);
    shortPong.pop_back();
    const std::vector<std::vector<uint8_t>> crafted = {
        std::vector<uint8_t>(ping.begin(), ping.begin() + 7),            // short magic
        std::vector<uint8_t>(ping.begin(), ping.begin() + 8),            // magic alone
        std::vector<uint8_t>(ping.begin(), ping.end() - 1),              // ping one byte short
        offlineDatagram(ID_UNCONNECTED_PING, 7, "x"),                    // ping one byte long
        offlineDatagram(ID_CONNECTION_REQUEST_ACCEPTED, 7),              // unknown kind
        shortPong,                                                       // pong without a whole stamp
        offlineDatagram(ID_UNCONNECTED_PONG, 7, std::string(401, 'x')),  // response over the bound
    };
    for (const auto& datagram : crafted) {
        raw.send(datagram, host.port());
        raw.send(datagram, pinger.port());
    }
    // Datagrams on one socket are read in order: once these are answered, the crafted ones were read.
    raw.send(ping, host.port());
    // 400 bytes is the longest response taken, one less than the crafted pong above. The pinger
    // has sent no ping, yet a well-formed pong is still passed up.
    raw.send(offlineDatagram(ID_UNCONNECTED_PONG, 9, std::string(400, 'y')), pinger.port());
    std::optional<std::vector<uint8_t>> pong;
    ASSERT_TRUE(pumpUntil({&host, &pinger}, [&] {
        // take() removes what it returns, so the first pong is kept. Calling it again while the
        // pinger is still waiting would replace the pong with nullopt.
        if (!pong) {
            pong = raw.take();
        }
        return pong && pinger.count(ID_UNCONNECTED_PONG) == 1;
    }));
    EXPECT_EQ(*pong, offlineDatagram(ID_UNCONNECTED_PONG, 7, kResponse));
    // Had the host answered a crafted ping as well, a second pong would be waiting here.
    EXPECT_EQ(raw.take(), std::nullopt);
    host.pump();
    EXPECT_EQ(host.identifiers(), std::vector<uint8_t>{ID_UNCONNECTED_PING});
    EXPECT_EQ(pinger.identifiers(), std::vector<uint8_t>{ID_UNCONNECTED_PONG});
    // One byte of identifier and four of stamp come before the 400 of the response.
    EXPECT_EQ(pinger.heard[0].data.size(), 5u + 400u);
    EXPECT_EQ(pinger.heard[0].systemAddress, SystemAddress("127.0.0.1", raw.port()));
    EXPECT_FALSE(host.peer.SetOfflinePingResponse(std::string(401, 'z')));
    EXPECT_FALSE(host.peer.SetIncomingPassword(std::string(401, 'z')));
}

TEST(PeerCraftedInput, BadHandshakesAndOversizedMessagesChangeNothing) {
    ManualClock clock;
    Station host(6, 6);
    host.peer.SetIncomingPassword(kPassword);
    RawDatagram sync;
    // Pings from `sync` go behind everything sent before: once answered, the host has read it all.
    auto settle = [&](peertest::PlainEnetClient& plain) {
        sync.send(offlineDatagram(ID_UNCONNECTED_PING, 1), host.port());
        ASSERT_TRUE(pumpUntil({&host}, [&] {
            plain.pump();
            return sync.take().has_value();
        }));
        // The sync pings are heard like other pings, so they are taken out again to let the checks
        // compare only what plain caused.
        host.heard.erase(std::remove_if(host.heard.begin(), host.heard.end(),
                                        [](const Packet& p) { return p.identifier() == ID_UNCONNECTED_PING; }),
                         host.heard.end());
    };

    peertest::PlainEnetClient plain;
    ASSERT_TRUE(peertest::connectPlain(host, plain));
    std::vector<uint8_t> request{Peer::kHandshakeRequest};
    request.insert(request.end(), kPassword.begin(), kPassword.end());
    std::vector<uint8_t> wrongCode = request;
    wrongCode[0] = 'Q';
    std::vector<uint8_t> overBound{Peer::kHandshakeRequest};
    // One code byte plus kMaximumPasswordLength + 1 filler bytes, so the password part is a single
    // byte over the bound.
    overBound.resize(2 + Peer::kMaximumPasswordLength, 'x');
    plain.send(0, {200, 1});  // before acceptance
    plain.send(1, wrongCode);
    plain.send(1, overBound);
    // An empty message has not even a code byte, so the host must check the length before reading
    // one.
    plain.send(1, {});
    settle(plain);
    EXPECT_TRUE(host.heard.empty());
    EXPECT_TRUE(host.peer.GetConnectionList().empty());
    EXPECT_TRUE(plain.received.empty());

    // Sent on the same connection as the bad handshakes, which shows that they did not cost the
    // caller its chance to be accepted.
    plain.send(1, request);
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        plain.pump();
        return !plain.received.empty();
    }));
    // Handshakes go out on channel 1, but the acceptance arrives on channel 0 as a lone identifier
    // byte.
    EXPECT_EQ(plain.received[0], (std::pair<uint8_t, std::vector<uint8_t>>{0, {ID_CONNECTION_REQUEST_ACCEPTED}}));
    plain.send(1, request);  // once accepted, never again
    // Each byte is 201, so if this message got through, it would be counted under that identifier
    // at the end of the test.
    plain.send(0, std::vector<uint8_t>(Peer::kMaximumMessageLength + 1, 201));
    settle(plain);
    // One notice and one connection: the repeated request added neither, and the oversized message
    // did not drop the caller.
    EXPECT_EQ(host.identifiers(), std::vector<uint8_t>{ID_NEW_INCOMING_CONNECTION});
    EXPECT_EQ(host.peer.GetConnectionList().size(), 1u);

    // A peer of ours neither sends nor takes more; exactly the bound still goes through.
    Station client;
    ASSERT_EQ(client.peer.Connect("127.0.0.1", host.port(), kPassword), CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return client.count(ID_CONNECTION_REQUEST_ACCEPTED) == 1; }));
    // 0xCA is 202, which keeps the client's messages apart from the 201 that plain sent.
    const std::string oversized(Peer::kMaximumMessageLength + 1, '\xCA');
    EXPECT_EQ(client.peer.Send(oversized.data(), oversized.size(), host.address(), false), 0u);
    // Send reports refusal by returning 0, for an empty message just as for one that is too long.
    EXPECT_EQ(client.peer.Send(oversized.data(), 0, host.address(), false), 0u);
    EXPECT_NE(client.peer.Send(oversized.data(), Peer::kMaximumMessageLength, host.address(), false), 0u);
    ASSERT_TRUE(pumpUntil({&host, &client}, [&] { return host.count(0xCA) == 1; }));
    EXPECT_EQ(host.heard.back().data.size(), Peer::kMaximumMessageLength);
    EXPECT_EQ(host.count(201), 0u);
}

// ENet's connection alone leaves a caller in IS_CONNECTING. Time is moved by hand here, so the
// window runs out exactly when the test says.
TEST(PeerCraftedInput, ACallerThatNeverTellsItsPasswordIsLetGo) {
    ManualClock clock;
    Station host(1, 1);
    peertest::PlainEnetClient silent;
    silent.connect(host.port());
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        silent.pump();
        return host.peer.GetConnectionState(SystemAddress("127.0.0.1", silent.port())) == IS_CONNECTING;
    }));
    // Stops 0.1 s short of the window, where the caller must still be connected; the next 0.1 s
    // reaches the limit.
    clock.advance(Peer::kCallerWindowMs / 1000.0 - 0.1);
    host.pump();
    silent.pump();
    EXPECT_FALSE(silent.disconnected);
    clock.advance(0.1);
    host.pump();
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        silent.pump();
        return silent.disconnected.has_value();
    }));
    EXPECT_EQ(host.peer.GetConnectionState(SystemAddress("127.0.0.1", silent.port())), IS_NOT_CONNECTED);
    // The caller was never accepted, so neither its arrival nor its removal is reported to the
    // host's user.
    EXPECT_TRUE(host.heard.empty());
}

}  // namespace
