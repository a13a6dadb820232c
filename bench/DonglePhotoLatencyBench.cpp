// The photo road to a dongle over loopback: SendToDevice::sendImage of a 1280x720 picture through
// the registry's dongle transmitter and its projector sender, to the last byte of the picture
// command at a fake projector (one picture at a time, 200 of them; p50 and p99 in milliseconds).
// Next to it, in the same run, the JPEG encode alone of the same picture at the same quality.

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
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

plat::Image picture() {
    constexpr int width = 1280;
    constexpr int height = 720;
    std::mt19937 noise(7);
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
    void arrived() {
        const double now = plat::Clock::now();
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_last = now;
        m_changed.notify_all();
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
};

void percentiles(benchmark::State& state, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) { return seconds[std::min(seconds.size() - 1, size_t(q * double(seconds.size())))]; };
    state.counters["p50_ms"] = at(0.50) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
}

void SendImageToDongle(benchmark::State& state) {
    const auto image = picture();
    Arrivals arrivals;
    support::FakeProjector fake({.keepPayloads = false, .onFrame = [&](const support::ProjectorFrame& frame) {
                                     if (frame.tag == kPictureTag) {
                                         arrivals.arrived();
                                     }
                                 }});
    auto registry = ZKDeviceController::sharedDeviceController();
    const auto transmitter = ZKGenericDeviceDataTransmitter::create(fake.port());
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {ZKGenericDeviceDataTransmitter::kClassName, [transmitter] { return transmitter; }},
                              ZKGenericDevice::kClassName);
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("2");
    auto device = ZKGenericDevice::create();
    device->setProjector(projector);
    registry->setSelectedDevice(device);
    transmitter->connectToRemoteDevice(device, nullptr, nullptr, plat::Value());
    bool open = false;
    transmitter->startWifi([&] { open = true; }, nullptr, nullptr, plat::Value());
    if (!plat::testing::waitUntil([&] { return open; })) {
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
            latencies.push_back(arrivals.waitFor(++sent) - start);
        }
    }
    percentiles(state, latencies);
    state.counters["jpeg_bytes"] = double(plat::encodeJPEG(image, SendToDevice::kDefaultCompression)->size());
    transmitter->stopWifiDisplay();
    ZKDeviceController::resetForTesting();
}

void EncodeAlone(benchmark::State& state) {
    const auto image = picture();
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const double start = plat::Clock::now();
            auto jpeg = plat::encodeJPEG(image, SendToDevice::kDefaultCompression);
            times.push_back(plat::Clock::now() - start);
            benchmark::DoNotOptimize(jpeg->data());
        }
    }
    percentiles(state, times);
}

}  // namespace

BENCHMARK(SendImageToDongle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
