/*
 * Checks on loopback how two seekers probe for receivers and report what they find, with
 * FakeDongle answering and a ManualClock deciding when probe timers fire. Datagrams still cross
 * real sockets, so the tests move the clock, wait in real time until the counts are right, then
 * settle before checking that nothing extra was reported. Reports and failures collect in two
 * RecordingScannerDelegate objects and are not cleared between scans, so a second scan raises a
 * count from 1 to 2. The last test leaves the fixture behind and repeats the search between two
 * network namespaces.
 */
#include "app/receivers/ZKNetworkUtility.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKProjectorSeeker.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/receivers/tests/RecordingScannerDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/crypto/Md5.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/Application.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using support::FakeDongle;
using support::RecordingScannerDelegate;

const std::vector<std::string> kLoopbackBroadcast{"127.255.255.255"};

// Gives each test its own home, clock and delegates. The seekers are built by helpers rather than
// in the constructor, because their ports come from a FakeDongle that the test creates first.
class SeekerFixture : public ::testing::Test {
protected:
    SeekerFixture() {
        plat::Value settings(Json::objectValue);
        // The first test appends this same text when it works out the expected MD5, so the two
        // must change together.
        settings["discoverySecret"] = "0123456789abcdef";
        home.writeConfig(settings);
    }

    std::shared_ptr<ZKProjectorSeeker> projectorSeeker(const FakeDongle& dongle) {
        auto seeker = ZKProjectorSeeker::create(projectorReports, dongle.projectorPort());
        seeker->setProbeTargets(kLoopbackBroadcast);
        return seeker;
    }
    std::shared_ptr<ZKRemoteHostSeeker> remoteSeeker(const FakeDongle& dongle) {
        // The 0 leaves the local port to the system, so no particular port has to be free; the
        // dongle's port is where the probes go.
        auto seeker = ZKRemoteHostSeeker::create(remoteReports, 0, dongle.remotePort());
        seeker->setProbeTargets(kLoopbackBroadcast);
        return seeker;
    }
    // Both seekers, scanning.
    std::pair<std::shared_ptr<ZKProjectorSeeker>, std::shared_ptr<ZKRemoteHostSeeker>> startBoth(
        const FakeDongle& dongle) {
        // Both seekers get their probe targets before either scan starts, since the first probe
        // goes out at once.
        auto both = std::make_pair(projectorSeeker(dongle), remoteSeeker(dongle));
        both.first->startScan();
        both.second->startScan();
        return both;
    }
    // Lets the reports of answers already handed to the parsers arrive.
    void settle() { clock.advance(0); }

    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<RecordingScannerDelegate> projectorReports = std::make_shared<RecordingScannerDelegate>();
    std::shared_ptr<RecordingScannerDelegate> remoteReports = std::make_shared<RecordingScannerDelegate>();
};

// Two lower-case digits per byte, high half first: byte 0x3a becomes "3a". Used to make a mismatch
// between datagrams readable.
std::string hex(const plat::Data& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace

// Both seekers probe at once and every 0.5 s, and report each answering address once per scan.
TEST_F(SeekerFixture, ProbeEveryHalfSecondAndReportOncePerScan) {
    FakeDongle dongle;
    auto [projector, remote] = startBoth(dongle);
    // Probes fall due at 0, 0.5 and 1.0 s, which is why three answers are expected from each side
    // while the report counts stay at 1.
    clock.advance(1.0);
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        return dongle.projectorAnswers() == 3 && dongle.remoteAnswers() == 3 &&
               projectorReports->reports().size() == 1 && remoteReports->reports().size() == 1;
    }));
    // Without this a wrong second report could still be queued, and the size checks below would
    // pass too early.
    settle();

    for (const auto& probe : dongle.projectorProbes()) {
        EXPECT_EQ(hex(probe), "323a313a5672656c3a5672656c3a313a68656c6c6f");
    }
    for (const auto& probe : dongle.remoteProbes()) {
        EXPECT_EQ(hex(probe), "303a32");
    }
    ASSERT_EQ(projectorReports->reports().size(), 1u);
    ASSERT_EQ(remoteReports->reports().size(), 1u);

    // The delegate stores a base type. The cast gives null for any other kind of device, and the
    // assertion then stops the test before the pointer is used.
    const auto device = std::dynamic_pointer_cast<ZKProjectorDevice>(projectorReports->reports()[0]);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ipAddress(), "127.0.0.1");
    EXPECT_EQ(device->deviceModel(), "M1");
    EXPECT_EQ(device->discovery(), 1);
    EXPECT_TRUE(device->isStreamingMediaAudioEnable());
    // The expected digest covers the answer's text followed directly by the configured secret,
    // with no separator between them.
    EXPECT_EQ(device->md5(), plat::md5Hex(std::string("2:5:user:host:3:model=M1:vendor=lumora:discovery=1:"
                                                      "service=0x0A05,1") +
                                          "0123456789abcdef"));

    const auto host = std::dynamic_pointer_cast<ZKRemoteHost>(remoteReports->reports()[0]);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->ipAddress(), "127.0.0.1");
    EXPECT_EQ(host->hostName(), "Living");
    EXPECT_EQ(host->srcvers(), "1.2");
    EXPECT_EQ(host->parameters()->size(), 4u);
    // The reported host leads back to the very seeker that found it.
    EXPECT_EQ(host->seeker(), remote);

    // A new scan forgets what was found; stopping keeps the remote socket open.
    projector->stopScan();
    remote->stopScan();
    EXPECT_FALSE(remote->isClosed());
    projector->startScan();
    remote->startScan();
    // Advancing by zero runs what is already due, which includes the first probe of the new scan.
    clock.advance(0);
    // The same address is reported again because the scan is new: one report from the first scan
    // plus one from this one makes 2.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return projectorReports->reports().size() == 2 && remoteReports->reports().size() == 2; }));
}

// A forged answer is not filed, so the next authentic one from the same address is reported.
TEST_F(SeekerFixture, FraudAnswerThenValidOneGivesOneReport) {
    FakeDongle::Options options;
    // The digests are used in answer order: two that must be rejected, then a correct one.
    options.md5 = {FakeDongle::Md5::Wrong, FakeDongle::Md5::Missing, FakeDongle::Md5::Right};
    FakeDongle dongle(options);
    auto projector = projectorSeeker(dongle);
    projector->startScan();
    // Probes at 0, 0.5, 1.0 and 1.5 s bring four answers. The first two are dropped, the third is
    // reported, and the fourth must not add a second report.
    clock.advance(1.5);
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return dongle.projectorAnswers() == 4 && !projectorReports->reports().empty(); }));
    settle();
    ASSERT_EQ(projectorReports->reports().size(), 1u);
    const auto device = std::dynamic_pointer_cast<ZKProjectorDevice>(projectorReports->reports()[0]);
    EXPECT_EQ(device->deviceModel(), "M1");
}

// Only datagrams from the receivers' port are read.
TEST_F(SeekerFixture, AnswersFromAnotherPortAreIgnored) {
    FakeDongle dongle;
    auto projector = projectorSeeker(dongle);
    auto remote = remoteSeeker(dongle);
    // The remote port is read further down, so this seeker has to have scanned once. The projector
    // seeker's port is read without a scan.
    remote->startScan();  // opens the socket; no timer is needed for this test
    remote->stopScan();

    auto stray = plat::net::UdpSocket::create({}, plat::DispatchQueue::serial("stray"));
    ASSERT_FALSE(stray->bind(0, "127.0.0.2"));
    // The digest is correct on purpose: the sender's port is then the reason for the answer to be
    // dropped, not a failed check of its content.
    const std::string forged = dongle.projectorAnswer(FakeDongle::Md5::Right);
    stray->send(support::bytesOf(forged), "127.0.0.1", projector->localPort(), 1.0, 0);
    stray->send(support::bytesOf("LUMOREMOTE:model=stray"), "127.0.0.1", remote->localPort(), 1.0, 0);
    // The real answers come afterwards from the right port and address 127.0.0.1.
    projector->startScan();
    remote->startScan();
    clock.advance(0);
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return projectorReports->reports().size() == 1 && remoteReports->reports().size() == 1; }));
    settle();
    // Counted again after settling, because a stray answer accepted late would make this 2.
    ASSERT_EQ(projectorReports->reports().size(), 1u);
    ASSERT_EQ(remoteReports->reports().size(), 1u);
    EXPECT_EQ(projectorReports->reports()[0]->ipAddress(), "127.0.0.1");
    EXPECT_EQ(remoteReports->reports()[0]->ipAddress(), "127.0.0.1");
}

// The remote-host seeker cannot take a port another socket holds, and says which port, also in words.
TEST_F(SeekerFixture, HeldPortIsReported) {
    auto holder = plat::net::UdpSocket::create({}, plat::DispatchQueue::serial("holder"));
    // Port 0 takes any free port, which is then read back, so the conflict is certain without
    // relying on a fixed number.
    ASSERT_FALSE(holder->bind(0));
    const uint16_t port = holder->localPort();

    auto remote = ZKRemoteHostSeeker::create(remoteReports, port, port);
    remote->setProbeTargets(kLoopbackBroadcast);
    remote->startScan();
    // The failure reaches the delegate through the clock's queue, not during startScan itself.
    settle();
    ASSERT_EQ(remoteReports->failures().size(), 1u);
    const plat::Error error = remoteReports->failures()[0];
    EXPECT_EQ(error.domain, "com.zorkon.ZKRemoteSeekerErrorDomain");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription,
              "Receivers cannot be looked for: UDP port " + std::to_string(port) + " is in use by another program.");
    // The whole dictionary is compared, so an additional key in userInfo fails the test as well.
    EXPECT_EQ(error.userInfo, [&] {
        plat::Value info(Json::objectValue);
        info["kZKRemoteHostSeekerUDPPort"] = port;
        return info;
    }());
}

// Going to the background closes the remote-host socket; the next scan opens it and probes again.
// The projector seeker likewise makes a new socket when its socket was closed.
TEST_F(SeekerFixture, ClosedSocketsReopenOnTheNextScan) {
    FakeDongle dongle;
    auto [projector, remote] = startBoth(dongle);
    clock.advance(0);
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return remoteReports->reports().size() == 1 && projectorReports->reports().size() == 1; }));

    // The two sockets are closed by different routes: the remote-host one by the application
    // event, the projector one by a direct call.
    plat::ui::Application::shared().enterBackground();
    projector->close();
    EXPECT_TRUE(remote->isClosed());
    EXPECT_FALSE(projector->hasSocket());

    // No stopScan comes first. Starting again must reopen the sockets and also begin a fresh scan,
    // or the known address would not be reported a second time.
    remote->startScan();
    projector->startScan();
    EXPECT_FALSE(remote->isClosed());
    EXPECT_TRUE(projector->hasSocket());
    clock.advance(0.5);
    // One probe from the first scan and at least one from the second make 2. More may arrive, as
    // the new scan probes at 0 and 0.5 s.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return dongle.remoteProbes().size() >= 2 && dongle.projectorProbes().size() >= 2; }));
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return remoteReports->reports().size() == 2 && projectorReports->reports().size() == 2; }));
}

// On a real subnet with the real ports: both probes go to the subnet's broadcast address and the
// dongle on the other host is reported once by each seeker.
TEST(SeekerNetns, FindsTheDongleOnTheSubnet) {
    TestHome home;
    plat::Value settings(Json::objectValue);
    settings["discoverySecret"] = "0123456789abcdef";
    home.writeConfig(settings);
    plat::testing::ManualClock clock;
    // Host 1 runs the dongle and host 0 runs the seekers, so the traffic crosses a bridge instead
    // of loopback.
    support::BridgedHosts hosts(2);

    std::unique_ptr<FakeDongle> dongle;
    {
        // A socket belongs to the namespace in which it was created, so the dongle is built inside
        // this scope and keeps working on host 1 after the scope ends.
        support::NetNamespace::Enter inside(hosts.host(1));
        FakeDongle::Options options;
        options.projectorPort = ZKProjectorSeeker::kDefaultPort;
        options.remotePort = ZKRemoteHostSeeker::kDefaultPort;
        dongle = std::make_unique<FakeDongle>(options);
    }
    auto projectorReports = std::make_shared<RecordingScannerDelegate>();
    auto remoteReports = std::make_shared<RecordingScannerDelegate>();
    std::shared_ptr<ZKProjectorSeeker> projector;
    std::shared_ptr<ZKRemoteHostSeeker> remote;
    std::vector<std::string> targets;
    {
        support::NetNamespace::Enter inside(hosts.host(0));
        targets = ZKNetworkUtility::broadcastAddressForAllInterface();
        projector = ZKProjectorSeeker::create(projectorReports);
        remote = ZKRemoteHostSeeker::create(remoteReports);
        // Opens the socket while still inside host 0. Left to startScan, which runs after the
        // scope has ended, it would be created in the wrong namespace.
        remote->setupUDPSocket();
    }
    ASSERT_EQ(targets, std::vector<std::string>{hosts.broadcastAddress()});
    // Timer handlers run outside the namespace, so the list read inside it is handed over.
    projector->setProbeTargets(targets);
    remote->setProbeTargets(targets);

    std::atomic<bool> captured{false};
    support::ProcessResult capture;
    std::thread tshark([&] {
        // Stops after four packets or 30 seconds. The source filter leaves out the dongle's
        // answers, so the packets counted are probes from host 0.
        capture = hosts.host(0).run({"tshark", "-i", "eth0", "-n", "-c", "4", "-a", "duration:30", "-f",
                                     "udp and src host " + hosts.address(0) + " and (dst port 2425 or dst port 63630)",
                                     "-T", "fields", "-e", "ip.dst", "-e", "udp.dstport"});
        captured = true;
    });
    projector->startScan();
    remote->startScan();
    // Keep probing until the capture, which takes a moment to start, has seen enough.
    for (int i = 0; i < 120 && !captured; ++i) {
        clock.advance(0.5);
        plat::testing::waitUntil([&] { return captured.load(); }, 0.25);
    }
    // The result is written by the other thread, so it is read only after the join.
    tshark.join();
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    // The fields are printed with a tab between them, so this matches address and port within one
    // packet.
    EXPECT_NE(capture.out.find(hosts.broadcastAddress() + "\t2425"), std::string::npos) << capture.out;
    EXPECT_NE(capture.out.find(hosts.broadcastAddress() + "\t63630"), std::string::npos) << capture.out;

    ASSERT_TRUE(plat::testing::waitUntil(
        [&] { return projectorReports->reports().size() == 1 && remoteReports->reports().size() == 1; }));
    clock.advance(0);
    ASSERT_EQ(projectorReports->reports().size(), 1u);
    ASSERT_EQ(remoteReports->reports().size(), 1u);
    EXPECT_EQ(projectorReports->reports()[0]->ipAddress(), hosts.address(1));
    EXPECT_EQ(remoteReports->reports()[0]->ipAddress(), hosts.address(1));
    projector->stopScan();
    remote->stopScan();
}
