// The sender against the fake receiver over loopback TLS.

#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "platform/services/cast/CastError.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/services/cast/tests/CastRecorder.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

using namespace plat::cast;
using casttest::CastRecorder;
using support::FakeCastReceiver;

namespace {

const std::string kAppID = "4F8B3483";
const std::string kCustomNamespace = "urn:x-cast:com.zorkon.lumora";

// A sender for one fake receiver together with the recorder of its reports. The recorder is
// declared first, so the manager, whose delegate it is, is released before it.
struct Session {
    std::shared_ptr<CastRecorder> recorder = std::make_shared<CastRecorder>();
    std::shared_ptr<DeviceManager> manager;

    explicit Session(const FakeCastReceiver& fake) {
        manager = DeviceManager::create(Device{"fakecast0001", "Fake Cast", "127.0.0.1", fake.port(), "Fake Cast"},
                                        "com.zorkon.lumora");
        manager->setDelegate(recorder);
    }

    // A failed ASSERT leaves just this function, not the test that called it. Callers that must
    // not go on wrap the call in ASSERT_NO_FATAL_FAILURE, as connectAndLaunch() does.
    void connect() {
        manager->connect();
        ASSERT_TRUE(recorder->waitFor("connected"));
    }

    void connectAndLaunch() {
        ASSERT_NO_FATAL_FAILURE(connect());
        manager->launchApplication(kAppID);
        ASSERT_TRUE(recorder->waitFor("launched " + kAppID));
    }
};

}  // namespace

TEST(CastDeviceManager, ConnectsLaunchesTalksAndLoadsMedia) {
    // With a manual clock the stream positions below can be compared to exact values.
    plat::testing::ManualClock clock;
    FakeCastReceiver fake;
    Session session(fake);
    auto text = std::make_shared<TextChannel>(kCustomNamespace, session.recorder);
    auto media = std::make_shared<MediaControlChannel>(session.recorder);
    session.manager->addChannel(text);
    session.manager->addChannel(media);

    session.connectAndLaunch();
    EXPECT_EQ(session.recorder->sessionID, fake.sessionID());
    EXPECT_EQ(session.manager->applicationMetadata()->transportID, fake.transportID());
    // The launch may be reported before the second CONNECT has reached the fake, hence the wait.
    // The check on the last received message shows that this one went to the application's
    // transport.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return fake.typesOn(kConnectionNamespace).size() == 2; }));
    EXPECT_EQ(fake.typesOn(kConnectionNamespace), (std::vector<std::string>{"CONNECT", "CONNECT"}));
    EXPECT_EQ(fake.received().back().destinationId, fake.transportID());
    // GET_STATUS comes from connecting, LAUNCH from the test's own request.
    EXPECT_EQ(fake.typesOn(kReceiverNamespace), (std::vector<std::string>{"GET_STATUS", "LAUNCH"}));
    EXPECT_TRUE(text->isConnected());

    // A custom text arrives byte for byte, and the application's texts come back.
    const std::string payload =
        R"({"jsonrpc":"2.0","method":"display","params":{"url":"http://127.0.0.1:8080"},"id":0})";
    ASSERT_TRUE(text->sendTextMessage(payload));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !fake.payloadsOn(kCustomNamespace).empty(); }));
    EXPECT_EQ(fake.payloadsOn(kCustomNamespace), std::vector<std::string>{payload});
    fake.sendApplicationMessage(kCustomNamespace, "hello sender");
    ASSERT_TRUE(session.recorder->waitFor("text hello sender")) << session.recorder->history();

    MediaInformation item;
    item.contentID = "http://127.0.0.1:9/movie.mp4";
    item.contentType = "video/mp4";
    item.metadata.setString(kMetadataKeyTitle, "Movie");
    long load = media->loadMedia(item, true, 0.0);
    ASSERT_NE(load, MediaControlChannel::kInvalidRequestID) << session.recorder->history();
    ASSERT_TRUE(session.recorder->waitFor("loaded 1"));
    ASSERT_TRUE(media->mediaStatus());
    EXPECT_EQ(media->mediaStatus()->playerState, MediaPlayerState::Playing);
    EXPECT_EQ(media->mediaStatus()->mediaInformation.streamDuration, 60.0);
    EXPECT_EQ(media->mediaStatus()->mediaInformation.metadata.stringForKey(kMetadataKeyTitle), "Movie");
    // Playback started at 0 with the item playing, so 2.5 seconds on the clock move the estimate
    // to 2.5 without a new status.
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 2.5);

    media->seekToTimeInterval(10.0, MediaResumeState::Pause);
    ASSERT_TRUE(
        plat::testing::waitUntil([&] { return media->mediaStatus()->playerState == MediaPlayerState::Paused; }));
    // A paused item stands still: after 3 more seconds the estimate is 10, not 13.
    clock.advance(3.0);
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 10.0);
    auto mediaTypes = fake.typesOn(kMediaNamespace);
    // The pause travels inside the SEEK request; no separate PAUSE is sent.
    EXPECT_EQ(mediaTypes, (std::vector<std::string>{"LOAD", "SEEK"}));

    session.manager->leaveApplication();
    ASSERT_TRUE(session.recorder->waitFor("application disconnected"));
    EXPECT_FALSE(text->isConnected());
    // Leaving disconnects the channels, so a media request is turned down at once by its return
    // value.
    EXPECT_EQ(media->play(), MediaControlChannel::kInvalidRequestID);
    // The third message in this namespace, after the two CONNECTs, is the CLOSE for the
    // application; the connection to the device stays up.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return fake.typesOn(kConnectionNamespace).size() == 3; }));
    EXPECT_EQ(fake.typesOn(kConnectionNamespace).back(), "CLOSE");
    EXPECT_EQ(fake.runningApplication(), kAppID);  // leaving keeps it running

    // Stopping works although this sender has already left the application.
    session.manager->stopApplication();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return fake.runningApplication().empty(); }));
    EXPECT_EQ(fake.typesOn(kReceiverNamespace).back(), "STOP");

    // Switched off: one disconnect report, with the reason.
    fake.stop();
    // The trailing space restricts the match to disconnects that carry an error code. "application
    // disconnected" does not count, because the text has to start with the prefix.
    auto disconnects = [&] {
        return std::count_if(session.recorder->events.begin(), session.recorder->events.end(),
                             [](const std::string& event) { return event.rfind("disconnected ", 0) == 0; });
    };
    ASSERT_TRUE(plat::testing::waitUntil([&] { return disconnects() > 0; }));
    // The condition never holds, so this just lets 0.2 seconds pass in which a second report could
    // still turn up.
    plat::testing::waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(disconnects(), 1);
    EXPECT_FALSE(session.manager->isConnected());
    // Covers all the callbacks of this test, since the recorder's flag is never reset.
    EXPECT_FALSE(session.recorder->offMain);
}

TEST(CastDeviceManager, LaunchingARunningApplicationJoinsItAndFailuresAreReported) {
    FakeCastReceiver::Options options;
    options.failingApplications = {"BADBAD00"};
    FakeCastReceiver fake(options);
    Session first(fake);
    first.connectAndLaunch();

    Session second(fake);
    second.manager->connect();
    ASSERT_TRUE(second.recorder->waitFor("connected"));
    ASSERT_TRUE(second.manager->joinApplication(kAppID));
    ASSERT_TRUE(second.recorder->waitFor("joined " + kAppID));
    // Equal session IDs show that the second sender joined the running application and did not
    // start another.
    EXPECT_EQ(second.recorder->sessionID, first.recorder->sessionID);

    // This failure concerns the application alone; the second sender's connection is used again
    // right below.
    second.manager->launchApplication("BADBAD00", true);
    ASSERT_TRUE(second.recorder->waitFor("failed to connect to application " +
                                         std::to_string(long(CastErrorCode::LaunchFailed))));

    // Stopped by the other sender: the first hears that its application went away.
    second.manager->stopApplication();
    EXPECT_TRUE(first.recorder->waitFor("application disconnected " +
                                        std::to_string(long(CastErrorCode::ApplicationNotRunning))));
    // The application is gone by now, so the refusal arrives through the delegate, with the same
    // code that the first sender got.
    second.manager->joinApplication(kAppID);
    EXPECT_TRUE(second.recorder->waitFor("failed to connect to application " +
                                         std::to_string(long(CastErrorCode::ApplicationNotRunning))));
}

// A launch the device never answers fails at its bound, not before, as a refused one; the
// connection stays and the next launch goes through.
TEST(CastDeviceManager, AnUnansweredLaunchFailsAtItsBoundAndTheConnectionStays) {
    plat::testing::ManualClock clock;
    FakeCastReceiver fake;
    fake.setLaunchAnswer(kAppID, FakeCastReceiver::LaunchAnswer::Silent);
    Session session(fake);
    ASSERT_NO_FATAL_FAILURE(session.connect());
    ASSERT_TRUE(session.manager->launchApplication(kAppID, true));
    const std::string failed = "failed to connect to application " + std::to_string(long(CastErrorCode::LaunchFailed));
    // The clock moves one second at a time so that pings are answered on the way; one jump over
    // the whole timeout could end the connection through the heartbeat instead. At the start of
    // each round exactly `second` seconds have passed and no failure may be there; after the last
    // round the bound is reached.
    for (int second = 0; second < int(DeviceManager::kLaunchTimeout); ++second) {
        ASSERT_FALSE(session.recorder->has(failed)) << "at " << second << " s";
        clock.advance(1.0);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return !session.manager->isAwaitingHeartbeat(); }));
    }
    ASSERT_TRUE(session.recorder->waitFor(failed)) << session.recorder->history();
    // The launch fails once and leaves the connection open, so the next launch can use it without
    // connecting again.
    EXPECT_EQ(session.recorder->count(failed), 1);
    EXPECT_TRUE(session.manager->isConnected());

    fake.setLaunchAnswer(kAppID, FakeCastReceiver::LaunchAnswer::Launches);
    ASSERT_TRUE(session.manager->launchApplication(kAppID, true));
    EXPECT_TRUE(session.recorder->waitFor("launched " + kAppID)) << session.recorder->history();
}

// A launch of an application that runs from before is completed by the new session, not by the
// status answered late to the request made at connect, which still lists the old one.
TEST(CastDeviceManager, ALaunchIsCompletedByItsOwnAnswerNotByAnEarlierStatus) {
    FakeCastReceiver::Options options;
    options.statusAnswersLate = true;
    FakeCastReceiver fake(options);
    {
        // Leaves an application running for the second half of the test: disconnect() ends the
        // sender's connection but does not stop the application.
        Session earlier(fake);
        earlier.connect();
        ASSERT_TRUE(earlier.manager->launchApplication(kAppID, true));
        ASSERT_TRUE(earlier.recorder->waitFor("launched " + kAppID)) << earlier.recorder->history();
        earlier.manager->disconnect();
    }
    // The session that the late status will still list.
    const std::string before = fake.sessionID();

    Session session(fake);
    session.connect();
    // With true the running application is started anew, as the changed session ID below shows.
    ASSERT_TRUE(session.manager->launchApplication(kAppID, true));
    ASSERT_TRUE(session.recorder->waitFor("launched " + kAppID)) << session.recorder->history();
    ASSERT_NE(fake.sessionID(), before);
    EXPECT_EQ(session.recorder->sessionID, fake.sessionID());
    EXPECT_EQ(session.manager->applicationMetadata()->transportID, fake.transportID());
    EXPECT_EQ(session.recorder->count("launched " + kAppID), 1);
    // Gives a late status 0.2 seconds to arrive. Taking its old session for the current one would
    // show up as a lost application or as a second launch event.
    plat::testing::waitUntil([] { return false; }, 0.2);
    EXPECT_FALSE(
        session.recorder->has("application disconnected " + std::to_string(long(CastErrorCode::ApplicationNotRunning))))
        << session.recorder->history();
    // A CONNECT to the replaced session would be recorded as sent to an application that was not
    // running.
    for (const auto& connect : fake.applicationConnects()) {
        EXPECT_TRUE(connect.running) << connect.transportID;
    }
}

// A disconnect says goodbye to the application and to the device, then ends TLS with its
// close_notify before the TCP end: every time, not only when the socket happens to be idle.
TEST(CastDeviceManager, DisconnectingDeliversBothClosesAndTheCloseNotify) {
    plat::testing::ManualClock clock;
    FakeCastReceiver fake;
    constexpr size_t kDisconnects = 50;
    // All rounds share one fake, whose records add up: after round n it has seen n ended
    // connections and 2 * n CLOSE messages.
    for (size_t round = 1; round <= kDisconnects; ++round) {
        SCOPED_TRACE(::testing::Message() << "disconnect " << round);
        Session session(fake);
        ASSERT_NO_FATAL_FAILURE(session.connect());
        // The first round starts the application; as disconnecting leaves it running, the later
        // rounds join it.
        if (round == 1) {
            session.manager->launchApplication(kAppID);
        } else {
            session.manager->joinApplication(kAppID);
        }
        ASSERT_TRUE(session.recorder->waitFor((round == 1 ? "launched " : "joined ") + kAppID));
        // Read while still connected, to be compared with the CLOSE messages afterwards.
        const std::string transport = session.manager->applicationMetadata()->transportID;
        session.manager->disconnect();
        // Once the fake has seen the connection end, whatever was delivered on it has been
        // received, so the checks below need no waits of their own.
        ASSERT_TRUE(plat::testing::waitUntil([&] { return fake.connectionsEnded() == round; }));

        std::vector<std::string> closes;
        for (const auto& message : fake.received()) {
            if (message.nameSpace == kConnectionNamespace && message.payloadUtf8.find("CLOSE") != std::string::npos) {
                closes.push_back(message.destinationId);
            }
        }
        // In round 3 there are 6 in all, and indexes 4 and 5 belong to this round: the
        // application's CLOSE comes first, the device's second.
        ASSERT_EQ(closes.size(), 2 * round);
        EXPECT_EQ(closes[2 * round - 2], transport);
        EXPECT_EQ(closes[2 * round - 1], kReceiverID);
        EXPECT_EQ(fake.endings().back(), "close_notify");
    }
}

TEST(CastDeviceManager, VolumeReachesTheDeviceAndComesBackInTheStatus) {
    FakeCastReceiver fake;
    Session session(fake);
    session.manager->connect();
    // The status that follows the connection brings the starting level.
    ASSERT_TRUE(session.recorder->waitFor("volume 100"));
    session.manager->setVolume(1.7f);
    // GET_STATUS is the first message and the volume request the second. Waiting for both makes
    // sure that 1.7 has reached the device before 0.3 is set.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return fake.typesOn(kReceiverNamespace).size() == 2; }));
    session.manager->setVolume(0.3f);
    ASSERT_TRUE(session.recorder->waitFor("volume 30"));
    EXPECT_FLOAT_EQ(session.manager->deviceVolume(), 0.3f);
    EXPECT_EQ(session.recorder->count("volume 100"), 1);  // 1.7 was clamped to the level it already had
}

TEST(CastDeviceManager, UnansweredPingEndsTheConnection) {
    plat::testing::ManualClock clock;
    FakeCastReceiver fake;
    Session session(fake);
    ASSERT_NO_FATAL_FAILURE(session.connect());

    auto pings = [&] { return fake.typesOn(kHeartbeatNamespace).size(); };
    auto answered = [&] { return !session.manager->isAwaitingHeartbeat(); };
    clock.advance(DeviceManager::kHeartbeatInterval);
    // Two waits are needed: the ping has to reach the fake, and its answer has to reach the
    // manager. Moving the clock on before the answer is handled would make the next tick find the
    // ping unanswered.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return pings() == 1; }));
    ASSERT_TRUE(plat::testing::waitUntil(answered));
    clock.advance(DeviceManager::kHeartbeatInterval);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return pings() == 2; }));
    ASSERT_TRUE(plat::testing::waitUntil(answered));
    EXPECT_TRUE(session.manager->isConnected());

    // The third ping is received but not answered. That alone ends nothing, even after 0.2 real
    // seconds; the tick one interval later finds it still open and disconnects.
    fake.setAnswerPings(false);
    clock.advance(DeviceManager::kHeartbeatInterval);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return pings() == 3; }));
    plat::testing::waitUntil([] { return false; }, 0.2);
    EXPECT_TRUE(session.manager->isConnected());
    clock.advance(DeviceManager::kHeartbeatInterval);
    EXPECT_TRUE(session.recorder->waitFor("disconnected " + std::to_string(long(CastErrorCode::HeartbeatTimeout))));
    EXPECT_FALSE(session.manager->isConnected());
}

// The main thread is held up in a wait, which moves the manual clock, until the second ping is due:
// the first ping goes out late, right before the second tick, and that tick must not judge it.
TEST(CastDeviceManager, APingSentLateIsNotJudgedAtTheNextTickThatFollowsAtOnce) {
    plat::testing::ManualClock clock;
    FakeCastReceiver fake;
    Session session(fake);
    ASSERT_NO_FATAL_FAILURE(session.connect());
    fake.setAnswerPings(false);

    plat::Semaphore held;
    // The signal comes from a global queue because the main thread is blocked in wait() and runs
    // nothing of its own until then.
    plat::DispatchQueue::global().after(2 * DeviceManager::kHeartbeatInterval, [&] { held.signal(); });
    held.wait();
    // Confirms that the wait itself moved the clock by two intervals, so both ticks are due as
    // soon as the main thread runs again.
    ASSERT_EQ(clock.now(), 2 * DeviceManager::kHeartbeatInterval);
    auto pings = [&] { return fake.typesOn(kHeartbeatNamespace).size(); };
    // Also stops at a disconnect, so that a ping judged too early is reported by the assertion
    // below, with the history, and not as a wait that ran out.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return pings() == 1 || !session.manager->isConnected(); }));
    plat::testing::waitUntil([] { return false; }, 0.2);
    ASSERT_TRUE(session.manager->isConnected()) << session.recorder->history();

    // Now a whole interval has passed since the ping, so this tick may judge it and end the
    // connection.
    clock.advance(DeviceManager::kHeartbeatInterval);
    EXPECT_TRUE(session.recorder->waitFor("disconnected " + std::to_string(long(CastErrorCode::HeartbeatTimeout))));
    // The second tick sent no ping of its own while the first was open.
    EXPECT_EQ(pings(), 1u);
}

TEST(CastDeviceManager, MalformedFramesCloseTheConnection) {
    // 0x00100000 announces 1048576 bytes, well over the bound of 65536. The second frame is
    // complete with its 4 bytes, but inside it 0x12 0x09 announces a 9-byte string of which
    // nothing follows, so the record is what fails.
    const std::vector<std::pair<std::string, plat::Data>> cases = {
        {"length over 64 KiB", {0x00, 0x10, 0x00, 0x00, 0x01, 0x02}},
        {"record cut short", {0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x12, 0x09}},
    };
    for (const auto& [name, bytes] : cases) {
        // Each case ends its connection, so the next one starts with a new fake and a new session.
        FakeCastReceiver fake;
        Session session(fake);
        session.manager->connect();
        ASSERT_TRUE(session.recorder->waitFor("connected")) << name;
        fake.sendRawBytes(bytes);
        EXPECT_TRUE(session.recorder->waitFor("disconnected " + std::to_string(long(CastErrorCode::MalformedMessage))))
            << name;
        // The sender has to end the connection on its side too, not just report it.
        EXPECT_TRUE(plat::testing::waitUntil([&] { return fake.openConnections() == 0; })) << name;
    }
}

TEST(CastDeviceManager, NoDeviceListeningFailsToConnect) {
    uint16_t port;
    {
        // The fake is destroyed at the end of this block, which leaves a port number with no fake
        // behind it.
        FakeCastReceiver gone;
        port = gone.port();
    }
    auto recorder = std::make_shared<CastRecorder>();
    auto manager = DeviceManager::create(Device{"x", "Gone", "127.0.0.1", port, "Gone"}, "com.zorkon.lumora");
    manager->setDelegate(recorder);
    manager->connect();
    // Waits for any error and not for one event text, because the code in that text is not what
    // this test is about.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !recorder->errors.empty(); }));
    // rfind with position 0 tests for a prefix. As the first event it also shows that no
    // "connected" was reported before the failure.
    EXPECT_EQ(recorder->events.front().rfind("failed to connect", 0), 0u);
    EXPECT_FALSE(manager->isConnected());
    // Without a connection the request is refused by its return value.
    EXPECT_FALSE(manager->launchApplication(kAppID));
}
