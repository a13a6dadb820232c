// The screen-box transmitter against a fake box on loopback: the box's own JSON-RPC endpoint, the
// MJPEG stream it pulls, the media file it fetches and the player notifications it posts back.
// Traffic is real; the heartbeat runs on the manual clock.

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKLocalMediaHttpConnection.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "app/sending/tests/SlowReceiver.h"
#include "platform/core/Farewells.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using support::FakeScreenBox;
using support::runProcess;

// The params of a message as jq prints them.
std::string paramsOf(const FakeScreenBox::Message& message) {
    // The result ends in the newline jq prints after each value, so expected strings carry it too,
    // such as {"time":65} followed by a newline.
    return runProcess({"jq", "-c", ".params"}, message.body).out;
}

// Filled by the session's callbacks, one entry per call and in call order, so a test can check
// what happened, how often and in which sequence.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::optional<plat::Error>> errors;
    // Durations and playback positions share this list. A duration of 120 followed by a time of 42
    // reads {120, 42}, and the matching entries in events tell which is which.
    std::vector<int64_t> times;
    std::vector<std::thread::id> timeThreads;
    std::vector<float> levels;
};

// A connected-or-not transmitter, the fake box and a private home with Wi-Fi on loopback.
struct ScreenBoxSession {
    // Runs after the members are built, so the transmitter already exists when the setting is
    // written. Tests rely on the setting being looked up later, when a display or a playback
    // starts, and rewrite it to get a failure there.
    ScreenBoxSession() { home.writeConfig(wifi("lo")); }

    static plat::Value wifi(const std::string& interface) {
        plat::Value settings(Json::objectValue);
        settings["wifiInterface"] = interface;
        return settings;
    }

    // Makes a new device object on every call, pointing at the fake box's current port, so two
    // connects in one session do not share a device.
    std::shared_ptr<ZKScreenDevice> device() const {
        ZKScreenDevice::Service service;
        service.name = "Box";
        service.addresses = {"127.0.0.1"};
        service.port = box.port();
        return ZKScreenDevice::create(nullptr, service, {});
    }

    // Connects and waits for the answer; true on success. The failure callback stays with the
    // connection, so it records into the session, never into this call's frame.
    bool connect() {
        // Remembers where this attempt's event will land, because earlier events, such as those of
        // a failed heartbeat, may still be in the list when a test connects again.
        const size_t before = record.events.size();
        transmitter->connectToRemoteDevice(
            device(), [this](const auto&) { record.events.push_back("connected"); },
            [this](const std::optional<plat::Error>& error, const auto& receiver) {
                // The suffix tells two failures apart: a lost connection passes the receiver
                // along, and the heartbeat test expects exactly "connect failed with receiver".
                record.events.push_back("connect failed" + std::string(receiver ? " with receiver" : ""));
                record.errors.push_back(error);
            },
            plat::Value());
        // The wait's own result is not needed. If it times out the list has not grown, and the
        // size check below turns that into false before the new entry is read.
        plat::testing::waitUntil([&] { return record.events.size() > before; });
        const bool connected = record.events.size() > before && record.events[before] == "connected";
        // Removes the answer, good or bad, so tests compare only what comes afterwards. A failed
        // connect still leaves its error in record.errors, which is where tests look for the code.
        record.events.resize(before);
        return connected;
    }

    // Opens the display; true on success. The failure, if any, is recorded.
    bool startDisplay() {
        // Also works on a display that is already open: the success callback is called again, so
        // the event count grows and the result is true without a second request to the box.
        const size_t before = record.events.size();
        transmitter->startWifi([this] { record.events.push_back("display open"); },
                               [this](const std::optional<plat::Error>& error) {
                                   record.events.push_back("display failed");
                                   record.errors.push_back(error);
                               },
                               [this] { record.events.push_back("display closed"); }, plat::Value());
        plat::testing::waitUntil([&] { return record.events.size() > before; });
        const bool started = record.events.size() > before && record.events[before] == "display open";
        // Only a success is erased. After a failure the "display failed" event and its error both
        // stay, while after a success a later stop leaves just {"display closed"}.
        if (started) {
            record.events.resize(before);
        }
        return started;
    }

    // Returns without waiting for anything. The callbacks write into the session's record, so it
    // has to outlive the playback, and the caller must wait for the box's "play" or fetch before
    // checking it.
    void play(const plat::URL& url) {
        transmitter->playMediaWithURL(
            url, true, std::nullopt, [this](const auto&) { record.events.push_back("loadstart"); },
            [this](const std::optional<plat::Error>& error, const auto&) {
                record.events.push_back("media failed");
                record.errors.push_back(error);
            },
            [this](int64_t seconds) {
                record.events.push_back("duration");
                record.times.push_back(seconds);
                // Keeps the calling thread so a test can prove that progress arrives on the thread
                // that runs the main queue, not on the one that received the notification.
                record.timeThreads.push_back(std::this_thread::get_id());
            },
            [this](int64_t seconds) {
                record.events.push_back("time");
                record.times.push_back(seconds);
                record.timeThreads.push_back(std::this_thread::get_id());
            },
            [this](const auto&) { record.events.push_back("end"); });
    }

    // The wait counts every "play" since the session began, so it is already met on a second call;
    // a test that plays twice must wait for two itself. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void playWebVideo() {
        play(*plat::URL::parse("http://media.example/clip.mp4"));
        ASSERT_TRUE(box.waitForMessages("play", 1));
    }

    // Posts a player notification and runs the main queue until what it caused has happened.
    int notify(const std::string& method, const plat::Value& params) {
        // The status shows whether anyone was listening: 404 from a connected transmitter, which
        // takes the notification but does not answer it, and 0 when no HTTP answer came back at
        // all.
        int status = box.notify(method, params);
        plat::testing::runOnMain([] {});
        return status;
    }

    // Members are built from top to bottom and destroyed in reverse, so the home, the manual clock
    // and the box are in place before the transmitter is created and still there when the session
    // releases it.
    TestHome home;
    plat::testing::ManualClock clock;
    FakeScreenBox box;
    std::shared_ptr<ZKScreenDataTransmitter> transmitter = ZKScreenDataTransmitter::create();
    Recorder record;
};

// Builds the one-member params the player notifications carry: object("duration", 10) gives
// {"duration":10}.
plat::Value object(const std::string& name, const plat::Value& value) {
    plat::Value result(Json::objectValue);
    result[name] = value;
    return result;
}

TEST(ScreenDataTransmitter, ConnectsOnAnEmptyAnswerAndBeatsEveryFiveSeconds) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    EXPECT_NE(session.transmitter->connectedDevice(), nullptr);
    auto connects = session.box.messagesNamed("connect");
    ASSERT_EQ(connects.size(), 1u);
    // In JSON-RPC a message without an id is a notification and gets no result, so connecting has
    // to succeed on an empty answer. The "display" request does carry an id.
    EXPECT_FALSE(connects[0].id);

    // The first beat comes with the connection, before the clock moves, and is the starting point
    // for the intervals below.
    ASSERT_TRUE(session.box.waitForMessages("heartbeat", 1));
    for (size_t beats = 2; beats <= 4; ++beats) {
        // Stops just short of the period to show that no beat comes early, then completes the five
        // seconds. Beats 2, 3 and 4 fall at 5, 10 and 15 seconds, which gives the 15 seconds
        // between the first and the last. Waiting for each beat keeps the next advance from
        // overtaking it.
        session.clock.advance(4.9);
        EXPECT_EQ(session.box.messagesNamed("heartbeat").size(), beats - 1);
        session.clock.advance(0.1);
        ASSERT_TRUE(session.box.waitForMessages("heartbeat", beats));
    }
    auto beats = session.box.messagesNamed("heartbeat");
    EXPECT_DOUBLE_EQ(beats[3].arrival - beats[0].arrival, 15.0);

    // The count belongs to the whole process, not to this session, so the test compares against a
    // starting value instead of zero.
    const int farewells = plat::Farewells::pending();
    session.transmitter->disconnectRemoteDevice();
    EXPECT_EQ(plat::Farewells::pending(), farewells + 1) << "a quit waits for the goodbye";
    ASSERT_TRUE(session.box.waitForMessages("disconnect", 1));
    EXPECT_TRUE(plat::testing::waitUntil([&] { return plat::Farewells::pending() == farewells; }))
        << "until the box has it";
    // Ten seconds would be two more beats. The count staying at 4 shows that disconnecting also
    // ended the heartbeat.
    session.clock.advance(10.0);
    EXPECT_EQ(session.box.messagesNamed("heartbeat").size(), 4u);
}

// However the screens end a session (display first or connection first, then the release), the box
// hears one goodbye: "stop_display" while a display runs, then "disconnect", each once.
TEST(ScreenDataTransmitter, EachSessionEndsWithOneGoodbye) {
    struct Case {
        std::string name;
        bool display;
        bool disconnectFirst;
        std::vector<std::string> goodbye;
    };
    const std::vector<Case> cases = {
        {"display, disconnect first", true, true, {"stop_display", "disconnect"}},
        {"display, stop first", true, false, {"stop_display", "disconnect"}},
        {"no display", false, true, {"disconnect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenBoxSession session;
        ASSERT_TRUE(session.connect());
        if (c.display) {
            ASSERT_TRUE(session.startDisplay());
        }
        // Heartbeats are left out because they come on their own schedule and could fall between
        // the goodbye messages.
        const auto said = [&] {
            std::vector<std::string> methods;
            for (const auto& message : session.box.messages()) {
                if (message.method != "heartbeat") {
                    methods.push_back(message.method);
                }
            }
            return methods;
        };
        // Marks where the goodbye starts. With a display the box has already heard "connect" and
        // "display", so the comparison begins at index 2; without one it begins at 1.
        const size_t before = said().size();
        if (c.disconnectFirst) {
            session.transmitter->disconnectRemoteDevice();
            session.transmitter->stopWifiDisplay();
        } else {
            session.transmitter->stopWifiDisplay();
            session.transmitter->disconnectRemoteDevice();
        }
        // Dropping the last reference held here is the third way to end a session and must not add
        // another goodbye after the two calls above.
        session.transmitter.reset();
        ASSERT_TRUE(session.box.waitForMessages("disconnect", 1));
        // Once no farewell is pending, a repeated "stop_display" or "disconnect" would already be
        // in the list, so the exact comparison below can catch it.
        EXPECT_TRUE(plat::testing::waitUntil([] { return plat::Farewells::pending() == 0; }));
        const auto all = said();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.goodbye);
    }
}

TEST(ScreenDataTransmitter, ConnectFailsForOtherReceiversAndFailedAnswers) {
    ScreenBoxSession session;
    bool failed = false;
    // A receiver of another kind is turned down before the call returns. That is why failed is
    // checked without waiting and the callback may refer to local variables.
    session.transmitter->connectToRemoteDevice(
        ZKChromecastDevice::create(plat::cast::Device{"cc", "TV", "127.0.0.1", 8009, "TV._googlecast._tcp"}),
        [](const auto&) { FAIL() << "connected to a Chromecast"; },
        [&](const std::optional<plat::Error>& error, const auto&) {
            failed = true;
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, kZKScreenDataTransmitterErrorDomain);
            EXPECT_EQ(error->code, 1003);
            EXPECT_EQ(error->localizedDescription, "");
        },
        plat::Value());
    EXPECT_TRUE(failed);
    EXPECT_EQ(session.transmitter->connectedDevice(), nullptr);

    session.box.setAnswer("connect", FakeScreenBox::Answer::Fail);
    EXPECT_FALSE(session.connect());
    // connect() has erased its event, so the error is the remaining trace of the failure.
    ASSERT_EQ(session.record.errors.size(), 1u);
    EXPECT_NE(session.record.errors[0]->domain, kZKScreenDataTransmitterErrorDomain);  // the client's own
    EXPECT_EQ(session.transmitter->connectedDevice(), nullptr);
    // The heartbeat starts only after a successful connect, so a refused one must leave the box
    // without a single beat.
    EXPECT_TRUE(session.box.messagesNamed("heartbeat").empty());
}

TEST(ScreenDataTransmitter, DisplayStreamsTheFramesToTheBox) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    ASSERT_TRUE(session.startDisplay());
    EXPECT_TRUE(session.transmitter->isWIFIDisplayOn());
    auto displays = session.box.messagesNamed("display");
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_TRUE(displays[0].id);
    EXPECT_EQ(paramsOf(displays[0]),
              "{\"url\":\"http://127.0.0.1:" + std::to_string(session.transmitter->mjpegServerPort()) + "\"}\n");

    std::vector<plat::Data> sent;
    for (unsigned i = 0; i < 4; ++i) {
        // The sizes run from 20000 to 35000 bytes in steps of 5000, each with its own seed, so a
        // frame that was cut, swapped or merged with its neighbour would not compare equal.
        sent.push_back(support::randomBytes(20000 + i * 5000, i));
        session.transmitter->sendImageWithData(sent.back());
        // Each frame must arrive before the next is sent. A newer picture may replace one that has
        // not gone out yet, so sending all four at once could deliver fewer.
        ASSERT_TRUE(session.box.waitFor([&] { return session.box.frameCount() == i + 1; })) << i;
    }
    EXPECT_EQ(session.box.frames(), sent);

    ASSERT_TRUE(session.startDisplay());  // already open: no second "display"
    EXPECT_EQ(session.box.messagesNamed("display").size(), 1u);

    session.transmitter->stopWifiDisplay();
    EXPECT_FALSE(session.transmitter->isWIFIDisplayOn());
    // Stopping on purpose reports "display closed" and not "display failed". The two successful
    // starts left no events because startDisplay() erased them.
    EXPECT_EQ(session.record.events, std::vector<std::string>{"display closed"});
    ASSERT_TRUE(session.box.waitForMessages("stop_display", 1));
    EXPECT_TRUE(session.box.waitFor([&] { return !session.box.isPulling(); }));
}

// A box that reads one frame every 200 ms through a 256 KB buffer, while the phone hands over a
// frame every 20 ms, shows what the phone shows now rather than falling behind.
TEST(ScreenDataTransmitter, SlowBoxGetsTheNewestPictureNotABacklog) {
    ScreenBoxSession session;
    // Has to be set before the display opens, because the box starts pulling the stream as soon as
    // it is told the URL.
    session.box.setPacedPull(sendingtest::kReceiveBuffer);
    ASSERT_TRUE(session.connect());
    ASSERT_TRUE(session.startDisplay());
    // There is no reader until the box has connected to the stream, which can happen after
    // startDisplay() has returned.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return session.box.pacedReader() != nullptr; }));
    const auto reader = session.box.pacedReader();
    // At 20 ms a frame, 100 frames span two seconds, in which a box reading every 200 ms takes
    // about ten. The rest must be dropped, not queued, for it to end on the newest picture.
    const auto read = sendingtest::runSlowReceiver(
        session.clock, 100, [&](plat::Data frame) { session.transmitter->sendImageWithData(std::move(frame)); },
        [&]() -> std::optional<plat::Data> {
            auto frame = reader->readFrame();
            return frame ? std::optional(std::move(frame->jpeg)) : std::nullopt;
        });
    sendingtest::expectNewestPictures(read, 100);
    session.transmitter->stopWifiDisplay();
}

TEST(ScreenDataTransmitter, DisplayStartFailures) {
    struct Case {
        std::string name;
        bool connected;
        std::string wifi;
        bool boxRefuses;
        long code;
    };
    // Each case breaks one precondition and leaves the others intact, so the code can be traced to
    // it: no connection gives 1003, an interface without an address 1002, and a refusal by the box
    // 1005.
    const Case cases[] = {
        {"no receiver", false, "lo", false, 1003},
        {"no Wi-Fi address", true, "lumora-none0", false, 1002},
        {"display refused", true, "lo", true, 1005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenBoxSession session;
        // Replaces the loopback setting from the session's constructor before anything reads it.
        session.home.writeConfig(ScreenBoxSession::wifi(c.wifi));
        if (c.boxRefuses) {
            session.box.setAnswer("display", FakeScreenBox::Answer::Fail);
        }
        if (c.connected) {
            ASSERT_TRUE(session.connect());
        }
        EXPECT_FALSE(session.startDisplay());
        ASSERT_EQ(session.record.errors.size(), 1u);
        EXPECT_EQ(session.record.errors[0]->domain, kZKScreenDataTransmitterErrorDomain);
        EXPECT_EQ(session.record.errors[0]->code, c.code);
        // Only the box's refusal comes with a text; the other two failures must leave the
        // description empty.
        EXPECT_EQ(session.record.errors[0]->localizedDescription.empty(), c.code != 1005);
    }
}

TEST(ScreenDataTransmitter, HeartbeatFailureEndsDisplayThenConnectionUntilTheNextConnect) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    ASSERT_TRUE(session.startDisplay());
    session.playWebVideo();
    // The first beat must be answered normally before the box starts failing, so that the one due
    // at five seconds is the beat that ends the session.
    ASSERT_TRUE(session.box.waitForMessages("heartbeat", 1));

    session.box.setAnswer("heartbeat", FakeScreenBox::Answer::Fail);
    session.clock.advance(5.0);
    ASSERT_TRUE(session.box.waitFor([&] { return session.record.events.size() >= 2; }));
    // The display's failure comes before the connection's. The video that was playing adds no
    // "media failed", so a lost connection is not reported a third time.
    EXPECT_EQ(session.record.events, (std::vector<std::string>{"display failed", "connect failed with receiver"}));
    EXPECT_FALSE(session.transmitter->isWIFIDisplayOn());
    EXPECT_EQ(session.transmitter->connectedDevice(), nullptr);
    EXPECT_EQ(session.notify("lumoraplayer.onloadstart", plat::Value()), 0);  // nobody listens

    session.box.setAnswer(FakeScreenBox::Answer::Normal);
    ASSERT_TRUE(session.connect());
    session.record.events.clear();
    session.playWebVideo();
    // playWebVideo() is satisfied by the play from before the failure, so this waits for the
    // second one. Without it the notification could arrive before the new playback is set up.
    ASSERT_TRUE(session.box.waitForMessages("play", 2));
    session.notify("lumoraplayer.onloadstart", plat::Value());
    EXPECT_EQ(session.record.events, std::vector<std::string>{"loadstart"});
}

TEST(ScreenDataTransmitter, LocalFileIsServedToTheBoxOnly) {
    ScreenBoxSession session;
    // The space and the ampersand force the URL to be escaped; they must come out as
    // a%20b%26c.mp4.
    auto file = session.home.path() / "a b&c.mp4";
    auto made = support::makeTestMovie(file);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // An identical copy beside the played file: the 404 it gets below can only come from its path,
    // not from its contents or from being absent.
    auto other = session.home.path() / "other.mp4";
    std::filesystem::copy_file(file, other);
    auto bytes = plat::files::readFile(file).value();

    ASSERT_TRUE(session.connect());
    // An open range from byte 100 to the end, so the answer must be a 206 whose body is the file
    // without its first 100 bytes. It is set before playing because the box fetches as soon as it
    // hears "play".
    session.box.setFetchRange("bytes=100-");
    session.play(plat::URL::fileURLWithPath(file.string()));
    ASSERT_TRUE(session.box.waitFor([&] { return !session.box.fetches().empty(); }));
    auto plays = session.box.messagesNamed("play");
    ASSERT_EQ(plays.size(), 1u);
    const auto url = plays[0].params["url"].asString();
    EXPECT_EQ(url, ZKLocalMediaHttpConnection::localVideoURL("127.0.0.1", session.transmitter->mediaServerPort(),
                                                             file.string()));
    EXPECT_NE(url.find("a%20b%26c.mp4"), std::string::npos) << url;
    EXPECT_EQ(plays[0].params["callback"].asString(),
              "http://127.0.0.1:" + std::to_string(session.transmitter->jrpcServerPort()));

    auto fetch = session.box.fetches()[0];
    EXPECT_EQ(fetch.status, 206);
    EXPECT_EQ(fetch.body, plat::Data(bytes.begin() + 100, bytes.end()));

    auto probe = runProcess(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1", url});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("duration=2.0"), std::string::npos) << probe.out;

    const auto port = session.transmitter->mediaServerPort();
    EXPECT_EQ(support::curlStatus({ZKLocalMediaHttpConnection::localVideoURL("127.0.0.1", port, other.string())}),
              "404");
    // The URL is the one that just worked; only the client's address differs, so the 404 shows
    // that the server checks who is asking.
    EXPECT_EQ(support::curlStatus({"--interface", "127.0.0.2", url}), "404");
    // The method is still GET, but the request carries a 50-byte body, and that alone gets it a
    // 405.
    EXPECT_EQ(support::curlStatus({"-X", "GET", "--data-binary", std::string(50, 'x'), url}), "405");

    session.transmitter->stopWifiDisplay();  // the media server goes with it
    // No display was ever opened in this session, so stopping must close the media server even
    // then. Port 0 means it is not running.
    EXPECT_EQ(session.transmitter->mediaServerPort(), 0);
}

TEST(ScreenDataTransmitter, PlayWithoutAWifiAddressFailsWithoutAsking) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    // Takes the address away only after connecting, so connecting succeeds and the playback is
    // what fails.
    session.home.writeConfig(ScreenBoxSession::wifi("lumora-none0"));
    session.play(*plat::URL::parse("http://media.example/clip.mp4"));
    ASSERT_EQ(session.record.errors.size(), 1u);
    EXPECT_EQ(session.record.errors[0]->domain, kZKScreenDataTransmitterErrorDomain);
    EXPECT_EQ(session.record.errors[0]->code, 1002);
    session.transmitter->stopPlayingMedia();  // the next request the box sees
    ASSERT_TRUE(session.box.waitForMessages("stop", 1));
    EXPECT_TRUE(session.box.messagesNamed("play").empty());
}

TEST(ScreenDataTransmitter, PlayerErrorsEndTheMedia) {
    struct Case {
        plat::Value error;
        std::string description;
    };
    // The player's code may come as a number or as text, so "1" is read like 1. A code without a
    // known description, such as 9, still ends the media with error 1006 but with an empty text.
    const Case cases[] = {{4, "audio/video not supported"}, {"1", "fetching process aborted by user"}, {9, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::writeJson(c.error));
        ScreenBoxSession session;
        ASSERT_TRUE(session.connect());
        session.playWebVideo();
        session.notify("lumoraplayer.onerror", object("error", c.error));
        ASSERT_EQ(session.record.errors.size(), 1u);
        EXPECT_EQ(session.record.errors[0]->code, 1006);
        EXPECT_EQ(session.record.errors[0]->localizedDescription, c.description);

        // After the error the media is over: none of these four may reach a callback, not even a
        // second error, which leaves "media failed" as the single event.
        session.notify("lumoraplayer.ondurationchange", object("duration", 10));
        session.notify("lumoraplayer.onloadstart", plat::Value());
        session.notify("lumoraplayer.onerror", object("error", 4));
        session.notify("lumoraplayer.onend", plat::Value());
        EXPECT_EQ(session.record.events, std::vector<std::string>{"media failed"});
    }
}

TEST(ScreenDataTransmitter, PlayerProgressReachesTheCallbacks) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    session.playWebVideo();
    // The 404 does not mean the notification was lost. It still reaches the callback, which is why
    // "loadstart" appears twice below.
    EXPECT_EQ(session.notify("lumoraplayer.onloadstart", plat::Value()), 404);  // notifications are not answered
    session.notify("lumoraplayer.onloadstart", plat::Value());
    // Fractions are cut off, not rounded: 120.9 arrives as 120. The text "42" in the next
    // notification is accepted as the number 42.
    session.notify("lumoraplayer.ondurationchange", object("duration", 120.9));
    session.notify("lumoraplayer.ontimeupdate", object("time", "42"));
    session.notify("lumoraplayer.ontimeupdate", object("time", plat::Value()));   // null: ignored
    session.notify("lumoraplayer.ontimeupdate", object("time", object("s", 1)));  // not a number: ignored
    session.notify("lumoraplayer.ontimeupdate", object("time", "soon"));          // not a number: ignored
    session.notify("lumoraplayer.onplay", plat::Value());
    session.notify("lumoraplayer.onend", plat::Value());
    session.notify("lumoraplayer.onend", plat::Value());

    // Nine notifications leave five events: the three unusable times and "onplay" add nothing, and
    // the second "onend" finds the media already finished.
    EXPECT_EQ(session.record.events, (std::vector<std::string>{"loadstart", "loadstart", "duration", "time", "end"}));
    EXPECT_EQ(session.record.times, (std::vector<int64_t>{120, 42}));
    for (auto thread : session.record.timeThreads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }

    // Another host reaches no handler.
    EXPECT_EQ(session.box.notify("lumoraplayer.onloadstart", plat::Value(), "127.0.0.2"), 0);
    // Gives a notification that was wrongly let through the chance to run, so the unchanged count
    // of 5 means something.
    plat::testing::runOnMain([] {});
    EXPECT_EQ(session.record.events.size(), 5u);
}

TEST(ScreenDataTransmitter, VolumeStepsSeekAndPause) {
    ScreenBoxSession session;
    ASSERT_TRUE(session.connect());
    bool notified = false;
    // Before the first playback this must neither call back nor send a request; the count of
    // exactly 11 "increase_volume" messages below would show an extra one.
    session.transmitter->setVolumeUp(true, [&](float) { notified = true; });  // nothing played yet

    session.playWebVideo();
    // Ten steps of 0.1 lead from silence to full volume. The eleventh still goes to the box and
    // calls back, but the level stays at 1.0.
    for (int step = 0; step < 11; ++step) {
        session.transmitter->setVolumeUp(true, [&](float level) { session.record.levels.push_back(level); });
        // Waits for each answer before the next step, so the levels are recorded in order and each
        // step builds on the one before.
        ASSERT_TRUE(session.box.waitFor([&] { return session.record.levels.size() == size_t(step + 1); }));
    }
    EXPECT_FALSE(notified);
    EXPECT_EQ(session.box.messagesNamed("increase_volume").size(), 11u);
    ASSERT_EQ(session.record.levels.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(session.record.levels[i], 0.1 * double(i + 1), 1e-6);
    }
    EXPECT_EQ(session.record.levels[10], 1.0f);

    // The box gets whole seconds with the fraction dropped, so 65.7 is sent as 65.
    session.transmitter->seekToTime(65.7);
    ASSERT_TRUE(session.box.waitForMessages("seek", 1));
    EXPECT_EQ(paramsOf(session.box.messagesNamed("seek")[0]), "{\"time\":65}\n");

    bool paused = false;
    session.transmitter->pausePlayingMedia([&] { paused = true; });
    EXPECT_TRUE(session.box.waitFor([&] { return paused; }));
}

}  // namespace
