// The photo road to a dongle over loopback: SendToDevice::sendImage of a 1280x720 picture through
// the registry's dongle transmitter and its projector sender, to the last byte of the picture
// command at a fake projector (one picture at a time, 200 of them; p50 and p99 in milliseconds).
// Then a stream: 200 different pictures handed over back to back, as a camera or a slide show
// sends them, and the pictures a second that reach the projector (a picture still waiting when a
// newer one comes is replaced, so "dropped" counts those). Next to it, in the same run, the JPEG
// encode alone of the same pictures at the same quality (pictures a second: "fps").

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/sending/ZKPicoImage.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/ViewController.h"
#include "tests/support/peers/FakeProjector.h"

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>

namespace {

const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

constexpr int kFrames = 200;
constexpr uint32_t kPictureTag = 2;

plat::Image picture(unsigned seed = 7) {
    constexpr int width = 1280;
    constexpr int height = 720;
    std::mt19937 noise(seed);
    plat::Image image(width, height);
    uint32_t* p = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = int(noise() % 24);
            *p++ = plat::premultipliedPixel(uint8_t((x * 255 / width + n) & 0xFF), uint8_t(y * 255 / height),
                                            uint8_t(((x + y) / 4 + n) & 0xFF), 0xFF);
        }
    }
    return image;
}

// Counts the pictures that have arrived whole at the fake, and when the last one did.
class Arrivals {
public:
    void arrived(uint32_t length = 0) {
        const double now = plat::Clock::now();
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_last = now;
        m_lastLength = length;
        m_changed.notify_all();
    }
    // Until a picture of this command length has arrived: when, and how many pictures did.
    std::pair<double, int> waitForLength(uint32_t length) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_lastLength == length; });
        return {m_last, m_count};
    }
    double waitFor(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
        return m_last;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
    double m_last = 0;
    uint32_t m_lastLength = 0;
};

void percentiles(benchmark::State& state, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) { return seconds[std::min(seconds.size() - 1, size_t(q * double(seconds.size())))]; };
    state.counters["p50_ms"] = at(0.50) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
}

// The registry's dongle transmitter on a fake projector, with the display open.
class DongleRoad {
public:
    DongleRoad()
        : m_fake({.keepPayloads = false, .onFrame = [this](const support::ProjectorFrame& frame) {
                      if (frame.tag == kPictureTag) {
                          arrivals.arrived(frame.length);
                      }
                  }}) {
        auto registry = ZKDeviceController::sharedDeviceController();
        m_transmitter = ZKGenericDeviceDataTransmitter::create(m_fake.port());
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {ZKGenericDeviceDataTransmitter::kClassName, [t = m_transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        auto projector = ZKProjectorDevice::create();
        projector->setIpAddress("127.0.0.1");
        projector->setProtocolVersion("2");
        auto device = ZKGenericDevice::create();
        device->setProjector(projector);
        registry->setSelectedDevice(device);
        m_transmitter->connectToRemoteDevice(device, nullptr, nullptr, plat::Value());
        bool open = false;
        m_transmitter->startWifi([&] { open = true; }, nullptr, nullptr, plat::Value());
        m_open = plat::testing::waitUntil([&] { return open; });
    }
    ~DongleRoad() {
        m_transmitter->stopWifiDisplay();
        ZKDeviceController::resetForTesting();
    }
    bool open() const { return m_open; }

    Arrivals arrivals;

private:
    support::FakeProjector m_fake;
    std::shared_ptr<ZKGenericDeviceDataTransmitter> m_transmitter;
    bool m_open = false;
};

void SendImageToDongle(benchmark::State& state) {
    const auto image = picture();
    DongleRoad road;
    if (!road.open()) {
        state.SkipWithError("the display did not open");
        return;
    }
    auto screen = plat::ui::ViewController::create();
    std::vector<double> latencies;
    int sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const double start = plat::Clock::now();
            SendToDevice::sendImage(screen, image);
            latencies.push_back(road.arrivals.waitFor(++sent) - start);
        }
    }
    percentiles(state, latencies);
    state.counters["jpeg_bytes"] = double(plat::encodeJPEG(image, SendToDevice::kDefaultCompression)->size());
}

// Four different pictures in turn (a picture equal to the one waiting would be taken for it).
std::vector<plat::Image> streamPictures() {
    std::vector<plat::Image> pictures;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        pictures.push_back(picture(seed));
    }
    return pictures;
}

void StreamImagesToDongle(benchmark::State& state) {
    const auto pictures = streamPictures();
    // The stream ends with a plain grey picture, told apart at the projector by its length.
    plat::Image last(1280, 720);
    std::fill_n(last.mutablePixels(), 1280 * 720, plat::premultipliedPixel(128, 128, 128, 0xFF));
    const auto lastLength =
        uint32_t(ZKPicoImage(*plat::encodeJPEG(last, SendToDevice::kDefaultCompression)).data().size());
    DongleRoad road;
    if (!road.open()) {
        state.SkipWithError("the display did not open");
        return;
    }
    auto screen = plat::ui::ViewController::create();
    int arrived = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = plat::Clock::now();
        for (int i = 0; i < kFrames - 1; ++i) {
            SendToDevice::sendImage(screen, pictures[size_t(i) % pictures.size()]);
        }
        SendToDevice::sendImage(screen, last);
        const auto [end, count] = road.arrivals.waitForLength(lastLength);
        seconds = end - start;
        arrived = count;
    }
    state.counters["fps"] = double(arrived) / seconds;
    state.counters["dropped"] = double(kFrames - arrived);
}

void EncodeAlone(benchmark::State& state) {
    const auto pictures = streamPictures();
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const double start = plat::Clock::now();
            auto jpeg = plat::encodeJPEG(pictures[size_t(i) % pictures.size()], SendToDevice::kDefaultCompression);
            times.push_back(plat::Clock::now() - start);
            benchmark::DoNotOptimize(jpeg->data());
        }
    }
    double total = 0;
    for (double t : times) {
        total += t;
    }
    state.counters["fps"] = double(times.size()) / total;
    percentiles(state, times);
}

}  // namespace

BENCHMARK(SendImageToDongle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StreamImagesToDongle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
