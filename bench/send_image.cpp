// Time of one SendToDevice::sendImage of a 1280x720 picture to a transmitter that keeps the last
// frame, next to bare plat::encodeJPEG of the same picture at the same quality in the same run:
// the difference is what the send helper adds to the encoder (registry look-up, receiver checks,
// hand-over).

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/Create.h"
#include "platform/ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Stands in for a network transmitter: each send overwrites the last data, which the benchmark
// reads back for its size.
class KeepingTransmitter : public ZKDataTransmitter {
public:
    static std::shared_ptr<KeepingTransmitter> create() {
        // The constructor is private, which std::make_shared could not call, hence the explicit
        // new.
        return std::shared_ptr<KeepingTransmitter>(new KeepingTransmitter());
    }
    void sendImageWithData(const plat::Data& data) override { last = data; }
    plat::Data last;

private:
    KeepingTransmitter() = default;
};

plat::Image frame() {
    constexpr int width = 1280;
    constexpr int height = 720;
    // The constant seed gives both benchmarks the same pixels, so their times and byte counts can
    // be compared.
    std::mt19937 random(7);
    plat::Image image(width, height);
    uint32_t* p = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Noise of 0 to 23 keeps the picture from being a smooth gradient. The mask makes sums
            // above 255 wrap: at x = 1279 red starts at 254, and with noise 23 the sum 277 becomes
            // 21.
            const int noise = int(random() % 24);
            *p++ = plat::premultipliedPixel(uint8_t((x * 255 / width + noise) & 0xFF), uint8_t(y * 255 / height),
                                            uint8_t(((x + y) / 4 + noise) & 0xFF), 0xFF);
        }
    }
    return image;
}

void SendImage(benchmark::State& state) {
    const auto image = frame();
    auto transmitter = KeepingTransmitter::create();
    auto registry = ZKDeviceController::sharedDeviceController();
    // The factory returns the one transmitter captured here instead of a new one, so the data sent
    // through the registry ends up where this function can read it. It is registered under the
    // class name of the device selected below.
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {"KeepingTransmitter", [transmitter] { return transmitter; }},
                              ZKGenericDevice::kClassName);
    auto host = ZKRemoteHost::create();
    host->setIpAddress("10.0.0.9");
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(host);
    registry->setSelectedDevice(device);
    transmitter->setConnectedDevice(device);
    auto screen = plat::ui::ViewController::create();
    for (auto _ : state) {
        SendToDevice::sendImage(screen, image);
        // Touching the kept data on each pass stops the compiler from treating the result as
        // unused.
        benchmark::DoNotOptimize(transmitter->last.data());
    }
    // Reported by both benchmarks: equal counts show that the two encoded the same picture in the
    // same way.
    state.counters["bytes"] = double(transmitter->last.size());
    // The controller is shared by the whole process, so the registration and the selected device
    // are cleared for whatever runs next.
    ZKDeviceController::resetForTesting();
}

// The baseline for SendImage: it takes its quality from SendToDevice's own constant, so the two
// stay comparable if that default changes.
void EncodeJPEG(benchmark::State& state) {
    const auto image = frame();
    size_t size = 0;
    for (auto _ : state) {
        auto jpeg = plat::encodeJPEG(image, SendToDevice::kDefaultCompression);
        size = jpeg->size();
        benchmark::DoNotOptimize(jpeg->data());
    }
    state.counters["bytes"] = double(size);
}

}  // namespace

BENCHMARK(SendImage)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeJPEG)->Unit(benchmark::kMillisecond);
