// The dongle transmitter's display side against a whole fake dongle on loopback: opening and
// ending the display, waiting for the projector half, split screen, the receiver's
// notifications, and media with subtitles.

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Create.h"
#include "platform/ui/ViewController.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

namespace {

using support::FakeDongleHost;
using support::FakeProjector;
using support::ProjectorFrame;
using Events = std::vector<std::string>;

constexpr uint32_t kPictureCommandTag = 2, kRequestTag = 6, kMediaTag = 8;
enum : uint32_t { FILE_START = 1, SEEKPLAY = 10, PAUSE = 11, RESUME = 12, VOLUME_UP = 16, VOLUME_DOWN = 17 };
enum : uint32_t { AUDIO_START = 22 };
enum : uint32_t { PLEASE_TRY = 1, STOP_STREAM = 2, DISCONNECT = 4 };

std::string describe(const std::string& what, const std::optional<plat::Error>& error) {
    if (!error) {
        return what + " (no error)";
    }
    return what + " " + std::to_string(error->code) +
           (error->localizedDescription.empty() ? "" : " (" + error->localizedDescription + ")");
}

std::string hexOf(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class DongleDisplayTest : public ::testing::Test {
protected:
    explicit DongleDisplayTest(FakeDongleHost::Options options = FakeDongleHost::onLoopback())
        : host(std::move(options)) {
        auto remote = ZKRemoteHost::create();
        remote->setIpAddress("127.0.0.1");
        remote->setRemotePort(host.dongle().remotePort());
        device->setRemoteHost(remote);
        transmitter->connectToRemoteDevice(device, nullptr, nullptr, {}, plat::Value());
    }
    ~DongleDisplayTest() override { transmitter->stopWifiDisplay(); }

    static std::shared_ptr<ZKProjectorDevice> projectorHalf() {
        auto projector = ZKProjectorDevice::create();
        projector->setIpAddress("127.0.0.1");
        projector->setProtocolVersion("2");
        return projector;
    }
    // A display start whose callbacks are recorded with `label`.
    void start(const std::string& label = "", const plat::Value& userInfo = plat::Value()) {
        const std::string prefix = label.empty() ? "" : label + " ";
        transmitter->startWifi([this, prefix] { record(prefix + "success"); },
                               [this, prefix](const auto& error) { record(describe(prefix + "failure", error)); },
                               [this, prefix] { record(prefix + "disconnect"); }, userInfo);
    }
    void open() {
        device->setProjector(projectorHalf());
        start();
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_EQ(events(), Events{"success"});
    }
    void record(const std::string& event) {
        std::lock_guard guard(m_lock);
        m_events.push_back(event + (plat::RunLoop::isMainThread() ? "" : " (not on the main thread)"));
    }
    Events events() const {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    bool waitForEvents(size_t count) {
        return plat::testing::waitUntil([&] { return events().size() >= count; });
    }
    FakeProjector& fake() { return host.projector(); }
    std::vector<ProjectorFrame> requests() { return fake().framesWithTag(kRequestTag); }
    // Media frames of one operation.
    std::vector<ProjectorFrame> media(uint32_t operation) {
        std::vector<ProjectorFrame> found;
        for (const auto& frame : fake().framesWithTag(kMediaTag)) {
            if (frame.words[0] == operation) {
                found.push_back(frame);
            }
        }
        return found;
    }
    bool waitForMedia(uint32_t operation, size_t count) {
        return fake().waitFor([&] { return media(operation).size() >= count; });
    }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeDongleHost host;
    std::shared_ptr<ZKGenericDevice> device = ZKGenericDevice::create();
    std::shared_ptr<ZKGenericDeviceDataTransmitter> transmitter =
        ZKGenericDeviceDataTransmitter::create(host.projector().port(), host.webPort());

private:
    mutable std::mutex m_lock;
    Events m_events;
};

// A start with a dictionary that names no role opens the display at once; it succeeds when the
// receiver accepts the automatic split request. A start on the open display succeeds at once and
// keeps the first start's callbacks; the stop runs the disconnect callback once and closes the
// picture channel.
TEST_F(DongleDisplayTest, OpensOnTheAcceptedSplitAndEndsOnce) {
    device->setProjector(projectorHalf());
    plat::Value noRole(Json::objectValue);
    noRole["hostname"] = "Ann";
    start("", noRole);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events(), Events{"success"});
    EXPECT_TRUE(transmitter->isWIFIDisplayOn());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ((std::array{requests()[0].words[1], requests()[0].words[2]}), (std::array{0u, 0u}));

    int second = 0;
    transmitter->startWifi([&] { second += 1; }, [&](const auto&) { second += 10; }, [&] { second += 100; }, {});
    EXPECT_EQ(second, 1);

    transmitter->stopWifiDisplay();
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
    EXPECT_TRUE(fake().waitForDisconnection());
    clock.advance(0);
    transmitter->stopWifiDisplay();
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"success", "disconnect"}));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fake().connectionsAccepted(), 1);
}

// The projector half is awaited in five pauses of 2 s: found during the wait it is connected to;
// never found, the start fails with 1001 and no description, and nothing else runs.
TEST_F(DongleDisplayTest, WaitsFiveTimesTwoSecondsForTheProjectorHalf) {
    start("never");
    for (int pause = 1; pause < ZKGenericDeviceDataTransmitter::kProjectorWaitPauses; ++pause) {
        clock.advance(ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    }
    clock.advance(ZKGenericDeviceDataTransmitter::kProjectorWaitPause - 0.01);
    EXPECT_EQ(events(), Events{});
    clock.advance(0.01);
    EXPECT_EQ(events(), Events{"never failure 1001"});
    clock.advance(20);
    EXPECT_EQ(events(), Events{"never failure 1001"});
    EXPECT_EQ(fake().connectionsAccepted(), 0);

    start("late");
    clock.advance(2 * ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    device->setProjector(projectorHalf());
    clock.advance(ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events(), (Events{"never failure 1001", "late success"}));
}

// A stop or a new start ends the wait of the start before it: the stopped start opens nothing
// when the half turns up, and the replaced one's time-out does not fail the new start early.
TEST_F(DongleDisplayTest, StopAndNewStartEndTheWait) {
    start("stopped");
    clock.advance(2 * ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    transmitter->stopWifiDisplay();
    device->setProjector(projectorHalf());
    clock.advance(20);
    EXPECT_EQ(events(), Events{"stopped disconnect"});
    EXPECT_EQ(fake().connectionsAccepted(), 0);
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());

    device->setProjector(nullptr);
    start("first");
    clock.advance(2 * ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    start("second");
    clock.advance(3 * ZKGenericDeviceDataTransmitter::kProjectorWaitPause);  // the first would end here
    EXPECT_EQ(events(), Events{"stopped disconnect"});
    clock.advance(2 * ZKGenericDeviceDataTransmitter::kProjectorWaitPause);
    EXPECT_EQ(events(), (Events{"stopped disconnect", "second failure 1001"}));
}

// A second start while the first is still connecting fails at once with 1001 and takes the first
// start's callbacks with it; a connection the receiver refuses runs only the disconnect callback.
TEST_F(DongleDisplayTest, StartsThatCannotOpen) {
    fake().setSplitAnswer(FakeProjector::SplitAnswer::Silent);
    device->setProjector(projectorHalf());
    start("first");
    start("second");
    EXPECT_EQ(events(), Events{"second failure 1001"});
    ASSERT_TRUE(fake().waitFor([&] { return requests().size() == 1; }));
    fake().sendSplitAnswer(true, 2, 1);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return transmitter->screenNumber() == 2; }));
    clock.advance(0);
    EXPECT_EQ(events(), Events{"second failure 1001"});

    transmitter->stopWifiDisplay();
    ASSERT_TRUE(fake().waitForDisconnection());
    fake().stopListening();
    start("refused");
    ASSERT_TRUE(waitForEvents(2));
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"second failure 1001", "refused disconnect"}));
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
}

// Split control reports what the receiver granted; a refusal runs the split failure with no
// error and, once, the start's failure with 1000.
TEST_F(DongleDisplayTest, SplitControl) {
    open();
    fake().setSplitAnswer(FakeProjector::SplitAnswer::Silent);
    const auto split = [&](uint16_t number, uint16_t position) {
        transmitter->setSplitControlWithScreenNumber(
            number, position,
            [&](uint64_t n, uint64_t p) { record("split " + std::to_string(n) + " " + std::to_string(p)); },
            [&](const auto& error) { record(describe("split failure", error)); });
    };
    split(2, 1);
    ASSERT_TRUE(fake().waitFor([&] { return requests().size() == 2; }));
    EXPECT_EQ((std::array{requests()[1].words[1], requests()[1].words[2]}), (std::array{2u, 1u}));
    fake().sendSplitAnswer(true, 3, 2);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events().back(), "split 3 2");
    EXPECT_EQ(transmitter->screenNumber(), 3u);
    EXPECT_EQ(transmitter->screenPosition(), 2u);

    fake().setSplitAnswer(FakeProjector::SplitAnswer::Refuse);
    split(4, 0);
    ASSERT_TRUE(waitForEvents(4));
    split(4, 0);
    ASSERT_TRUE(waitForEvents(5));
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"success", "split 3 2", "failure 1000 (Fail to connect to remote device.)",
                                "split failure (no error)", "split failure (no error)"}));
    EXPECT_TRUE(transmitter->isWIFIDisplayOn());
}

// With a role the host decides: its "allow", in the answer to the phone's request or later in a
// request of its own, opens the display, and the start's callbacks still run on the main thread.
TEST_F(DongleDisplayTest, HostAllowsTheStart) {
    device->setProjector(projectorHalf());
    plat::Value role(Json::objectValue);
    role["role"] = "guest";
    plat::Value answer;
    answer["result"]["result"] = "allow";
    host.dongle().answerMethod("common.request_stream", answer);
    start("at once", role);
    ASSERT_TRUE(waitForEvents(1));
    transmitter->stopWifiDisplay();
    ASSERT_TRUE(fake().waitForDisconnection());

    answer["result"]["result"] = "wait";
    host.dongle().answerMethod("common.request_stream", answer);
    start("later", role);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return host.dongle().jsonrpcTexts().size() == 2; }));
    clock.advance(0);
    EXPECT_EQ(fake().connectionsAccepted(), 1);
    host.dongle().sendJsonrpc(
        R"({"jsonrpc":"2.0","method":"common.answer_request_stream","params":{"result":"allow"},"id":5})");
    ASSERT_TRUE(waitForEvents(3));
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"at once success", "at once disconnect", "later success"}));
    EXPECT_EQ(fake().connectionsAccepted(), 2);
}

// The receiver's stop and start notifications run the pause and resume callbacks, which stay;
// its disconnect notification closes the display.
// Pictures a screen streams through SendToDevice reach the projector in the order they were
// handed over, the last one too; a stop in the middle of a stream ends it, and the display opened
// again takes the next stream the same way.
TEST_F(DongleDisplayTest, AStreamOfPicturesArrivesInOrderAcrossAStopMidway) {
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {ZKGenericDeviceDataTransmitter::kClassName, [t = transmitter] { return t; }},
                              ZKGenericDevice::kClassName);
    registry->setSelectedDevice(device);
    device->setProjector(projectorHalf());
    auto screen = plat::ui::create<plat::ui::ViewController>();
    // Each picture is told apart at the projector by its width.
    auto widths = [&] {
        std::vector<uint32_t> found;
        for (const auto& frame : fake().framesWithTag(kPictureCommandTag)) {
            found.push_back(frame.words[1]);
        }
        return found;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        start();
        ASSERT_TRUE(waitForEvents(size_t(2 * round + 1)));
        const int first = 1 + 40 * round;
        for (int i = first; i < first + 12; ++i) {
            SendToDevice::sendImage(screen, plat::Image(16 * i, 16));
        }
        std::atomic<bool> ready = false;
        SendToDevice::whenReadyForImage([&] { ready = true; });
        ASSERT_TRUE(plat::testing::waitUntil([&] { return ready.load(); }));
        const auto last = uint32_t(16 * (first + 11));
        ASSERT_TRUE(fake().waitFor([&] { return !widths().empty() && widths().back() == last; }));
        // The middle of the next stream: handed over, and stopped at once.
        for (int i = first + 20; i < first + 26; ++i) {
            SendToDevice::sendImage(screen, plat::Image(16 * i, 16));
        }
        transmitter->stopWifiDisplay();
        ASSERT_TRUE(fake().waitForDisconnection());
        ASSERT_TRUE(waitForEvents(size_t(2 * round + 2)));
    }
    const auto arrived = widths();
    EXPECT_TRUE(std::is_sorted(arrived.begin(), arrived.end())) << ::testing::PrintToString(arrived);
    EXPECT_EQ(events(), (Events{"success", "disconnect", "success", "disconnect"}));
    ZKDeviceController::resetForTesting();
}

TEST_F(DongleDisplayTest, ReceiverNotifications) {
    open();
    transmitter->registerSplitScreenPauseBlock([&] { record("pause"); });
    transmitter->registerSplitScreenResumeBlock([&] { record("resume"); });
    fake().sendNotification(STOP_STREAM);
    ASSERT_TRUE(waitForEvents(2));
    fake().sendNotification(PLEASE_TRY);
    ASSERT_TRUE(waitForEvents(3));
    fake().sendNotification(STOP_STREAM);
    ASSERT_TRUE(waitForEvents(4));
    fake().sendNotification(DISCONNECT);
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_TRUE(fake().waitForDisconnection());
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"success", "pause", "resume", "pause", "disconnect"}));
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
}

// Media on an open display, each item's callbacks recorded.
class DongleMediaTest : public DongleDisplayTest {
protected:
    DongleMediaTest() : DongleDisplayTest(withStartWatch()) {
        s_host = &host;
        open();
    }
    ~DongleMediaTest() override { s_host = nullptr; }

    // The number of uploads the web server had when each film start arrived.
    static FakeDongleHost::Options withStartWatch() {
        auto options = FakeDongleHost::onLoopback();
        options.projector.onFrame = [](const ProjectorFrame& frame) {
            if (frame.tag == kMediaTag && frame.words[0] == FILE_START && s_host) {
                uploadsAtStart.push_back(s_host.load()->uploads().size());
            }
        };
        return options;
    }
    plat::URL file(const std::string& name, const std::string& content) {
        const auto path = home.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return plat::URL::fileURLWithPath(path.string());
    }
    void play(const plat::URL& url, bool isVideo, const std::optional<plat::URL>& subtitle = std::nullopt) {
        const std::string name = url.lastPathComponent();
        transmitter->playMediaWithURL(
            url, isVideo, subtitle, [this](const plat::URL& u) { record("playing " + u.lastPathComponent()); },
            [this](const auto& error, const plat::URL& u) {
                record(describe("failed " + u.lastPathComponent(), error));
            },
            [this](int64_t seconds) { record("total " + std::to_string(seconds)); },
            [this](int64_t seconds) { record("time " + std::to_string(seconds)); },
            [this](const plat::URL& u) { record("ended " + u.lastPathComponent()); });
    }

    static inline std::atomic<FakeDongleHost*> s_host{nullptr};
    static inline std::vector<size_t> uploadsAtStart;  // written on the fake's thread only
};

// The parts of a multipart body, as Python's email parser reads them: name, file name, type and
// content in hex, one line each.
std::string multipartParts(const FakeDongleHost::Upload& upload) {
    const std::string script = R"(import sys, email
from email import policy
raw = sys.stdin.buffer.read()
message = email.message_from_bytes(b'Content-Type: ' + sys.argv[1].encode() + b'\r\n\r\n' + raw, policy=policy.default)
for part in message.iter_parts():
    print(part.get_param('name', header='content-disposition'), part.get_filename(), part.get_content_type(),
          part.get_payload(decode=True).hex())
)";
    const auto result =
        support::runProcess({"python3", "-c", script, upload.contentType}, support::textOf(upload.body));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

// An mp3 is asked for as audio (operation 22); a film's subtitle goes to the receiver's web server first, and the
// film is asked for after the upload whether it worked, failed or could not be made.
TEST_F(DongleMediaTest, AudioAndFilmsWithSubtitles) {
    uploadsAtStart.clear();
    play(file("song.mp3", "ID3 song"), false, file("ignored.srt", "x"));
    ASSERT_TRUE(waitForMedia(AUDIO_START, 1));
    EXPECT_TRUE(host.uploads().empty());

    const std::string subtitle = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";
    play(file("film.mp4", "film"), true, file("film.srt", subtitle));
    ASSERT_TRUE(waitForMedia(FILE_START, 1));
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_EQ(host.uploads().size(), 1u);
    EXPECT_EQ(multipartParts(host.uploads()[0]), "fileName lumosubtitle.srt text/plain " + hexOf(subtitle) + "\n");

    host.setUploadStatus(500);
    play(file("film2.mp4", "film"), true, file("film2.srt", subtitle));
    ASSERT_TRUE(waitForMedia(FILE_START, 2));
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(host.uploads().size(), 2u);

    play(file("film3.mp4", "film"), true, plat::URL::fileURLWithPath((home.path() / "missing.srt").string()));
    ASSERT_TRUE(waitForMedia(FILE_START, 3));
    EXPECT_EQ(host.uploads().size(), 2u);
    EXPECT_EQ(uploadsAtStart, (std::vector<size_t>{1, 2, 2}));
    ASSERT_TRUE(waitForEvents(4));
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"success", "playing film.mp4", "playing film2.mp4", "playing film3.mp4"}));
}

// Player controls while a film plays: the volume step always reports 0.5, seeking goes in whole
// seconds within 0 to 4294967295, the receiver's times reach their callbacks, and the stop runs
// the end callback once with the film's URL (the sender then reports the cancelled stream).
TEST_F(DongleMediaTest, PlayerControls) {
    const auto film = file("film.mp4", "film");
    play(film, true);
    ASSERT_TRUE(waitForEvents(2));

    std::vector<float> levels;
    transmitter->setVolumeUp(true, [&](float level) { levels.push_back(level); });
    transmitter->setVolumeUp(false, [&](float level) { levels.push_back(level); });
    EXPECT_EQ(levels, (std::vector<float>{0.5f, 0.5f}));
    ASSERT_TRUE(waitForMedia(VOLUME_UP, 1) && waitForMedia(VOLUME_DOWN, 1));

    const std::vector<std::pair<double, uint32_t>> seeks = {
        {12.9, 12}, {-3, 0}, {0.99, 0}, {4294967295.5, 4294967295u}, {1e12, 4294967295u}};
    for (const auto& [seconds, asked] : seeks) {
        transmitter->seekToTime(seconds);
    }
    ASSERT_TRUE(waitForMedia(SEEKPLAY, seeks.size()));
    for (size_t i = 0; i < seeks.size(); ++i) {
        const auto payload = media(SEEKPLAY)[i].payload;
        ASSERT_EQ(payload.size(), 4u);
        EXPECT_EQ(uint32_t(payload[0] | payload[1] << 8 | payload[2] << 16 | uint32_t(payload[3]) << 24),
                  seeks[i].second)
            << seeks[i].first;
    }

    int pauses = 0;
    transmitter->pausePlayingMedia([&] { ++pauses; });
    transmitter->resumePlayingMedia([&] { ++pauses; });
    ASSERT_TRUE(waitForMedia(PAUSE, 1) && waitForMedia(RESUME, 1));

    fake().sendMediaCommand(8, 1, 95);
    fake().sendMediaCommand(9, 1, 12);
    ASSERT_TRUE(waitForEvents(4));
    transmitter->stopPlayingMedia();
    transmitter->stopPlayingMedia();
    ASSERT_TRUE(waitForEvents(6));
    clock.advance(0);
    EXPECT_EQ(events(), (Events{"success", "playing film.mp4", "total 95", "time 12", "ended film.mp4",
                                "failed film.mp4 3072 (User canceled media streaming process)"}));
    EXPECT_EQ(pauses, 0);
}

// Leaving the display while a film plays sends the whole stop command before the picture channel
// closes, every time: the close lets the queued prefix and body leave first.
TEST_F(DongleMediaTest, LeavingWhileAFilmPlaysSendsTheWholeStopFirst) {
    constexpr uint32_t kFileStop = 2;
    const auto film = file("film.mp4", "film");
    const auto count = [this](const std::string& event) {
        const Events seen = events();
        return size_t(std::count(seen.begin(), seen.end(), event));
    };
    constexpr size_t kLeaves = 50;
    for (size_t round = 1; round <= kLeaves; ++round) {
        SCOPED_TRACE(::testing::Message() << "leave " << round);
        if (round > 1) {
            start();
            ASSERT_TRUE(plat::testing::waitUntil([&] { return count("success") == round; }));
        }
        play(film, true);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return count("playing film.mp4") == round; }));
        transmitter->stopWifiDisplay();
        ASSERT_TRUE(fake().waitForDisconnection());
        EXPECT_EQ(media(kFileStop).size(), round);
    }
}

// Only the transmitter's own stream request asks for the media location; asking without an item
// is a programming error.
TEST_F(DongleMediaTest, LocationWithoutAnItemIsAProgrammingError) {
    EXPECT_THROW(transmitter->mediaLocation(), plat::ProgrammingError);
    const auto film = file("film.mp4", "film");
    play(film, true);
    EXPECT_EQ(transmitter->mediaLocation(), film.path());
}

}  // namespace
