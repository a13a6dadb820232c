// The projector sender against a fake projector on loopback: framing and numbering, the
// connection's life, split answers and notifications, pictures (latest frame wins) and PCM.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKBufferController.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/tests/SenderSession.h"
#include "app/sending/tests/SlowReceiver.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/net/SocketError.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/Bytes.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/NumberedJpeg.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeProjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using plat::testing::ManualClock;
using plat::testing::waitUntil;
using sendingtest::projectorAt;
using sendingtest::RecordingDelegate;
using sendingtest::Session;
using support::FakeProjector;
using support::ProjectorFrame;

// The first four are values of a frame's tag. kJPEG and kPCM are formats, looked up with
// framesWithFormat(), and tell apart what the data frames carry.
constexpr uint32_t kSetData = 9, kHeartbeat = 4, kRequest = 6, kPicture = 2;
constexpr uint32_t kJPEG = 1, kPCM = 5;

using Events = std::vector<std::string>;

// The pattern depends only on the pixel's index, so the same size gives the same picture and
// different sizes give pictures that tests can tell apart. The casts wrap at 256, which keeps the
// colours varied.
plat::Data jpegOf(int width, int height) {
    plat::Image image(width, height);
    uint32_t* pixels = image.mutablePixels();
    for (int i = 0; i < width * height; ++i) {
        pixels[i] = plat::premultipliedPixel(uint8_t(i * 7), uint8_t(i / 3), 90, 255);
    }
    return *plat::encodeJPEG(image, 0.7);
}

std::vector<uint32_t> sequencesOf(const std::vector<ProjectorFrame>& frames) {
    std::vector<uint32_t> sequences;
    for (const auto& frame : frames) {
        sequences.push_back(frame.sequence);
    }
    return sequences;
}

// The sequence numbers expected of `count` frames: 0 up to count - 1, with no gap, no repeat and
// no change of order.
std::vector<uint32_t> consecutive(size_t count) {
    std::vector<uint32_t> numbers(count);
    for (size_t i = 0; i < count; ++i) {
        numbers[i] = uint32_t(i);
    }
    return numbers;
}

TEST(ZKDPFImageSender, SetDataFirstThenHeartbeatsEveryTwoSeconds) {
    Session session;
    session.connected(2);
    auto frames = session.fake.frames();
    EXPECT_EQ(frames[0].sequence, 0u);
    EXPECT_EQ(frames[0].tag, kSetData);
    EXPECT_EQ(support::textOf(frames[0].payload), "Living Room iPad");
    // "Living Room iPad" is 16 bytes long, so words[3] carries the payload's size.
    EXPECT_EQ(frames[0].words[3], 16u);
    EXPECT_EQ(frames[1].tag, kHeartbeat);

    // Stops just short of the next heartbeat. The answer sent at 1.9 must neither cause a command
    // nor restart the interval, so the next heartbeat still arrives at 2.0 exactly.
    session.clock.advance(1.9);
    session.fake.sendSetDataAnswer(true);  // changes nothing
    session.clock.advance(0.1);
    ASSERT_TRUE(session.fake.waitForFrames(3));
    session.clock.advance(2.0);
    ASSERT_TRUE(session.fake.waitForFrames(4));
    frames = session.fake.frames();
    // Exactly four: set data, the heartbeat sent on connecting, and those at 2.0 and 4.0.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2].tag, kHeartbeat);
    EXPECT_EQ(frames[2].arrival, 2.0);
    EXPECT_EQ(frames[3].arrival, 4.0);
    EXPECT_EQ(sequencesOf(frames), consecutive(4));
    EXPECT_EQ(session.delegate->events(), Events{"connected"});
}

TEST(ZKDPFImageSender, ProtocolOneGetsNoSetDataAndPicturesAtOnce) {
    Session session({}, "1");
    session.connected(1);
    EXPECT_EQ(session.fake.frames()[0].tag, kHeartbeat);
    EXPECT_EQ(session.fake.frames()[0].sequence, 0u);

    // No split has been requested or accepted here, yet the picture goes out. With protocol 2 it
    // would wait for an acceptance.
    session.sender->sendImageWithData(jpegOf(32, 16));
    ASSERT_TRUE(session.fake.waitFor([&] { return !session.fake.framesWithFormat(kJPEG).empty(); }));
    EXPECT_TRUE(session.fake.framesWithTag(kSetData).empty());
}

TEST(ZKDPFImageSender, CommandsFromManyThreadsAreNumberedOneByOne) {
    Session session({}, "1");
    session.connected(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Two threads send audio and two send requests, so both kinds of command compete
                // for the next number.
                if (t % 2) {
                    session.sender->sendPCMData(plat::Data(100, uint8_t(i)));
                } else {
                    session.sender->requestForAutoScreenAssign();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    session.flush();
    const auto frames = session.fake.frames();
    // The requests alone make 2 * 50 = 100 frames, and the first heartbeat and at least one piece
    // of audio bring it to 102. There is no exact count because waiting audio may be dropped when
    // its queue is full.
    EXPECT_GE(frames.size(), 102u);
    // The frames are compared in the order they arrived. Taking a number and writing the command
    // must therefore be one step, or a later number could overtake an earlier one.
    EXPECT_EQ(sequencesOf(frames), consecutive(frames.size()));
}

TEST(ZKDPFImageSender, AcceptedSplitResendsPictureAndStartsConsumers) {
    Session session;
    session.connected(2);
    const auto picture = jpegOf(40, 30);
    session.sender->sendImageWithData(picture);
    // The picture reaches the cache some time after the call returns. Without this wait the
    // acceptance could come first and find nothing to resend.
    ASSERT_TRUE(waitUntil([&] { return session.sender->bufferController()->cachePicoImage() != nullptr; }));
    session.sender->sendPCMData(support::bytesOf("pcm"));

    session.accepted(2, 1);
    EXPECT_EQ(session.delegate->events().back(), "accepted 2 1");
    session.flush();
    const auto pictures = session.fake.framesWithFormat(kJPEG);
    // The picture may arrive more than once, so only a lower bound is checked, and the first
    // arrival is the one examined.
    ASSERT_GE(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].payload, picture);
    EXPECT_EQ(pictures[0].words[1], 40u);
    EXPECT_EQ(pictures[0].words[2], 30u);
    const auto request = session.fake.framesWithTag(kRequest).at(0);
    // The request has to come before the first picture, which shows that the picture was held back
    // until the split was asked for.
    EXPECT_LT(request.sequence, pictures[0].sequence);
    EXPECT_EQ(session.sender->connectedProjector()->split(), 2);
    EXPECT_EQ(session.sender->connectedProjector()->position(), 1);
    ASSERT_EQ(session.fake.framesWithFormat(kPCM).size(), 1u);
    EXPECT_EQ(session.fake.framesWithFormat(kPCM)[0].payload, support::bytesOf("pcm"));
}

TEST(ZKDPFImageSender, RefusedSplitChangesNothing) {
    Session session({.splitAnswer = FakeProjector::SplitAnswer::Refuse});
    session.connected(2);
    session.sender->sendImageWithData(jpegOf(8, 8));
    session.sender->sendPCMData(support::bytesOf("pcm"));
    session.accepted(2, 1);
    EXPECT_EQ(session.delegate->events().back(), "rejected 2 1");
    session.flush();
    // Split and position keep their value of 0. The refused 2 and 1 are passed to the delegate but
    // not stored.
    EXPECT_EQ(session.sender->connectedProjector()->split(), 0);
    EXPECT_EQ(session.sender->connectedProjector()->position(), 0);
    EXPECT_TRUE(session.fake.framesWithTag(kPicture).empty());
}

// Each notification: what the delegate hears and which commands follow it.
TEST(ZKDPFImageSender, NotificationsActAsTheirKind) {
    struct Case {
        // Types 1 and 3 both bring a resent picture and a new request, but the delegate hears only
        // of type 1. Type 9 stands for a kind the sender does not act on.
        uint32_t type;
        std::optional<std::string> event;
        bool resendsAndRequests;
    };
    const Case cases[] = {
        {1, "start", true},       {2, "stop", false}, {3, std::nullopt, true}, {4, "disconnect notice", false},
        {9, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("notification " + std::to_string(c.type));
        // The fake leaves requests unanswered. An answer would add an event of its own and spoil
        // the exact comparison at the end.
        Session session({.splitAnswer = FakeProjector::SplitAnswer::Silent});
        session.connected(2);
        const auto picture = jpegOf(16, 16);
        session.sender->sendImageWithData(picture);
        ASSERT_TRUE(waitUntil([&] { return session.sender->bufferController()->cachePicoImage() != nullptr; }));

        session.fake.sendNotification(c.type, 2, 1);
        // The values 7 and 7 occur nowhere else in the test, so "rejected 7 7" marks the point
        // where the notification has been dealt with.
        session.fake.sendSplitAnswer(false, 7, 7);  // handled after the notification
        ASSERT_TRUE(waitUntil([&] { return session.delegate->events().back() == "rejected 7 7"; }));
        session.flush();
        const auto frames = session.fake.frames();
        std::vector<uint32_t> tags;
        // Skips the set data command and the first heartbeat, which come with every connection.
        // Later heartbeats are filtered out so that the remaining tags are the reaction to the
        // notification.
        for (size_t i = 2; i < frames.size(); ++i) {
            if (frames[i].tag != kHeartbeat) {
                tags.push_back(frames[i].tag);
            }
        }
        if (c.resendsAndRequests) {
            ASSERT_EQ(tags, (std::vector<uint32_t>{kPicture, kRequest}));
            EXPECT_EQ(session.fake.framesWithTag(kPicture)[0].payload, picture);
            const auto request = session.fake.framesWithTag(kRequest)[0];
            EXPECT_EQ(request.words, (std::array<uint32_t, 4>{1, 2, 1, 1}));
        } else {
            EXPECT_TRUE(tags.empty());
        }
        Events expected{"connected"};
        if (c.event) {
            expected.push_back(*c.event);
        }
        expected.push_back("rejected 7 7");
        EXPECT_EQ(session.delegate->events(), expected);
        // Even "disconnect notice" is just passed on; the sender keeps the connection open.
        EXPECT_TRUE(session.fake.isConnected());
    }
}

TEST(ZKDPFImageSender, StopStreamLetsOneMoreThroughThenWaitsForTheNextAcceptance) {
    Session session;
    session.connected(2);
    session.accepted();
    session.fake.sendNotification(2);
    // The third event is "stop", behind "connected" and "accepted". Audio sent before it could
    // still be handled as part of the running stream.
    ASSERT_TRUE(session.delegate->waitForEvents(3));
    session.sender->sendPCMData(support::bytesOf("woke it"));
    // Lets the first piece go out before the second is handed over, so it is clear which of them
    // was the one let through.
    session.flush();
    session.sender->sendPCMData(support::bytesOf("waits"));
    session.flush();
    ASSERT_EQ(session.fake.framesWithFormat(kPCM).size(), 1u);
    EXPECT_EQ(session.fake.framesWithFormat(kPCM)[0].payload, support::bytesOf("woke it"));

    session.accepted();
    session.flush();
    ASSERT_EQ(session.fake.framesWithFormat(kPCM).size(), 2u);
    // The piece held back was kept and not dropped: the next acceptance sends it, behind the one
    // that had gone out before.
    EXPECT_EQ(session.fake.framesWithFormat(kPCM)[1].payload, support::bytesOf("waits"));
}

TEST(ZKDPFImageSender, WebAddressQuery) {
    Session session;
    session.connected(2);
    std::optional<plat::URL> answer;
    bool answered = false;
    session.sender->retrieveWebURL([&](const std::optional<plat::URL>& webURL) {
        // The callback may run on another thread, so the result is handed to the main queue, and
        // `answer` and `answered` are set there. webURL is copied because the reference may not
        // outlive the callback.
        plat::DispatchQueue::main().async([&, webURL] {
            answer = webURL;
            answered = true;
        });
    });
    ASSERT_TRUE(session.fake.waitFor([&] { return !session.fake.framesWithTag(5).empty(); }));
    session.fake.sendQueryInfoAnswer("http://127.0.0.1:8080/");
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->absoluteString(), "http://127.0.0.1:8080/");
}

TEST(ZKDPFImageSender, ClosedPortIsRefusedBeforeTheDisconnection) {
    TestHome home;
    ManualClock clock;
    uint16_t port;
    {
        FakeProjector closed;
        port = closed.port();
        // The port comes from a projector that really had it open and then stopped listening, so
        // connecting to it is refused.
        closed.stopListening();
        auto delegate = std::make_shared<RecordingDelegate>();
        auto sender = ZKDPFImageSender::create(port);
        sender->setApplicationDelegate(delegate);
        sender->connectToProjector(projectorAt("127.0.0.1", "2"));
        ASSERT_TRUE(delegate->waitForEvents(2));
        EXPECT_EQ(delegate->events(), (Events{"refused", "disconnected with error"}));
        EXPECT_EQ(sender->connectedProjector(), nullptr);
    }
}

TEST(ZKDPFImageSender, AConnectFailingAtOnceIsReported) {
    TestHome home;
    ManualClock clock;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sender = ZKDPFImageSender::create(2425);
    sender->setApplicationDelegate(delegate);
    sender->connectToProjector(projectorAt("not an address", "2"));
    ASSERT_TRUE(delegate->waitForEvents(1));
    // The attempt fails without reaching any host, so there is no "refused" event before the
    // disconnection.
    EXPECT_EQ(delegate->events(), Events{"disconnected with error"});
}

TEST(ZKDPFImageSender, SecondConnectWhileConnectedIsIgnored) {
    Session session;
    session.connected(2);
    session.sender->connectToProjector(projectorAt("127.0.0.1", "2"));
    session.flush();
    EXPECT_EQ(session.fake.connectionsAccepted(), 1);
    // The second call is dropped in silence: no new connection at the fake, and neither a second
    // "connected" nor an error for the delegate.
    EXPECT_EQ(session.delegate->events(), Events{"connected"});
}

TEST(ZKDPFImageSender, OversizedCommandEndsTheSessionUnread) {
    Session session;
    session.connected(2);
    // A command starts with eight bytes, the last four of which are its length, lowest byte first.
    // 100 MiB is 0x06400000 and goes out as 00 00 40 06. No body follows, so the sender has to end
    // the session on the length alone.
    plat::Data prefix = {0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t length = 100u * 1024 * 1024;
    for (int i = 0; i < 4; ++i) {
        prefix[size_t(4 + i)] = uint8_t(length >> (8 * i));
    }
    session.fake.sendRaw(prefix);
    ASSERT_TRUE(session.delegate->waitForEvents(2));
    EXPECT_EQ(session.delegate->events()[1], "disconnected with error");
    EXPECT_TRUE(session.fake.waitForDisconnection());
    EXPECT_EQ(session.sender->connectedProjector(), nullptr);
}

TEST(ZKDPFImageSender, ShortCommandsAreSkipped) {
    Session session;
    session.connected(2);
    // The sender has to consume exactly the announced bytes when it skips a command. If it took
    // more or fewer, it would read the following prefixes at the wrong place and the notification
    // at the end would not be understood.
    session.fake.sendRaw({0, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0});  // three bytes: skipped
    session.fake.sendRaw({0, 0, 0, 0, 0, 0, 0, 0});           // none
    session.fake.sendNotification(2);
    ASSERT_TRUE(session.delegate->waitForEvents(2));
    EXPECT_EQ(session.delegate->events()[1], "stop");
}

TEST(ZKDPFImageSender, PeerCloseCleansUpAndTheSenderConnectsAgain) {
    Session session;
    session.connected(2);
    session.accepted();
    session.fake.closeConnection();
    ASSERT_TRUE(session.delegate->waitForEvents(3));
    EXPECT_EQ(session.delegate->events()[2], "disconnected with error");
    EXPECT_EQ(session.sender->connectedProjector(), nullptr);
    // Handed over without a connection. It must not be kept for the next one, which the empty list
    // of PCM frames below confirms.
    session.sender->sendPCMData(support::bytesOf("lost"));

    session.sender->connectToProjector(projectorAt("127.0.0.1", "2"));
    ASSERT_TRUE(session.delegate->waitForEvents(4));
    session.flush();
    const auto frames = session.fake.frames();
    EXPECT_EQ(session.fake.connectionsAccepted(), 2);
    EXPECT_TRUE(session.fake.framesWithFormat(kPCM).empty());
    // The fake's list spans both connections, so an unbroken row from 0 shows that reconnecting
    // does not restart the numbers.
    EXPECT_EQ(sequencesOf(frames), consecutive(frames.size()));  // numbering goes on
}

// A split accepted just before the projector closes is handled before the disconnection, so the
// consumers it starts are stopped by it: none runs once the disconnection has been reported.
TEST(ZKDPFImageSender, ConsumersStartedByASplitStopBeforeTheDisconnectionIsReported) {
    support::BusyLoad load;
    Session session;
    session.connected(2);
    const auto count = [&](const std::string& event) {
        const auto events = session.delegate->events();
        return size_t(std::count(events.begin(), events.end(), event));
    };
    for (size_t round = 1; round <= 100; ++round) {
        session.fake.sendSplitAnswer(true, 2, 1);
        // Sent and closed back to back, so the acceptance and the end of the connection reach the
        // sender almost together. The repeated rounds and the busy machine give a wrong order many
        // chances to show.
        session.fake.closeConnection();
        ASSERT_TRUE(waitUntil([&] { return count("disconnected with error") == round; }));
        session.clock.advance(0);
        EXPECT_TRUE(session.sender->bufferController()->stopThread()) << "round " << round;
        session.sender->connectToProjector(projectorAt("127.0.0.1", "2"));
        // The first connection was made before the loop, so after round 1 there are two
        // "connected" events and one disconnection.
        ASSERT_TRUE(waitUntil([&] { return count("connected") == round + 1; }));
        // The sender may see the connection before the fake has accepted it. Without this wait the
        // next round's answer could be sent before there is a connection to carry it.
        ASSERT_TRUE(session.fake.waitFor([&] { return session.fake.connectionsAccepted() == int(round + 1); }));
    }
}

// With the receiver not reading, a large picture stays in flight; of three frames handed in
// meanwhile the newest goes out when it completes.
TEST(ZKDPFImageSender, NewestFrameFollowsThePictureInFlight) {
    Session session({.receiveBuffer = 64 * 1024}, "1");
    session.connected(1);
    session.fake.pauseReading();
    // With the fake not reading and a receive buffer of 64 KiB, 12 MiB cannot be written in one
    // go, so this picture stays in flight while the others are handed over.
    session.sender->sendImageWithData(support::randomBytes(12 * 1024 * 1024, 5));
    ASSERT_TRUE(waitUntil([&] { return !session.sender->readyToSendImage(); }));
    const plat::Data frames[] = {jpegOf(64, 48), jpegOf(80, 60), jpegOf(96, 72)};
    for (const auto& frame : frames) {
        session.sender->sendImageWithData(frame);
        // Waits until each frame has become the cached one before the next is handed in, so all
        // three really pass through the cache and the 96 by 72 one is the last.
        ASSERT_TRUE(waitUntil([&] { return *session.sender->bufferController()->cachePicoImage() == frame; }));
    }
    session.clock.advance(0);
    session.fake.resumeReading();
    ASSERT_TRUE(session.fake.waitFor([&] { return session.fake.framesWithTag(kPicture).size() >= 2; }));
    session.flush();
    const auto pictures = session.fake.framesWithTag(kPicture);
    // The big picture and the newest one. The 64 by 48 and 80 by 60 frames were replaced while
    // waiting and must never reach the projector.
    ASSERT_EQ(pictures.size(), 2u);
    // The length field counts 24 bytes of header fields in addition to the payload.
    EXPECT_EQ(pictures[0].length, 24u + 12 * 1024 * 1024);
    EXPECT_EQ(pictures[1].payload, frames[2]);

    const auto path = session.home.path() / "third.jpg";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pictures[1].payload.data()), long(pictures[1].payload.size()));
    // A separate decoder confirms the width and height the sender wrote into the frame. Its output
    // starts with "P6", a line break and then "96 72", so the size begins at the fourth character.
    const auto decoded = support::runProcess({"djpeg", "-pnm", path.string()});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const std::string size = std::to_string(pictures[1].words[1]) + " " + std::to_string(pictures[1].words[2]);
    EXPECT_EQ(decoded.out.substr(3, size.size()), size);
    EXPECT_EQ(size, "96 72");
}

// A projector that reads one picture every 200 ms through a 256 KB buffer, while the phone hands
// over a picture every 20 ms, shows what the phone shows now rather than falling behind.
TEST(ZKDPFImageSender, SlowProjectorGetsTheNewestPictureNotABacklog) {
    // With paced pictures the fake takes one picture for each readPicture() call, so the test sets
    // how fast the projector reads.
    Session session({.receiveBuffer = sendingtest::kReceiveBuffer, .pacedPictures = true}, "1");
    ASSERT_TRUE(session.delegate->waitForEvents(1));
    const auto read = sendingtest::runSlowReceiver(
        session.clock, 100, [&](plat::Data frame) { session.sender->sendImageWithData(std::move(frame)); },
        [&]() -> std::optional<plat::Data> {
            if (!session.fake.readPicture()) {
                return std::nullopt;
            }
            return session.fake.framesWithFormat(kJPEG).back().payload;
        });
    sendingtest::expectNewestPictures(read, 100);
}

// On a busy machine too, a projector reading slowly keeps getting the newest picture until the
// last: no wait for a write or for a frame is lost (each read gives up after 10 s of real time).
TEST(ZKDPFImageSender, PicturesKeepReachingASlowProjectorOnABusyMachine) {
    constexpr uint32_t kPictures = 600;
    support::BusyLoad load;
    Session session({.receiveBuffer = sendingtest::kReceiveBuffer, .pacedPictures = true}, "1");
    ASSERT_TRUE(session.delegate->waitForEvents(1));
    const auto read = sendingtest::runSlowReceiver(
        session.clock, kPictures, [&](plat::Data frame) { session.sender->sendImageWithData(std::move(frame)); },
        [&]() -> std::optional<plat::Data> {
            if (!session.fake.readPicture()) {
                return std::nullopt;
            }
            return session.fake.framesWithFormat(kJPEG).back().payload;
        });
    // Needed before the last element is used below, since an empty result would also pass the loop
    // without a single comparison.
    ASSERT_FALSE(read.empty());
    for (size_t i = 1; i < read.size(); ++i) {
        // Gaps are fine, because a slow reader is meant to miss pictures. The same number twice or
        // a lower one would mean that an old picture was sent again or late.
        EXPECT_GT(read[i].number, read[i - 1].number) << "read " << i;
    }
    // The pictures are numbered from 0, so the last of 600 is 599. It must arrive even though no
    // later picture comes along to push it out.
    EXPECT_EQ(read.back().number, kPictures - 1);
}

// Pictures handed over back to back, as a slide show or a stream does, on a busy machine: the
// last of each burst reaches the projector and none arrives after it, so the picture left on
// the screen is the one sent last. Each wait gives up after 10 s of real time.
TEST(ZKDPFImageSender, TheLastPictureOfEachBurstArrivesOnABusyMachine) {
    constexpr uint32_t kBursts = 40;
    constexpr uint32_t kBurst = 20;
    support::BusyLoad load;
    Session session({}, "1");
    session.connected(1);
    const plat::Data picture = jpegOf(64, 48);
    auto lastNumber = [&]() -> std::optional<uint32_t> {
        const auto pictures = session.fake.framesWithFormat(kJPEG);
        // Empty as long as no picture has arrived. An empty optional never equals a number, so the
        // wait below simply goes on.
        return pictures.empty() ? std::nullopt : support::jpegNumber(pictures.back().payload);
    };
    for (uint32_t burst = 0; burst < kBursts; ++burst) {
        // Numbers run on across bursts: burst 0 covers 0 to 19 and burst 1 covers 20 to 39, so a
        // late picture of an earlier burst is recognised by its lower number.
        const uint32_t last = (burst + 1) * kBurst - 1;
        for (uint32_t number = burst * kBurst; number <= last; ++number) {
            session.sender->sendImageWithData(support::numberedJpeg(picture, number));
        }
        ASSERT_TRUE(session.fake.waitFor([&] { return lastNumber() == last; }))
            << "burst " << burst << ": the last picture arrived is " << lastNumber().value_or(0) << ", not " << last;
    }
    const auto pictures = session.fake.framesWithFormat(kJPEG);
    for (size_t i = 1; i < pictures.size(); ++i) {
        // Strictly rising over all bursts. An older picture arriving after the last of its burst
        // would break the order, even if the wait above had already been satisfied.
        EXPECT_LT(support::jpegNumber(pictures[i - 1].payload), support::jpegNumber(pictures[i].payload));
    }
}

TEST(ZKDPFImageSender, PcmQueuedBeforeStartKeepsTheLastTwentyInOrder) {
    Session session;
    session.connected(2);
    for (int i = 0; i < 25; ++i) {
        session.sender->sendPCMData(plat::Data(4, uint8_t(i)));
    }
    session.accepted();
    session.flush();
    const auto pcm = session.fake.framesWithFormat(kPCM);
    ASSERT_EQ(pcm.size(), 20u);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Of the 25 pieces the first five, 0 to 4, were pushed out by newer ones. Frame 0
        // therefore holds piece 5 and frame 19 holds piece 24.
        EXPECT_EQ(pcm[i].payload, plat::Data(4, uint8_t(i + 5)));
        EXPECT_EQ(pcm[i].words[3], 4u);
    }
}

TEST(ZKDPFImageSender, OldSenderDestroyedLateLeavesTheNewOnesAudio) {
    Session first;
    first.connected(2);
    first.accepted();
    {
        FakeProjector secondFake;
        auto secondDelegate = std::make_shared<RecordingDelegate>();
        auto second = ZKDPFImageSender::create(secondFake.port());
        second->setApplicationDelegate(secondDelegate);
        second->connectToProjector(projectorAt("127.0.0.1", "2"));
        ASSERT_TRUE(secondFake.waitForFrames(2));
        second->requestForAutoScreenAssign();
        // The fake's answer to the request is the second event, behind "connected". From then on
        // the second sender can send audio, which is the state the first sender's destruction must
        // not disturb.
        ASSERT_TRUE(secondDelegate->waitForEvents(2));

        // Destroys the first sender while the second is connected and accepted. Whatever it stops
        // on its way out must be its own: the audio sent next still has to reach the second fake.
        first.sender.reset();
        second->sendPCMData(support::bytesOf("still flowing"));
        first.clock.advance(0);
        ASSERT_TRUE(secondFake.waitFor([&] { return secondFake.framesWithFormat(kPCM).size() == 1; }));
    }
}

TEST(ZKDPFImageSender, CurrentSession) {
    Session session;
    session.connected(2);
    ZKDPFImageSender::endCurrentSession();  // none: nothing happens
    EXPECT_FALSE(ZKDPFImageSender::isCurrentlyAbleToSend());

    ZKDPFImageSender::beginSessionWithSender(session.sender);
    EXPECT_EQ(ZKDPFImageSender::currentSessionSender(), session.sender);
    ZKDPFImageSender::endCurrentSession();
    EXPECT_FALSE(ZKDPFImageSender::isCurrentlyAbleToSend());
    EXPECT_TRUE(session.fake.waitForDisconnection());
    // The session object still holds its delegate, so an expired pointer here means that the
    // sender let go of it and not that the delegate was destroyed.
    EXPECT_TRUE(session.sender->applicationDelegate().expired());
}

// A receiver that never answers: the connection gives up after 5 s of clock time.
TEST(ZKDPFImageSenderNetns, ConnectTimeOutReportsOnlyTheDisconnection) {
    TestHome home;
    ManualClock clock;
    support::NetNamespace space;
    // The address resolves to a link-layer address nobody has: the connect's packets vanish.
    space.ip({"link", "add", "sink0", "type", "veth", "peer", "name", "sink1"});
    space.ip({"addr", "add", "10.77.0.1/24", "dev", "sink0"});
    space.ip({"link", "set", "sink0", "up"});
    // Both ends of the pair have to be up, because a veth end has no carrier while its peer is
    // down.
    space.ip({"link", "set", "sink1", "up"});
    // The permanent entry spares the kernel an address lookup. An unanswered lookup would make the
    // connect fail with an unreachable host, before the time-out under test.
    space.ip({"neigh", "add", "10.77.0.2", "lladdr", "02:00:00:00:00:fa", "dev", "sink0", "nud", "permanent"});
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sender = ZKDPFImageSender::create();
    sender->setApplicationDelegate(delegate);
    {
        // Only the start of the connection needs to be inside. A socket belongs to the namespace
        // it was created in and stays there after the scope ends.
        support::NetNamespace::Enter inside(space);
        sender->connectToProjector(projectorAt("10.77.0.2", "2"));
    }
    // 4.9 and 0.1 add up to the limit of 5 s, so the pair checks that nothing is reported early
    // and that the report then comes without further time passing.
    clock.advance(4.9);
    EXPECT_TRUE(delegate->events().empty());
    clock.advance(0.1);
    ASSERT_TRUE(delegate->waitForEvents(1));
    // A time-out gives only the disconnection. The "refused" event belongs to a port that turns
    // the connection down.
    EXPECT_EQ(delegate->events(), Events{"disconnected with error"});
}

// A projector whose link goes down without a close is reported disconnected within 15 s of real
// time, while nothing is being sent.
TEST(ZKDPFImageSenderNetns, ProjectorGoneSilentIsReportedWithinFifteenSeconds) {
    TestHome home;
    ManualClock clock;  // no heartbeat goes out: only the connection's own probes notice
    support::BridgedHosts hosts(2);
    // Held by pointer because the fake has to be created inside the host's namespace and yet live
    // on after that block.
    std::unique_ptr<FakeProjector> fake;
    {
        support::NetNamespace::Enter inside(hosts.host(0));
        fake = std::make_unique<FakeProjector>(FakeProjector::Options{.bindAddress = hosts.address(0)});
    }
    auto delegate = std::make_shared<RecordingDelegate>();
    auto sender = ZKDPFImageSender::create(fake->port());
    sender->setApplicationDelegate(delegate);
    {
        support::NetNamespace::Enter inside(hosts.host(1));
        sender->connectToProjector(projectorAt(hosts.address(0), "2"));
    }
    ASSERT_TRUE(delegate->waitForEvents(1));
    ASSERT_TRUE(fake->waitForConnection());

    // Taking down the projector's own link keeps any closing packet from reaching the sender, so
    // the connection simply goes quiet.
    hosts.host(0).ip({"link", "set", "eth0", "down"});
    // Measured in real time, since the system's connection probes do not follow the manual clock.
    const auto start = std::chrono::steady_clock::now();
    // Waits longer than the 15 s allowed, so a report that is somewhat late fails below with the
    // measured time instead of as a missing event.
    ASSERT_TRUE(waitUntil([&] { return delegate->events().size() >= 2; }, 20.0));
    EXPECT_LE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
    EXPECT_EQ(delegate->events(), (Events{"connected", "disconnected with error"}));
    ZKDPFImageSender::resetForTesting();
}

}  // namespace
