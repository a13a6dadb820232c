#include "app/receivers/ZKJSONRPCNotification.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/support/Bytes.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongle.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using support::bytesOf;
using support::FakeDongle;
using support::textOf;

class RecordingListener : public ZKRemoteHostMessageListener {
public:
    struct Received {
        std::string message;
        bool jsonrpc = false;
        std::shared_ptr<ZKJSONRPCObject> object;
        std::shared_ptr<ZKRemoteHost> host;
    };

    void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>& host) override {
        std::lock_guard guard(m_lock);
        m_received.push_back({message, false, nullptr, host});
    }
    void didReceiveJsonrpcMessage(const std::string& message, const std::shared_ptr<ZKJSONRPCObject>& object,
                                  const std::shared_ptr<ZKRemoteHost>& host) override {
        std::lock_guard guard(m_lock);
        m_received.push_back({message, true, object, host});
    }
    std::vector<Received> received() const {
        std::lock_guard guard(m_lock);
        return m_received;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& one : received()) {
            texts.push_back(one.message);
        }
        return texts;
    }
    size_t count() const { return received().size(); }

private:
    mutable std::mutex m_lock;
    std::vector<Received> m_received;
};

class RemoteHostFixture : public ::testing::Test {
protected:
    std::shared_ptr<ZKRemoteHost> hostAt(std::optional<std::string> address = "127.0.0.1") {
        auto host = ZKRemoteHost::create();
        host->setIpAddress(std::move(address));
        host->setRemotePort(dongle.remotePort());
        return host;
    }
    // A host whose listener is registered and whose connection the fake has accepted.
    std::shared_ptr<ZKRemoteHost> connectedHost() {
        auto host = hostAt();
        host->addMessageListener(listener);
        EXPECT_TRUE(plat::testing::waitUntil([&] { return dongle.connections() == 1; }));
        return host;
    }
    bool waitForMessages(size_t count) {
        return plat::testing::waitUntil([&] { return listener->count() >= count; });
    }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeDongle dongle;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

}  // namespace

// Keys, vendor keys and JSON-RPC texts go out as length-prefixed frames on one lazily opened connection.
TEST_F(RemoteHostFixture, SendsLittleEndianFramesOnOneConnection) {
    const auto notification = ZKJSONRPCNotification::create("x", std::nullopt);
    struct Case {
        std::function<void(ZKRemoteHost&)> send;
        plat::Data frame;
    };
    const std::vector<Case> cases = {
        {[](ZKRemoteHost& h) { h.sendKey(0); }, {0x03, 0, 0, 0, 0x31, 0x3a, 0x30}},
        {[](ZKRemoteHost& h) { h.sendKey(-5); }, FakeDongle::frame("1:-5")},
        {[](ZKRemoteHost& h) { h.sendVendorKey(7); }, {0x04, 0, 0, 0, 0x31, 0x30, 0x3a, 0x37}},
        {[](ZKRemoteHost& h) { h.sendJSONRPCMessage(""); }, {0x02, 0, 0, 0, 0x36, 0x3a}},
        {[&](ZKRemoteHost& h) { h.sendJSONRPCObject(*notification); },
         FakeDongle::frame("6:" + *notification->JSONRPCMessage())},
    };
    auto host = hostAt();
    std::vector<plat::Data> expected;
    for (const auto& one : cases) {
        one.send(*host);
        expected.push_back(one.frame);
    }
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.frames().size() == expected.size(); }));
    EXPECT_EQ(dongle.frames(), expected);
    EXPECT_EQ(dongle.connections(), 1);
}

// However the bytes are cut, frames are read whole and handed on by class, in order; empty frames
// and frames that are no customer or JSON-RPC message are passed over.
TEST_F(RemoteHostFixture, ReadsFramesWhateverTheSegmentsAndKeepsTheirOrder) {
    auto host = connectedHost();
    const std::string json = R"({"jsonrpc":"2.0","method":"x","params":{"t":"1:2"}})";

    dongle.sendFrames({"CUSTOMER:1:a:b"}, FakeDongle::Delivery::BytePerWrite);
    ASSERT_TRUE(waitForMessages(1));
    dongle.sendFrames({"CUSTOMER:1:c", "JSONRPC:1:" + json}, FakeDongle::Delivery::OneWrite);
    plat::Data rest = FakeDongle::frame("");
    for (const std::string body :
         {"CUSTOMER:0:x", "CUSTOMER:x", "STANDARD:1:s", "LUMOREMOTE:model=m", "", "CUSTOMER:1:end"}) {
        const auto bytes = FakeDongle::frame(body);
        rest.insert(rest.end(), bytes.begin(), bytes.end());
    }
    dongle.sendRaw(rest);
    ASSERT_TRUE(waitForMessages(4));
    clock.advance(0);

    const auto received = listener->received();
    ASSERT_EQ(listener->messages(), (std::vector<std::string>{"a:b", "c", json, "end"}));
    EXPECT_FALSE(received[1].jsonrpc);
    ASSERT_TRUE(received[2].jsonrpc);
    const auto parsed = std::dynamic_pointer_cast<ZKJSONRPCNotification>(received[2].object);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->request(), "x");
    EXPECT_EQ((*parsed->parameters())["t"].asString(), "1:2");
    EXPECT_EQ(received[0].host, host);

    std::vector<std::string> numbered;
    std::vector<std::string> bodies;
    for (int i = 0; i < 200; ++i) {
        numbered.push_back(std::to_string(i));
        bodies.push_back("CUSTOMER:1:" + numbered.back());
    }
    dongle.sendFrames(bodies);
    ASSERT_TRUE(waitForMessages(204));
    const auto all = listener->messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end()), numbered);
}

// The fake closing is told once; the next send connects again.
TEST_F(RemoteHostFixture, CloseByTheReceiverIsToldOnceAndTheNextSendReconnects) {
    auto host = connectedHost();
    dongle.closeConnection();
    ASSERT_TRUE(waitForMessages(1));
    clock.advance(ZKRemoteHost::kTimeout * 2);
    EXPECT_EQ(listener->messages(), std::vector<std::string>{kZKRemoteHostMessageTCPDisconnected});

    host->sendKey(1);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.frames().size() == 1; }));
    EXPECT_EQ(dongle.connections(), 2);
}

// A refused connect is told as a connect time-out and leaves nothing behind: the next send, once
// the receiver listens again, reaches it.
TEST_F(RemoteHostFixture, RefusedConnectIsToldAsTimeoutAndTheNextSendReachesTheReceiver) {
    dongle.stopListening();
    auto host = hostAt();
    host->addMessageListener(listener);
    ASSERT_TRUE(waitForMessages(1));
    clock.advance(ZKRemoteHost::kTimeout * 2);
    EXPECT_EQ(listener->messages(), std::vector<std::string>{kZKRemoteHostMessageTCPConnectionTimeout});

    dongle.listenAgain();
    host->sendKey(9);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.frames().size() == 1; }));
    EXPECT_EQ(dongle.frames()[0], FakeDongle::frame("1:9"));
    EXPECT_EQ(dongle.connections(), 1);
}

// A host restored from an archive belongs to the process's seeker; without a usable address its
// connect fails at once and is told as a time-out, every time it is tried.
TEST_F(RemoteHostFixture, ConnectThatCannotStartIsToldAsTimeout) {
    for (const std::optional<std::string>& address :
         {std::optional<std::string>(), std::optional<std::string>("lumo")}) {
        SCOPED_TRACE(address.value_or("none"));
        auto original = hostAt(address);
        const auto host = plat::KeyedUnarchiver::unarchiveObjectWithData<ZKRemoteHost>(
            plat::KeyedArchiver::archivedDataWithRootObject(*original));
        ASSERT_TRUE(host);
        EXPECT_EQ(host->seeker(), ZKRemoteHostSeeker::defaultSeeker());
        host->setRemotePort(dongle.remotePort());

        auto heard = std::make_shared<RecordingListener>();
        host->addMessageListener(heard);
        host->sendKey(1);
        clock.advance(0);
        EXPECT_EQ(heard->messages(), (std::vector<std::string>{kZKRemoteHostMessageTCPConnectionTimeout,
                                                               kZKRemoteHostMessageTCPConnectionTimeout}));
        host->removeMessageListener(heard.get());
    }
    ZKRemoteHostSeeker::resetForTesting();
    EXPECT_EQ(dongle.connections(), 0);
}

// After close() a send opens a new connection; the old one ends without a word and does not take
// the new one with it.
TEST_F(RemoteHostFixture, CloseThenSendOpensANewConnectionSilently) {
    auto host = connectedHost();
    host->close();
    host->sendKey(2);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.connections() == 2 && dongle.frames().size() == 1; }));
    dongle.sendFrames({"CUSTOMER:1:new"});
    ASSERT_TRUE(waitForMessages(1));
    clock.advance(ZKRemoteHost::kTimeout * 2);
    EXPECT_EQ(listener->messages(), std::vector<std::string>{"new"});
}

// A frame of the largest length is delivered; a longer length ends the connection at once, before
// any body arrives, as a close by the receiver.
TEST_F(RemoteHostFixture, FrameLengthIsBounded) {
    auto host = connectedHost();
    const std::string prefix = "CUSTOMER:1:";
    const std::string content(ZKRemoteHost::kMaxFrameLength - prefix.size(), 'x');
    dongle.sendFrames({prefix + content});
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(listener->messages()[0].size(), content.size());

    dongle.sendRaw({0x01, 0x00, 0x10, 0x00});
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(listener->messages()[1], kZKRemoteHostMessageTCPDisconnected);
    EXPECT_EQ(clock.now(), 0.0);
}

// With both transports on, a message goes out once as a bare datagram and once as a frame.
TEST_F(RemoteHostFixture, BothTransportsCarryEveryMessage) {
    auto host = hostAt();
    host->setSendMessageViaUDP(true);
    host->sendKey(3);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !dongle.remoteProbes().empty() && !dongle.frames().empty(); }));
    clock.advance(0);
    EXPECT_EQ(dongle.remoteProbes(), std::vector<plat::Data>{bytesOf("1:3")});
    EXPECT_EQ(dongle.frames(), std::vector<plat::Data>{FakeDongle::frame("1:3")});
}

// A customer datagram goes to the first registered host that takes UDP and has the sender's
// address; a host registered after the tested one shows where the datagram went otherwise.
TEST_F(RemoteHostFixture, CustomerDatagramsReachTheHostOfTheSender) {
    struct Case {
        std::string address;
        bool udp;
        bool listening;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true, true, true},
        {"127.0.0.2", true, true, false},
        {"127.0.0.1", false, true, false},
        {"127.0.0.1", true, false, false},  // its last listener went
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.address + (one.udp ? " udp" : "") + (one.listening ? " listening" : ""));
        auto seeker =
            ZKRemoteHostSeeker::create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate>(), 0, dongle.remotePort());
        seeker->setupUDPSocket();
        auto registered = [&](const std::string& address, bool udp, const std::shared_ptr<RecordingListener>& heard) {
            auto host = ZKRemoteHost::createWithSeeker(seeker);
            host->setIpAddress(address);
            host->setSendMessageViaTCP(false);
            host->setSendMessageViaUDP(udp);
            host->addMessageListener(heard);
            return host;
        };
        auto tested = std::make_shared<RecordingListener>();
        auto witness = std::make_shared<RecordingListener>();
        auto host = registered(one.address, one.udp, tested);
        if (!one.listening) {
            host->removeMessageListener(tested.get());
        }
        auto other = registered("127.0.0.1", true, witness);

        dongle.sendCustomer("hi", "127.0.0.1", seeker->localPort());
        ASSERT_TRUE(plat::testing::waitUntil([&] { return tested->count() + witness->count() == 1; }));
        clock.advance(0);
        EXPECT_EQ((one.reaches ? tested : witness)->messages(), std::vector<std::string>{"hi"});
        EXPECT_EQ((one.reaches ? witness : tested)->count(), 0u);
        seeker->close();
    }
}

// A peer that never answers the handshake is given up at the connect time-out, and told once.
TEST(RemoteHostNetns, UnansweredHandshakeTimesOutAtFiveSeconds) {
    TestHome home;
    plat::testing::ManualClock clock;
    support::NetNamespace space;
    // SYNs go out of v0 to a neighbour that is never there.
    space.ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"});
    space.ip({"addr", "add", "10.79.0.1/24", "dev", "v0"});
    space.ip({"link", "set", "v0", "up"});
    space.ip({"link", "set", "v1", "up"});
    space.ip({"neigh", "add", "10.79.0.2", "lladdr", "02:00:00:00:00:99", "dev", "v0", "nud", "permanent"});

    auto listener = std::make_shared<RecordingListener>();
    auto host = ZKRemoteHost::create();
    host->setIpAddress("10.79.0.2");
    {
        support::NetNamespace::Enter inside(space);
        host->addMessageListener(listener);
    }
    clock.advance(ZKRemoteHost::kTimeout - 0.1);
    EXPECT_EQ(listener->count(), 0u);
    clock.advance(0.1);
    EXPECT_EQ(listener->messages(), std::vector<std::string>{kZKRemoteHostMessageTCPConnectionTimeout});
    clock.advance(ZKRemoteHost::kTimeout * 2);
    EXPECT_EQ(listener->count(), 1u);
}
