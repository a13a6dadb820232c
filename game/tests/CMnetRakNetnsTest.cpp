// The network layer on real peers, on the loopback of a network namespace of the test's own, so
// that the game's fixed ports are free and the LAN ping stays inside.
#include "game/CMnetRak.h"
#include "game/GameMessages.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Log.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Packet.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TestHome.h"
#include "tests/support/ThreadSwitches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace plat::peer;
using ::testing::HasSubstr;

constexpr unsigned short kHostPort = 55015;
constexpr unsigned short kCallerPort = 55001;
// The tests expect StartServer to use this text both as the password and as the first ping answer.
const std::string kGamePassword = "Liar's Dice1.0.0.100";

// A namespace entered by the test's thread, the manual clock, and a home whose settings hold the
// game's texts and send LAN pings to loopback's broadcast address.
struct GameLoopback {
    // Member order matters: `inside` is built from `space` and destroyed before it, so the thread
    // leaves the namespace while it still exists.
    support::NetNamespace space;
    support::NetNamespace::Enter inside{space};
    plat::testing::ManualClock clock;
    TestHome home;

    GameLoopback() {
        plat::Value settings;
        // The text a host started with a null password is expected to take.
        settings["gamePassword"] = "Harbor Lid Quietude";
        settings["gameBroadcastAddress"] = "127.255.255.255";
        home.writeConfig(settings);
    }
};

struct GameNet : CMnetRak {
    std::vector<Packet> heard;
    int closed = 0;

    GameNet() { Startup(); }

    PluginReceiveResult OnReceive(Packet* packet) override {
        CMnetRak::OnReceive(packet);
        // A copy, so that a test can read the packet after this call has returned. Packets are
        // kept in the order they were heard, whatever the base class answered.
        heard.push_back(*packet);
        return RR_CONTINUE_PROCESSING;
    }
    void OnClose() override { ++closed; }

    size_t count(uint8_t identifier) const {
        return std::count_if(heard.begin(), heard.end(),
                             [&](const Packet& packet) { return packet.identifier() == identifier; });
    }
    // The newest packet of that kind, or null. The pointer leads into `heard` and holds only until
    // the next packet is added or the list is cleared.
    const Packet* last(uint8_t identifier) const {
        auto found = std::find_if(heard.rbegin(), heard.rend(),
                                  [&](const Packet& packet) { return packet.identifier() == identifier; });
        return found == heard.rend() ? nullptr : &*found;
    }
};

// Pumps the nets on real time until `done` holds (at most 10 s).
template <typename Done>
bool pumpNets(std::initializer_list<GameNet*> nets, Done done) {
    return plat::testing::waitUntil([&] {
        for (GameNet* net : nets) {
            net->Update();
        }
        return done();
    });
}

// The same while the manual clock moves on, a hundredth of a second a round, as the frames move
// it: the background close of a stopped peer runs on the clock.
template <typename Done>
bool pumpNetsWhileTicking(plat::testing::ManualClock& clock, std::initializer_list<GameNet*> nets, Done done) {
    return plat::testing::waitUntil([&] {
        clock.advance(0.01);
        for (GameNet* net : nets) {
            net->Update();
        }
        return done();
    });
}

// Connects `caller` to the host on `port` and returns the first outcome it hears.
uint8_t connect(GameNet& host, GameNet& caller, unsigned short port, const std::string& password) {
    // Earlier outcomes are skipped. A caller refused once and then accepted would otherwise get
    // its old ID_INVALID_PASSWORD again.
    const size_t before = caller.heard.size();
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(caller.GetPeer()->Connect("127.0.0.1", port, password), CONNECTION_ATTEMPT_STARTED);
    uint8_t outcome = 0;
    pumpNets({&host, &caller}, [&] {
        // Indexes are used because `heard` grows between rounds. The loop stops at the first
        // outcome; if none comes in time, the function returns 0.
        for (size_t i = before; i < caller.heard.size() && !outcome; ++i) {
            const uint8_t id = caller.heard[i].identifier();
            if (id == ID_CONNECTION_REQUEST_ACCEPTED || id == ID_INVALID_PASSWORD ||
                id == ID_CONNECTION_ATTEMPT_FAILED) {
                outcome = id;
            }
        }
        return outcome != 0;
    });
    return outcome;
}

// Pings the LAN from `caller` and returns the answer from `port`'s host (none: "-").
std::string pingAnswer(GameNet& host, GameNet& caller, unsigned short port) {
    // Old packets go first, or an answer to an earlier ping would be taken for this one.
    caller.heard.clear();
    caller.PingLan(port);
    // A host may answer with an empty text, so "-" and not "" stands for no answer.
    std::string answer = "-";
    pumpNets({&host, &caller}, [&] {
        const Packet* pong = caller.last(ID_UNCONNECTED_PONG);
        if (pong && pong->systemAddress.GetPort() == port) {
            // Skips the identifier and the four bytes of the time stamp. ReadPong would not do
            // here: it refuses texts under kAdvertisementMinimum bytes, and one test expects an
            // empty one.
            answer.assign(pong->data.begin() + 5, pong->data.end());
        }
        return answer != "-";
    });
    return answer;
}

TEST(CMnetRakNetns, StartServerOnATakenPortFailsAndSetsNothing) {
    GameLoopback loopback;
    GameNet holder;
    GameNet late;
    GameNet caller;
    ASSERT_TRUE(holder.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    // The port is held already. The other password tells the two apart: below, the caller must
    // still get the holder's text and be refused with this one.
    EXPECT_FALSE(late.StartServer(6, kHostPort, "Black Jack9.9.9.999", true));
    EXPECT_FALSE(late.GetPeer()->IsActive());
    // This caller ends up connected to both the holder and the late host, hence 2 where other
    // tests pass 1.
    ASSERT_TRUE(caller.StartPeer(2, kCallerPort, true));

    EXPECT_EQ(pingAnswer(holder, caller, kHostPort), kGamePassword);
    EXPECT_EQ(connect(holder, caller, kHostPort, "Black Jack9.9.9.999"), ID_INVALID_PASSWORD);
    EXPECT_EQ(connect(holder, caller, kHostPort, kGamePassword), ID_CONNECTION_REQUEST_ACCEPTED);

    // The late one, started elsewhere, kept an empty password and an empty ping answer.
    ASSERT_TRUE(late.StartPeer(6, kHostPort + 1, true));
    // Needed by hand, because the late one runs as a plain peer here and not through StartServer.
    late.GetPeer()->SetMaximumIncomingConnections(6);
    EXPECT_EQ(pingAnswer(late, caller, kHostPort + 1), "");
    EXPECT_EQ(connect(late, caller, kHostPort + 1, ""), ID_CONNECTION_REQUEST_ACCEPTED);
}

TEST(CMnetRakNetns, ServerWithoutPasswordTakesTheDefaultOne) {
    GameLoopback loopback;
    GameNet host;
    GameNet caller;
    // With null, both the ping answer and the password must come from the "gamePassword" setting.
    ASSERT_TRUE(host.StartServer(6, kHostPort, nullptr, true));
    ASSERT_TRUE(caller.StartPeer(1, kCallerPort, true));
    EXPECT_EQ(pingAnswer(host, caller, kHostPort), "Harbor Lid Quietude");
    EXPECT_EQ(connect(host, caller, kHostPort, "Harbor Lid Quietude"), ID_CONNECTION_REQUEST_ACCEPTED);
}

TEST(CMnetRakNetns, DisconnectKeepsThePeerForAnotherStartAndShutdownEndsThePump) {
    GameLoopback loopback;
    GameNet host;
    GameNet caller;
    ASSERT_TRUE(host.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    ASSERT_TRUE(caller.StartPeer(1, kCallerPort, true));
    ASSERT_EQ(connect(host, caller, kHostPort, kGamePassword), ID_CONNECTION_REQUEST_ACCEPTED);

    // What the host sends just before leaving reaches the caller, before the notice.
    for (uint32_t uid = 1; uid <= 19; ++uid) {
        // Nothing is pumped between these sends and the Disconnect, so the stop itself must see to
        // it that all 19 go out.
        ASSERT_TRUE(host.SendBitStream(GameMessages::PlayerLeave(uid), UNASSIGNED_SYSTEM_ADDRESS, true));
    }
    // Real time less the time a busy machine kept this thread from a processor: a stop that waits
    // sleeps, and that counts.
    const double stop = support::runningSecondsOfThisThread();
    host.Disconnect(0.6);
    // A stop that slept through its 0.6 s would go far over this limit; the close has to go on in
    // the background.
    EXPECT_LT(support::runningSecondsOfThisThread() - stop, 0.1) << "the stop waited";
    EXPECT_FALSE(host.GetPeer()->IsActive());
    // Disconnect does not call OnClose and keeps the peer. Shutdown, further down, does call it
    // and leaves GetPeer() null.
    EXPECT_EQ(host.closed, 0);
    // Only the caller is pumped. The clock has to move, or the host's background close would never
    // finish.
    ASSERT_TRUE(pumpNetsWhileTicking(loopback.clock, {&caller},
                                     [&] { return caller.count(ID_DISCONNECTION_NOTIFICATION) == 1; }));
    EXPECT_EQ(caller.count(MNET_PLAYER_LEAVE), 19u);
    // The notice must be the last packet, behind all 19 messages.
    EXPECT_EQ(caller.heard.back().identifier(), ID_DISCONNECTION_NOTIFICATION);

    // Starting again on the same port also shows that the first close gave it back.
    ASSERT_TRUE(host.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    // Clears the first connection's notice, so that the count of 1 below can only mean the second
    // connection.
    host.heard.clear();
    EXPECT_EQ(connect(host, caller, kHostPort, kGamePassword), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_TRUE(pumpNets({&host}, [&] { return host.count(ID_NEW_INCOMING_CONNECTION) == 1; }));

    host.Shutdown();
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.GetPeer(), nullptr);
    {
        plat::LogCapture log;
        // After Shutdown, an update must do nothing and log nothing, and a send must return false.
        host.Update();
        EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
    EXPECT_FALSE(host.SendBitStream(GameMessages::PlayerLeave(1), UNASSIGNED_SYSTEM_ADDRESS, true));
    // The caller's list was not cleared: one notice is from Disconnect, the second from Shutdown.
    // This time the manual clock is not moved.
    ASSERT_TRUE(pumpNets({&caller}, [&] { return caller.count(ID_DISCONNECTION_NOTIFICATION) == 2; }));
}

TEST(CMnetRakNetns, LogsStartupConnectionsAndDownloadProgress) {
    GameLoopback loopback;
    // Capturing starts before the peers are made, so that their startup lines are caught too.
    plat::LogCapture log;
    GameNet host;
    GameNet caller;
    ASSERT_TRUE(host.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    ASSERT_TRUE(caller.StartPeer(1, kCallerPort, true));
    // Results are kept in variables up to the one ASSERT below, so that a failure at any step
    // prints the whole log.
    const bool accepted = connect(host, caller, kHostPort, kGamePassword) == ID_CONNECTION_REQUEST_ACCEPTED;
    const bool heard = pumpNets({&host}, [&] { return host.count(ID_NEW_INCOMING_CONNECTION) == 1; });
    // The identifier 30, then three big-endian numbers: 7, 9 and 0,0,1,0, which is 256. They
    // return in the expected line "7/9 (part 256 bytes)".
    const char progress[] = {30, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 1, 0};
    const bool sent = caller.SendData(progress, sizeof(progress), SystemAddress("127.0.0.1", kHostPort));
    const bool delivered = pumpNets({&host}, [&] { return host.count(ID_DOWNLOAD_PROGRESS) == 1; });
    const std::vector<std::string> lines = log.lines();
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    ASSERT_TRUE(accepted && heard && sent && delivered) << out;

    // The namespace has loopback only: no address of its own.
    using ::testing::Contains;
    EXPECT_THAT(lines, Contains("--- Total Network Address: 0"));
    EXPECT_THAT(lines, Contains("=== Server IP [0.0.0.0|55015] ==="));
    // Each side logs the other's address: the host's line has the caller's port, the caller's line
    // the host's.
    EXPECT_THAT(lines, Contains("127.0.0.1|55001 =>(19) ID_NEW_INCOMING_CONNECTION"));
    EXPECT_THAT(lines, Contains("127.0.0.1|55015 =>(16) ID_CONNECTION_REQUEST_ACCEPTED"));
    EXPECT_THAT(lines, Contains("127.0.0.1|55001 =>(30) ID_DOWNLOAD_PROGRESS: 7/9 (part 256 bytes)"));
    // The password must not show up anywhere in the log, so the joined text is searched and not
    // single lines.
    EXPECT_THAT(out, ::testing::Not(HasSubstr(kGamePassword)));
}

TEST(CMnetRakNetns, SendsToOneToAllAndToAllButOne) {
    GameLoopback loopback;
    GameNet host;
    GameNet ann;
    GameNet bo;
    ASSERT_TRUE(host.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    ASSERT_TRUE(ann.StartPeer(1, kCallerPort, true));
    ASSERT_TRUE(bo.StartPeer(1, kCallerPort + 1, true));
    ASSERT_EQ(connect(host, ann, kHostPort, kGamePassword), ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_EQ(connect(host, bo, kHostPort, kGamePassword), ID_CONNECTION_REQUEST_ACCEPTED);
    const SystemAddress annAddress("127.0.0.1", kCallerPort);

    // The flag turns the address round. With true, the message goes to everyone but the address
    // given, and the unassigned address leaves nobody out; with false, it goes to that address
    // alone. So 1 reaches both, 2 only Bo and 3 only Ann.
    EXPECT_TRUE(host.SendBitStream(GameMessages::PlayerLeave(1), UNASSIGNED_SYSTEM_ADDRESS, true));
    EXPECT_TRUE(host.SendBitStream(GameMessages::PlayerLeave(2), annAddress, true));
    EXPECT_TRUE(host.SendBitStream(GameMessages::PlayerLeave(3), annAddress, false));
    // The cast is needed: 142 does not fit a signed char, and braces refuse a narrowing
    // conversion.
    const char stand[] = {char(MNET_PLAYGAME_BLACK_JACK), GameMessages::JACK_STAND};
    EXPECT_TRUE(host.SendData(stand, sizeof(stand), annAddress));
    // Nobody is connected from that port, so the send reports failure.
    EXPECT_FALSE(host.SendData(stand, sizeof(stand), SystemAddress("127.0.0.1", 9)));

    auto uids = [](const GameNet& net) {
        std::vector<uint32_t> seen;
        for (const auto& packet : net.heard) {
            uint32_t uid = 0;
            BitStream fields = GameMessages::Fields(packet);
            if (packet.identifier() == MNET_PLAYER_LEAVE && GameMessages::ReadPlayerLeave(fields, uid)) {
                seen.push_back(uid);
            }
        }
        return seen;
    };
    // This message was sent to Ann last, so the wait for it gives the earlier ones time to arrive.
    // Bo gets no such message and is awaited by his two leaves.
    ASSERT_TRUE(pumpNets({&host, &ann, &bo}, [&] { return ann.count(MNET_PLAYGAME_BLACK_JACK) == 1; }));
    ASSERT_TRUE(pumpNets({&host, &ann, &bo}, [&] { return bo.count(MNET_PLAYER_LEAVE) == 2; }));
    EXPECT_EQ(uids(ann), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(uids(bo), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(bo.count(MNET_PLAYGAME_BLACK_JACK), 0u);
}

TEST(CMnetRakNetns, PingLanBringsBackTheHostsAdvertisement) {
    GameLoopback loopback;
    GameNet host;
    GameNet caller;
    ASSERT_TRUE(host.StartServer(6, kHostPort, kGamePassword.c_str(), true));
    // Takes the place of the answer StartServer set. "LD", 2 players and an open room give "LD26"
    // before the name, 15 bytes in all, enough for ReadPong's minimum of 8.
    host.GetPeer()->SetOfflinePingResponse(GameMessages::Advertisement("LD", 2, true));
    ASSERT_TRUE(caller.StartPeer(1, kCallerPort, true));

    caller.PingLan(kHostPort);
    ASSERT_TRUE(pumpNets({&host, &caller}, [&] { return caller.count(ID_UNCONNECTED_PONG) == 1; }));
    const Packet& pong = *caller.last(ID_UNCONNECTED_PONG);
    EXPECT_EQ(pong.systemAddress, SystemAddress("127.0.0.1", kHostPort));
    BitStream fields = GameMessages::Fields(pong);
    uint32_t stamp = 0;
    std::string advertisement;
    ASSERT_TRUE(GameMessages::ReadPong(fields, stamp, advertisement));
    EXPECT_EQ(advertisement, "LD26Liar's Dice");
    EXPECT_EQ(GameMessages::GameName(advertisement), "Liar's Dice");
    // The host, too, hears the ping, and just once for the one broadcast.
    EXPECT_EQ(host.count(ID_UNCONNECTED_PING), 1u);
}

TEST(CMnetRakNetns, WaitConnectResultEndsWhenTheAttemptFails) {
    GameLoopback loopback;
    GameNet caller;
    ASSERT_TRUE(caller.StartPeer(1, kCallerPort, true));
    // No host was started, so nobody answers on this port and the attempt can only run out.
    ASSERT_EQ(caller.GetPeer()->Connect("127.0.0.1", kHostPort, kGamePassword), CONNECTION_ATTEMPT_STARTED);
    // No pumping here: WaitConnectResult carries the attempt to its end by itself, and the six
    // seconds pass on the manual clock.
    EXPECT_EQ(caller.WaitConnectResult(), ID_CONNECTION_ATTEMPT_FAILED);
    EXPECT_NEAR(loopback.clock.now(), 6.0, 0.2);  // twelve attempts, 500 ms apart
}

}  // namespace
