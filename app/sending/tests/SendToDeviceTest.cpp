#include "app/sending/SendToDevice.h"

#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKDemoDataTransmitterDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Create.h"
#include "platform/ui/ViewController.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using SendToDevice::kAudioChunkPause;
using SendToDevice::kAudioChunkSize;

// Writes down every frame, and every PCM chunk with the first byte, its size and the clock time.
class RecordingTransmitter : public ZKDataTransmitter {
public:
    struct Chunk {
        uint8_t first;
        size_t size;
        double time;
        bool operator==(const Chunk&) const = default;
    };

    static std::shared_ptr<RecordingTransmitter> create() {
        return std::shared_ptr<RecordingTransmitter>(new RecordingTransmitter());
    }
    void sendImageWithData(const plat::Data& data) override {
        std::lock_guard guard(m_recordLock);
        m_images.push_back(data);
    }
    void sendPCMData(const plat::Data& data) override {
        std::lock_guard guard(m_recordLock);
        m_chunks.push_back({data.at(0), data.size(), plat::Clock::now()});
    }
    std::function<void(const plat::Data&)> picturesAheadSink() override {
        if (!ahead) {
            return {};
        }
        return [this](const plat::Data& jpeg) { sendImageWithData(jpeg); };
    }
    std::vector<plat::Data> images() const {
        std::lock_guard guard(m_recordLock);
        return m_images;
    }
    std::vector<Chunk> chunks() const {
        std::lock_guard guard(m_recordLock);
        return m_chunks;
    }

    std::atomic<bool> ahead = false;

private:
    RecordingTransmitter() = default;
    mutable std::mutex m_recordLock;
    std::vector<plat::Data> m_images;
    std::vector<Chunk> m_chunks;
};

class DemoScreen : public plat::ui::ViewController, public ZKDemoDataTransmitterDelegate {
public:
    void demoCallback() override { ++demoCalls; }
    std::atomic<int> demoCalls{0};
};

class SendToDeviceFixture : public ::testing::Test {
protected:
    SendToDeviceFixture() {
        for (const char* recordClass : {ZKGenericDevice::kClassName, ZKDemoDevice::kClassName}) {
            registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                      {"RecordingTransmitter", [t = transmitter] { return t; }}, recordClass);
        }
    }
    ~SendToDeviceFixture() override { ZKDeviceController::resetForTesting(); }

    void select(const std::shared_ptr<ZKPrototypeDevice>& device) {
        registry->setSelectedDevice(device);
        transmitter->setConnectedDevice(device);
    }
    // Runs `end` on the pump's queue: writes down the time and the queue.
    ZKTransmitterBlock endRecorder(std::vector<std::pair<double, std::string>>& ends) {
        return [this, &ends] {
            std::lock_guard guard(m_endLock);
            ends.emplace_back(plat::Clock::now(), plat::DispatchQueue::currentLabel());
        };
    }

    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<RecordingTransmitter> transmitter = RecordingTransmitter::create();
    std::shared_ptr<DemoScreen> screen = plat::ui::create<DemoScreen>();
    std::mutex m_endLock;
};

std::shared_ptr<ZKGenericDevice> dongle(const ZKPrototypeDevice::StringDictionary& parameters,
                                        const std::optional<std::string>& model = "LD1") {
    auto host = ZKRemoteHost::create();
    host->setIpAddress("10.0.0.9");
    host->setParameters(parameters);
    host->setDeviceModel(model);
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(host);
    return device;
}

plat::Image picture() {
    plat::Image image(64, 48);
    uint32_t* pixels = image.mutablePixels();
    for (int i = 0; i < 64 * 48; ++i) {
        pixels[i] = plat::premultipliedPixel(uint8_t(i * 7), uint8_t(i / 13), uint8_t(200 - i % 200), 0xFF);
    }
    return image;
}

}  // namespace

// Dongles without a picture path get nothing; others get a JPEG at quality 70; the demo receiver
// also lets the screen show its demo overlay, on every picture.
TEST_F(SendToDeviceFixture, SendImageByReceiverKind) {
    struct Case {
        std::string name;
        std::shared_ptr<ZKPrototypeDevice> device;
        bool sent;
        int demoCalls;
    };
    const std::vector<Case> cases = {
        {"lumora-lite", dongle({}, "lumora-lite"), false, 0},
        {"lite in lumora", dongle({{"type", "lite"}, {"family", "lumora"}}), false, 0},
        {"music in lumora", dongle({{"type", "music"}, {"family", "lumora"}}), false, 0},
        {"lite elsewhere", dongle({{"type", "lite"}, {"family", "other"}}), true, 0},
        {"demo", ZKDemoDevice::create(), true, 2},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        select(one.device);
        const size_t before = transmitter->images().size();
        screen->demoCalls = 0;
        SendToDevice::sendImage(screen, picture());
        SendToDevice::sendImage(screen, picture());
        EXPECT_EQ(transmitter->images().size() - before, one.sent ? 2u : 0u);
        EXPECT_EQ(screen->demoCalls, one.demoCalls);
    }

    const std::string jpeg = support::textOf(transmitter->images().back());
    const auto decoded = support::runProcess({"djpeg", "-pnm"}, jpeg);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out.substr(0, 10), "P6\n64 48\n2");
    const auto quality = support::runProcess({"identify", "-format", "%Q", "-"}, jpeg);
    EXPECT_EQ(quality.out, "70") << quality.err;

    // No pixels, nothing handed on.
    const size_t before = transmitter->images().size();
    SendToDevice::sendImage(screen, plat::Image());
    EXPECT_EQ(transmitter->images().size(), before);
}

// A still picture sent again goes as the same JPEG; a picture drawn on after it was sent, or sent at
// another quality, is encoded anew, so a change always reaches the receiver.
TEST_F(SendToDeviceFixture, APictureSentAgainIsTheSameJpegAndAChangedOneIsNew) {
    select(ZKDemoDevice::create());
    plat::Image shown = picture();
    SendToDevice::sendImage(screen, shown);
    SendToDevice::sendImage(screen, shown);
    uint32_t* pixels = shown.mutablePixels();  // the kept copy's pixels stay as they were
    std::fill(pixels, pixels + 64 * 16, plat::premultipliedPixel(255, 255, 255, 255));
    SendToDevice::sendImage(screen, shown);
    SendToDevice::sendImage(screen, shown, 0.3f);
    const auto images = transmitter->images();
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[2], images[3]);
    const auto drawn = plat::decodeImage(images[2]);
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->pixel(4, 4) & 0xFF, 240u) << "the drawing did not reach the receiver";
}

// To a transmitter that takes pictures encoded ahead, a stream goes out in order with its last
// picture, once the wait for readiness says so; each JPEG is the picture handed over.
TEST_F(SendToDeviceFixture, PicturesEncodedAheadArriveInOrderBeforeReady) {
    select(ZKDemoDevice::create());
    transmitter->ahead = true;
    constexpr int kPictures = 24;
    for (int i = 0; i < kPictures; ++i) {
        plat::Image shown(16, 16);
        std::fill_n(shown.mutablePixels(), 16 * 16, plat::premultipliedPixel(uint8_t(i * 10), 0, 0, 0xFF));
        SendToDevice::sendImage(screen, shown);
    }
    std::atomic<bool> ready = false;
    SendToDevice::whenReadyForImage([&] { ready = true; });
    ASSERT_TRUE(plat::testing::waitUntil([&] { return ready.load(); }));
    std::vector<int> reds;
    for (const auto& jpeg : transmitter->images()) {
        const auto decoded = plat::decodeImage(jpeg);
        ASSERT_TRUE(decoded);
        reds.push_back(int((decoded->pixel(8, 8) >> 16) & 0xFF));
    }
    ASSERT_FALSE(reds.empty());
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
    EXPECT_NEAR(reds.back(), (kPictures - 1) * 10, 3);
    EXPECT_EQ(screen->demoCalls, kPictures);
}

// PCM goes out in 5,120-byte chunks, one per pause, and the end callback runs on the pump's queue
// one pause after the last chunk, or at once when there is nothing to play.
TEST_F(SendToDeviceFixture, PlayAudioPacesChunks) {
    select(ZKDemoDevice::create());
    std::vector<std::pair<double, std::string>> ends;

    SendToDevice::playAudioData(screen, plat::Data(kAudioChunkSize + 1, 7), endRecorder(ends));
    clock.advance(kAudioChunkPause - 0.001);
    EXPECT_EQ(transmitter->chunks(), (std::vector<RecordingTransmitter::Chunk>{{7, kAudioChunkSize, 0.0}}));
    clock.advance(0.001);
    EXPECT_EQ(transmitter->chunks().size(), 2u);
    EXPECT_EQ(transmitter->chunks()[1].size, 1u);
    EXPECT_NEAR(transmitter->chunks()[1].time, kAudioChunkPause, 1e-9);
    EXPECT_TRUE(ends.empty());
    clock.advance(kAudioChunkPause);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].first, 2 * kAudioChunkPause, 1e-9);
    EXPECT_EQ(ends[0].second, "SendToDevice.playAudio");

    SendToDevice::playAudioData(screen, plat::Data(), endRecorder(ends));
    clock.advance(0);
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(transmitter->chunks().size(), 2u);

    try {
        SendToDevice::playAudioData(screen, std::nullopt, nullptr);
        ADD_FAILURE() << "no programming error";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_EQ(error.text(), "playAudio:end: should not receive a nil pcmData");
    }
}

// A cancel stops the playbacks running then after their current chunk, and their end callbacks
// still run; a playback started right after the cancel plays whole, alone.
TEST_F(SendToDeviceFixture, CancelStopsOnlyThePlaybacksRunningThen) {
    select(ZKDemoDevice::create());
    std::vector<std::pair<double, std::string>> ends;

    SendToDevice::playAudioData(screen, plat::Data(3 * kAudioChunkSize, 0xAA), endRecorder(ends));
    clock.advance(0);
    SendToDevice::cancelPlayingAudo(screen);
    SendToDevice::playAudioData(screen, plat::Data(kAudioChunkSize + 7, 0xBB), endRecorder(ends));
    clock.advance(3 * kAudioChunkPause);

    using Chunk = RecordingTransmitter::Chunk;
    EXPECT_EQ(transmitter->chunks(), (std::vector<Chunk>{{0xAA, kAudioChunkSize, 0.0},
                                                         {0xBB, kAudioChunkSize, 0.0},
                                                         {0xBB, 7, transmitter->chunks().at(2).time}}));
    EXPECT_NEAR(transmitter->chunks().at(2).time, kAudioChunkPause, 1e-9);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].first, kAudioChunkPause, 1e-9);  // the cancelled one, at its next step
    EXPECT_NEAR(ends[1].first, 2 * kAudioChunkPause, 1e-9);
}
