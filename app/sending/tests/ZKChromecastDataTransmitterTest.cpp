// The Chromecast transmitter against the fake Cast receiver over loopback TLS; jq, ffmpeg and curl
// stand in for the receiver applications' side of the picture stream and the file server.

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/sending/ZKMJpegHttpServer.h"
#include "app/sending/ZKMediaPlayerCore.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "app/sending/tests/SlowReceiver.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/services/cast/CastNamespaces.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeCastReceiver.h"
#include "tests/support/peers/PacedMjpegReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

using plat::testing::waitUntil;
using support::FakeCastReceiver;

namespace {

const std::string kPictureAppID = "1A2B3C4D";
const std::string kMediaAppID = "0A1B2C3D";
const std::string kOtherSender = "other.sender";

plat::Value config(const std::string& wifiInterface = "lo") {
    plat::Value settings;
    settings["castPictureAppId"] = kPictureAppID;
    settings["castMediaAppId"] = kMediaAppID;
    settings["wifiInterface"] = wifiInterface;
    return settings;
}

FakeCastReceiver::Options failing(std::set<std::string> applications, double mediaDuration = 60.0) {
    FakeCastReceiver::Options options;
    options.failingApplications = std::move(applications);
    options.mediaDuration = mediaDuration;
    return options;
}

std::shared_ptr<ZKPrototypeDevice> deviceOf(const FakeCastReceiver& fake) {
    return ZKChromecastDevice::create({"fakecast0001", "Fake Cast", "127.0.0.1", fake.port(), "Fake Cast"});
}

// The messages of one "type" the fake received on a namespace.
std::vector<plat::Value> messagesOf(const FakeCastReceiver& fake, const std::string& nameSpace,
                                    const std::string& type) {
    std::vector<plat::Value> found;
    for (const auto& payload : fake.payloadsOn(nameSpace)) {
        auto message = plat::parseJson(payload);
        if (message && (*message)["type"].asString() == type) {
            found.push_back(*message);
        }
    }
    return found;
}

// What the callbacks of a transmitter's calls saw, in order.
struct Events {
    std::vector<std::string> seen;
    std::vector<std::optional<plat::Error>> errors;

    ZKConnectSuccessBlock connected() {
        return [this](const auto& device) { seen.push_back("connected " + device->displayName().value_or("")); };
    }
    ZKConnectFailureBlock connectFailed() {
        return [this](const auto& error, const auto& device) {
            seen.push_back(std::string("connect failed") + (device ? " with device" : ""));
            errors.push_back(error);
        };
    }
    ZKTransmitterFailureBlock failed(const std::string& what) {
        return [this, what](const auto& error) {
            seen.push_back(what + " failed");
            errors.push_back(error);
        };
    }
    ZKTransmitterBlock event(const std::string& what) {
        return [this, what] { seen.push_back(what); };
    }
    bool has(const std::string& event) const { return std::find(seen.begin(), seen.end(), event) != seen.end(); }
};

class ChromecastTransmitterTest : public ::testing::Test {
protected:
    ChromecastTransmitterTest() {
        home.writeConfig(config());
        transmitter = ZKChromecastDataTransmitter::create();
    }

    void connect(const FakeCastReceiver& fake, const std::string& runningApp = kPictureAppID) {
        transmitter->connectToRemoteDevice(deviceOf(fake), events.connected(), events.connectFailed(), {}, {});
        ASSERT_TRUE(waitUntil([&] { return events.has("connected Fake Cast"); }))
            << ::testing::PrintToString(events.seen);
        ASSERT_EQ(fake.runningApplication(), runningApp);
    }
    // Media calls whose callbacks write into `log` as "<name> <value>".
    void play(const std::string& url, bool isVideo, std::vector<std::string>& log) {
        auto record = [&log](const std::string& what) {
            return [&log, what](const auto& value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, plat::URL>) {
                    log.push_back(what + " " + value.absoluteString());
                } else {
                    log.push_back(what + " " + std::to_string(value));
                }
            };
        };
        const auto mediaURL = plat::URL::parse(url).value();
        transmitter->playMediaWithURL(
            mediaURL, isVideo, std::nullopt, record("success"),
            [&log](const auto& error, const auto& failedURL) {
                log.push_back("failure " + (error ? std::to_string(error->code) : std::string("none")) + " " +
                              failedURL.absoluteString());
            },
            record("total"), record("elapsed"), record("end"));
    }
    // Moves virtual time by one second and lets the device answer its heartbeat.
    void tick() {
        clock.advance(1.0);
        auto manager = transmitter->deviceManager();
        ASSERT_TRUE(waitUntil([&] { return !manager || !manager->isAwaitingHeartbeat(); }));
    }

    TestHome home;
    plat::testing::ManualClock clock;
    Events events;
    std::shared_ptr<ZKChromecastDataTransmitter> transmitter;
};

}  // namespace

// The connect completes only with the picture receiver connected; the display start tells it the
// stream's address once, and ffmpeg pulls the phone's frames from there.
TEST_F(ChromecastTransmitterTest, ConnectLaunchesThePictureReceiverWhichPullsTheStream) {
    FakeCastReceiver::Options options;
    options.showsPictures = false;  // ffmpeg pulls the stream
    FakeCastReceiver fake(options);
    connect(fake);
    EXPECT_EQ(messagesOf(fake, plat::cast::kReceiverNamespace, "LAUNCH").at(0)["appId"].asString(), kPictureAppID);
    EXPECT_EQ(transmitter->applicationMetadata()->applicationID, kPictureAppID);

    transmitter->startWifi(events.event("started"), events.failed("start"), events.event("display ended"), {});
    ASSERT_EQ(events.seen.back(), "started");
    ASSERT_TRUE(transmitter->isWIFIDisplayOn());
    const std::string url = "http://127.0.0.1:" + std::to_string(transmitter->mjpegServer()->port());
    ASSERT_TRUE(waitUntil([&] { return fake.payloadsOn(ZKChromecastDataTransmitter::kNamespace).size() == 1; }));
    const auto display = fake.payloadsOn(ZKChromecastDataTransmitter::kNamespace)[0];
    const auto jq = support::runProcess(
        {"jq", "-e", ". == {\"jsonrpc\":\"2.0\",\"method\":\"display\",\"params\":{\"url\":\"" + url + "\"},\"id\":0}"},
        display);
    EXPECT_EQ(jq.exitCode, 0) << display << jq.err;

    plat::Image image(64, 48);
    const plat::Data jpeg = plat::encodeJPEG(image, 0.8).value();
    const auto out = home.path() / "frame.jpg";
    auto ffmpeg = std::async(std::launch::async, [&] {
        return support::runProcess({"timeout", "20", "ffmpeg", "-nostdin", "-loglevel", "warning", "-f", "mpjpeg", "-i",
                                    url, "-frames:v", "1", "-c:v", "copy", out.string()});
    });
    while (ffmpeg.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        transmitter->sendImageWithData(jpeg);
        waitUntil([] { return false; }, 0.05);
    }
    const auto pulled = ffmpeg.get();
    ASSERT_EQ(pulled.exitCode, 0) << pulled.err;
    std::ifstream in(out, std::ios::binary);
    EXPECT_TRUE(plat::Data(std::istreambuf_iterator<char>(in), {}) == jpeg);

    // A second start runs its success at once and says nothing; stopping says "stopDisplay" and
    // leaves the picture receiver running.
    transmitter->startWifi(events.event("started again"), events.failed("start"), events.event("display ended"), {});
    EXPECT_EQ(events.seen.back(), "started again");
    transmitter->stopWifiDisplay();
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
    ASSERT_TRUE(waitUntil([&] { return fake.payloadsOn(ZKChromecastDataTransmitter::kNamespace).size() == 2; }));
    const auto stop = plat::parseJson(fake.payloadsOn(ZKChromecastDataTransmitter::kNamespace)[1]).value();
    EXPECT_EQ(stop["method"].asString(), "stopDisplay");
    EXPECT_FALSE(stop.isMember("params"));
    EXPECT_EQ(fake.runningApplication(), kPictureAppID);

    transmitter->disconnectRemoteDevice();
    ASSERT_TRUE(waitUntil([&] { return !transmitter->connectedDevice(); }));
    EXPECT_TRUE(events.has("display ended"));
}

// The picture receiver runs from before, and the device answers the status asked at connect only
// after the launch went out; later another sender starts it anew. Each time the application this
// phone launched is the one it talks to: every picture reaches the screen, every CONNECT goes to
// an application that runs, and the end says CLOSE to it and to the device.
TEST_F(ChromecastTransmitterTest, APictureReceiverFromBeforeOrStartedByOthersIsLaunchedAnew) {
    FakeCastReceiver::Options options;
    options.statusAnswersLate = true;
    FakeCastReceiver fake(options);
    auto other = plat::cast::DeviceManager::create({"fakecast0001", "Fake Cast", "127.0.0.1", fake.port(), "Fake Cast"},
                                                   kOtherSender);
    other->connect();
    ASSERT_TRUE(waitUntil([&] { return other->isConnected(); }));
    const auto startedByTheOther = [&] {
        const auto before = fake.sessionID();
        other->launchApplication(kPictureAppID, true);
        return waitUntil([&] { return !fake.sessionID().empty() && fake.sessionID() != before; });
    };
    ASSERT_TRUE(startedByTheOther());

    connect(fake);
    transmitter->startWifi(events.event("started"), events.failed("start"), nullptr, {});
    ASSERT_EQ(events.seen.back(), "started");
    const auto shows = [&](const plat::Data& picture) {
        return waitUntil([&] {
            transmitter->sendImageWithData(picture);
            const auto shown = fake.screenFrames();
            return !shown.empty() && shown.back() == picture;
        });
    };
    EXPECT_TRUE(shows(support::randomBytes(5000, 1)));

    ASSERT_TRUE(startedByTheOther());
    ASSERT_TRUE(waitUntil([&] { return !transmitter->applicationMetadata(); }));
    EXPECT_TRUE(shows(support::randomBytes(5000, 2)));
    EXPECT_EQ(transmitter->deviceManager()->applicationMetadata()->sessionID, fake.sessionID());
    // The other sender's own CONNECT may reach the device after this phone's launch replaced its
    // application: only this phone's count.
    for (const auto& connect : fake.applicationConnects()) {
        if (connect.userAgent != kOtherSender) {
            EXPECT_TRUE(connect.running) << connect.transportID;
        }
    }

    const auto application = fake.transportID();
    transmitter->disconnectRemoteDevice();
    ASSERT_TRUE(waitUntil([&] { return messagesOf(fake, plat::cast::kConnectionNamespace, "CLOSE").size() >= 2; }));
    std::vector<std::string> closed;
    for (const auto& message : fake.received()) {
        if (message.nameSpace == plat::cast::kConnectionNamespace &&
            message.payloadUtf8.find("CLOSE") != std::string::npos) {
            closed.push_back(message.destinationId);
        }
    }
    EXPECT_EQ(closed, (std::vector<std::string>{application, plat::cast::kReceiverID}));
}

// A picture receiver that reads one frame every 200 ms through a 256 KB buffer, while the phone
// hands over a frame every 20 ms, shows what the phone shows now rather than falling behind.
TEST_F(ChromecastTransmitterTest, SlowPictureReceiverGetsTheNewestPictureNotABacklog) {
    FakeCastReceiver::Options options;
    options.showsPictures = false;  // the test reads the stream, as the picture receiver would
    FakeCastReceiver fake(options);
    connect(fake);
    transmitter->startWifi(events.event("started"), events.failed("start"), events.event("display ended"), {});
    ASSERT_EQ(events.seen.back(), "started");
    support::PacedMjpegReader reader("127.0.0.1", transmitter->mjpegServer()->port(), "/", sendingtest::kReceiveBuffer);
    ASSERT_TRUE(reader.isConnected());
    const auto read = sendingtest::runSlowReceiver(
        clock, 100, [&](plat::Data frame) { transmitter->sendImageWithData(std::move(frame)); },
        [&]() -> std::optional<plat::Data> {
            auto frame = reader.readFrame();
            return frame ? std::optional(std::move(frame->jpeg)) : std::nullopt;
        });
    sendingtest::expectNewestPictures(read, 100);
}

TEST_F(ChromecastTransmitterTest, DisplayStartFailures) {
    transmitter->startWifi(events.event("started"), events.failed("start"), nullptr, {});
    ASSERT_EQ(events.seen, std::vector<std::string>{"start failed"});
    EXPECT_EQ(events.errors.back()->code, 1000);
    EXPECT_EQ(events.errors.back()->domain, kZKChromecastDataTransmitterErrorDomain);

    // No Wi-Fi address: nobody could be told where the stream is.
    home.writeConfig(config("lumora-none0"));
    FakeCastReceiver fake;
    connect(fake);
    transmitter->startWifi(events.event("started"), events.failed("start"), nullptr, {});
    EXPECT_EQ(events.seen.back(), "start failed");
    EXPECT_EQ(events.errors.back()->code, 1001);
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
    EXPECT_FALSE(events.has("started"));
}

// Playing a local file while the picture receiver runs switches to the media receiver, which
// fetches the file from the phone; time runs on the manual clock.
TEST_F(ChromecastTransmitterTest, PlayingSwitchesToTheMediaReceiverAndFollowsThePosition) {
    FakeCastReceiver fake(failing({}, 125.7));
    connect(fake);
    transmitter->startWifi(nullptr, nullptr, nullptr, {});
    const auto pictureServer = transmitter->mjpegServer();
    ASSERT_TRUE(pictureServer);

    const auto song = home.path() / "My Song & #1.mp3";
    std::ofstream(song, std::ios::binary) << "ID3 not much of a song";
    const std::string songURL = plat::URL::fileURLWithPath(song.string()).absoluteString();
    std::vector<std::string> log, second;
    play(songURL, false, log);
    EXPECT_TRUE(transmitter->isSwitching());
    play("http://127.0.0.1:9/other.mp4", true, second);  // during the switch
    EXPECT_EQ(second, std::vector<std::string>{"failure none http://127.0.0.1:9/other.mp4"});

    ASSERT_TRUE(waitUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"total 125", "success " + songURL}));
    EXPECT_EQ(fake.runningApplication(), kMediaAppID);
    EXPECT_FALSE(messagesOf(fake, plat::cast::kConnectionNamespace, "CLOSE").empty());
    for (const auto& message : fake.received()) {
        if (message.nameSpace == ZKChromecastDataTransmitter::kNamespace) {
            EXPECT_NE(message.destinationId, fake.transportID())
                << "said to the media receiver: " << message.payloadUtf8;
        }
    }
    EXPECT_NE(transmitter->mjpegServer(), pictureServer);  // stopped for the switch, started after it

    const auto loads = messagesOf(fake, plat::cast::kMediaNamespace, "LOAD");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["media"]["contentType"].asString(), "audio/mpeg");
    const std::string contentID = loads[0]["media"]["contentId"].asString();
    const std::string prefix =
        "http://127.0.0.1:" + std::to_string(transmitter->mediaServerPort()) + "/LocalVideo.html?location=";
    EXPECT_EQ(contentID.substr(0, prefix.size()), prefix);
    const auto fetched = support::runProcess({"curl", "-sS", "-f", "-r", "4-11", contentID});
    EXPECT_EQ(fetched.exitCode, 0) << fetched.err;
    EXPECT_EQ(fetched.out, "not much");

    // The end comes at the first tick within a second of the duration.
    std::vector<double> positions;
    for (int i = 0; i < 130 && (log.empty() || log.back().rfind("end", 0) != 0); ++i) {
        tick();
        positions.push_back(transmitter->mediaControlChannel()->approximateStreamPosition());
    }
    ASSERT_EQ(log.back(), "end " + songURL);
    ASSERT_GE(positions.size(), 2u);
    EXPECT_GE(positions.back(), 124.7);
    EXPECT_LT(positions[positions.size() - 2], 124.7);
    EXPECT_EQ(log[log.size() - 2], "elapsed " + std::to_string(int64_t(positions.back())));

    // Once stopped, the file is no longer served.
    transmitter->stopPlayingMedia();
    const auto after = support::runProcess({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", contentID});
    EXPECT_EQ(after.out, "404");
}

// A second load replaces the first's position timer: one elapsed report per tick.
TEST_F(ChromecastTransmitterTest, RemoteURLsLoadAsVideoAndOneTimerRuns) {
    FakeCastReceiver fake;
    connect(fake);
    std::vector<std::string> first, log;
    play("http://127.0.0.1:9/a.mp3", false, first);
    ASSERT_TRUE(waitUntil([&] { return first.size() == 2; }));
    tick();
    play("http://127.0.0.1:9/b.mp3", false, log);
    ASSERT_TRUE(waitUntil([&] { return log.size() == 2; }));
    const auto loads = messagesOf(fake, plat::cast::kMediaNamespace, "LOAD");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["media"]["contentId"].asString(), "http://127.0.0.1:9/b.mp3");
    EXPECT_EQ(loads[1]["media"]["contentType"].asString(), "video/mp4");
    tick();
    tick();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& line) { return line.rfind("elapsed", 0) == 0; }), 2);
}

// Media controls act on a media item while it runs; the volume goes to the stream then, and to the
// device before the first item and after a stop, never to the session that ended.
TEST_F(ChromecastTransmitterTest, MediaControlsActOnlyOnALoadedItem) {
    FakeCastReceiver fake;
    connect(fake);
    std::vector<float> notified;
    const auto volumesOn = [&](const std::string& nameSpace) {
        std::vector<double> levels;
        for (const auto& message : messagesOf(fake, nameSpace, "SET_VOLUME")) {
            levels.push_back(message["volume"]["level"].asDouble());
        }
        return levels;
    };
    const float before = transmitter->currentVolumeLevel();
    transmitter->setVolumeUp(false, [&](float level) { notified.push_back(level); });
    ASSERT_TRUE(waitUntil([&] { return volumesOn(plat::cast::kReceiverNamespace).size() == 1; }));
    EXPECT_NEAR(volumesOn(plat::cast::kReceiverNamespace)[0], std::max(0.0, before - 0.1), 1e-6);
    EXPECT_EQ(transmitter->mediaPlayState(), ZKMediaPlayState::Idle);
    std::vector<std::string> log;
    play("http://127.0.0.1:9/a.mp4", true, log);
    ASSERT_TRUE(waitUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(transmitter->mediaPlayState(), ZKMediaPlayState::Playing);

    const struct {
        float from;
        bool up;
        float sent;
    } steps[] = {{0.95f, true, 1.0f}, {0.05f, false, 0.0f}, {0.5f, false, 0.4f}};
    for (const auto& step : steps) {
        transmitter->deviceManager()->setVolume(step.from);
        ASSERT_TRUE(waitUntil([&] { return std::abs(transmitter->currentVolumeLevel() - step.from) < 1e-6; }));
        transmitter->setVolumeUp(step.up, [&](float level) { notified.push_back(level); });
        ASSERT_TRUE(waitUntil([&] {
            auto volumes = volumesOn(plat::cast::kMediaNamespace);
            return !volumes.empty() && std::abs(volumes.back() - step.sent) < 1e-6;
        })) << "from "
            << step.from;
        EXPECT_NEAR(notified.back(), step.sent, 1e-6);
    }

    bool keySent = false;
    transmitter->sendKey(
        101, [&] { keySent = true; }, nullptr);
    EXPECT_TRUE(keySent);
    transmitter->seekToTime(12.5);
    transmitter->pausePlayingMedia(nullptr);
    ASSERT_TRUE(waitUntil([&] { return transmitter->mediaPlayState() == ZKMediaPlayState::Paused; }));
    transmitter->stopPlayingMedia();
    const auto deviceVolumes = volumesOn(plat::cast::kReceiverNamespace).size();
    transmitter->setVolumeUp(true, nullptr);  // before the stop's answer
    ASSERT_TRUE(waitUntil([&] { return fake.mediaState().empty(); }));
    EXPECT_EQ(transmitter->mediaPlayState(), ZKMediaPlayState::Idle);
    transmitter->setVolumeUp(true, nullptr);
    transmitter->pausePlayingMedia(nullptr);
    transmitter->seekToTime(3);
    ASSERT_TRUE(waitUntil([&] { return volumesOn(plat::cast::kReceiverNamespace).size() == deviceVolumes + 2; }));
    EXPECT_EQ(messagesOf(fake, plat::cast::kMediaNamespace, "STOP").size(), 1u);
    EXPECT_EQ(messagesOf(fake, plat::cast::kMediaNamespace, "SEEK").size(), 1u);
    EXPECT_EQ(messagesOf(fake, plat::cast::kMediaNamespace, "SEEK").at(0)["currentTime"].asDouble(), 12.5);
    EXPECT_TRUE(fake.refusedMediaRequests().empty()) << ::testing::PrintToString(fake.refusedMediaRequests());
}

// The messages the fake received after the last CLOSE to the device itself, and whether one came.
std::optional<size_t> messagesAfterGoodbye(const FakeCastReceiver& fake) {
    const auto received = fake.received();
    for (size_t i = received.size(); i-- > 0;) {
        const auto& message = received[i];
        if (message.nameSpace == plat::cast::kConnectionNamespace && message.destinationId == plat::cast::kReceiverID &&
            message.payloadUtf8.find("CLOSE") != std::string::npos) {
            return received.size() - 1 - i;
        }
    }
    return std::nullopt;
}

// A launch that fails, refused or unanswered within the bound, ends the session: during a connect
// the connect fails; later the display's failure block gets 1000 (or, with no display, the play
// that waited), the display's end runs, the device is let go with its goodbye and hears nothing
// after it; a new connect launches again.
TEST_F(ChromecastTransmitterTest, AFailedLaunchEndsTheSession) {
    {
        FakeCastReceiver noPicture(failing({kPictureAppID}));
        transmitter->connectToRemoteDevice(deviceOf(noPicture), events.connected(), events.connectFailed(), {}, {});
        ASSERT_TRUE(waitUntil([&] { return !events.seen.empty(); }));
        EXPECT_EQ(events.seen, std::vector<std::string>{"connect failed with device"});
        EXPECT_EQ(events.errors.back()->code, 1000);
        EXPECT_EQ(events.errors.back()->localizedDescription, "Fail to connect to remote device.");
        EXPECT_FALSE(transmitter->connectedDevice());
        EXPECT_TRUE(waitUntil([&] { return noPicture.connectionsEnded() == 1; }));
        EXPECT_EQ(messagesAfterGoodbye(noPicture), 0u);
    }
    const struct {
        FakeCastReceiver::LaunchAnswer answer;
        bool display;
    } cases[] = {{FakeCastReceiver::LaunchAnswer::Refuses, true},
                 {FakeCastReceiver::LaunchAnswer::Refuses, false},
                 {FakeCastReceiver::LaunchAnswer::Silent, true},
                 {FakeCastReceiver::LaunchAnswer::Silent, false}};
    for (const auto& c : cases) {
        const bool silent = c.answer == FakeCastReceiver::LaunchAnswer::Silent;
        SCOPED_TRACE(std::string(silent ? "unanswered" : "refused") + (c.display ? ", display on" : ", no display"));
        FakeCastReceiver fake;
        fake.setLaunchAnswer(kMediaAppID, c.answer);
        connect(fake);
        events = Events{};
        if (c.display) {
            transmitter->startWifi(nullptr, events.failed("display"), events.event("display ended"), {});
        }
        std::vector<std::string> log;
        play("http://127.0.0.1:9/a.mp4", true, log);
        if (silent) {
            ASSERT_TRUE(waitUntil([&] {
                return !messagesOf(fake, plat::cast::kReceiverNamespace, "LAUNCH").empty() &&
                       messagesOf(fake, plat::cast::kReceiverNamespace, "LAUNCH").back()["appId"].asString() ==
                           kMediaAppID;
            }));
            for (int second = 1; second < int(plat::cast::DeviceManager::kLaunchTimeout); ++second) {
                tick();
            }
            EXPECT_TRUE(transmitter->connectedDevice());
            tick();
        }
        ASSERT_TRUE(waitUntil([&] { return !transmitter->connectedDevice(); }));
        if (c.display) {
            EXPECT_EQ(events.seen, (std::vector<std::string>{"display failed", "display ended"}));
            EXPECT_EQ(events.errors.back()->code, 1000);
            EXPECT_EQ(events.errors.back()->localizedDescription, "Fail to connect to remote device.");
            EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        } else {
            EXPECT_EQ(log, std::vector<std::string>{"failure 1000 http://127.0.0.1:9/a.mp4"});
        }
        EXPECT_FALSE(transmitter->deviceManager());
        EXPECT_FALSE(transmitter->isSwitching());
        EXPECT_FALSE(transmitter->isWIFIDisplayOn());
        ASSERT_TRUE(waitUntil([&] { return fake.connectionsEnded() == 1; }));
        for (int i = 0; i < 3; ++i) {
            clock.advance(plat::cast::DeviceManager::kHeartbeatInterval);
        }
        waitUntil([] { return false; }, 0.1);
        EXPECT_EQ(messagesAfterGoodbye(fake), 0u);
        EXPECT_EQ(fake.openConnections(), 0u);
        transmitter->stopWifiDisplay();  // pictures next
    }
    FakeCastReceiver fake;
    connect(fake);
    std::vector<std::string> log;
    play("http://127.0.0.1:9/a.mp4", true, log);
    ASSERT_TRUE(waitUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log.back(), "success http://127.0.0.1:9/a.mp4");
}

// The player screen as the playlist core sees it: the errors it is shown.
struct PlayerScreen : ZKMediaPlayerCoreDelegate {
    std::vector<plat::Error> errors;
    void setCurrentPlayingHightlightedAtIndex(const plat::ui::IndexPath&) override {}
    void setPlayButton(bool) override {}
    void enablePlayerComponents() override {}
    void disablePlayerComponents() override {}
    void showPlayerCoreError(const plat::Error& error) override { errors.push_back(error); }
    bool respondsToShowPlayerCoreError() const override { return true; }
    void totalTime(int64_t) override {}
    void elapseTime(int64_t) override {}
};

// A media receiver the device refuses to launch, with no picture display running: the playlist
// core's song fails once, with the connect error, the core leaves playing and tries no other song
// on a device that is gone.
TEST_F(ChromecastTransmitterTest, ARefusedMediaLaunchFailsThePlayOnceAndThePlayerStops) {
    FakeCastReceiver fake(failing({kMediaAppID}));
    connect(fake);
    struct RegistryReset {
        ~RegistryReset() { ZKDeviceController::resetForTesting(); }
    } registryReset;
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {ZKChromecastDataTransmitter::kClassName, [t = transmitter] { return t; }},
                              ZKChromecastDevice::kClassName);
    registry->setSelectedDevice(transmitter->connectedDevice());
    std::ofstream(plat::paths::documents() / "song.mp3") << "ID3 song";
    std::ofstream(plat::paths::documents() / "next.mp3") << "ID3 next";
    const auto screen = std::make_shared<PlayerScreen>();
    const auto core = ZKMediaPlayerCore::create(screen);
    core->setPlaylistFileArray({"song.mp3", "next.mp3"});

    core->startPlayingMediaAtIndex(plat::ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(core->playingStatus(), ZKMediaPlayerCore::kPlaying);
    ASSERT_TRUE(waitUntil([&] { return !screen->errors.empty(); }));
    waitUntil([] { return false; }, 0.2);
    clock.advance(2.0);
    EXPECT_FALSE(transmitter->connectedDevice());
    ASSERT_EQ(screen->errors.size(), 1u);
    EXPECT_EQ(screen->errors[0].domain, kZKChromecastDataTransmitterErrorDomain);
    EXPECT_EQ(screen->errors[0].code, ZKChromecastDataTransmitter::kConnectError);
    EXPECT_EQ(screen->errors[0].localizedDescription, "Fail to connect to remote device.");
    EXPECT_EQ(core->playingStatus(), ZKMediaPlayerCore::kStopped);
    EXPECT_EQ(messagesOf(fake, plat::cast::kReceiverNamespace, "LAUNCH").back()["appId"].asString(), kMediaAppID);
}

// Connecting elsewhere ends the old connection at once; nothing of it reaches the new one.
TEST_F(ChromecastTransmitterTest, ReconnectEndsTheOldConnectionFirst) {
    FakeCastReceiver first;
    connect(first);
    transmitter->startWifi(nullptr, nullptr, events.event("display ended"), {});
    FakeCastReceiver::Options options;
    options.friendlyName = "Second";
    FakeCastReceiver second(options);
    const auto device = ZKChromecastDevice::create({"fakecast0002", "Second", "127.0.0.1", second.port(), "Second"});
    transmitter->disconnectRemoteDevice();  // its report is still on the main queue
    transmitter->connectToRemoteDevice(device, events.connected(), events.connectFailed(), {}, {});
    EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), "display ended"), 1);
    ASSERT_TRUE(waitUntil([&] { return events.has("connected Second"); }));
    first.stop();
    waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(transmitter->connectedDevice(), device);
    EXPECT_EQ(transmitter->applicationMetadata()->applicationID, kPictureAppID);
    EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), "display ended"), 1);
}
