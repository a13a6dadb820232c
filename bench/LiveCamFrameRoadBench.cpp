// The camera screen's frame road: a synthetic BGRA frame in, the JPEG (quality 0.7) handed to the
// transmitter (one that only records) out, on the calling thread as the capture queue runs it.
// FrameRoad/<width>/<height>/<mirrored> gives the median and 99th-percentile time of one frame;
// DeliveredRate/<width>/<height> runs a synthetic camera at 25 frames a second on the real clock
// into the screen for two seconds and gives the frames cast per second.
//
//   bench/live_cam_vs_tjbench.sh

#include "app/media/ZKLiveCamViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "platform/core/Semaphore.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Create.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace plat::media;

std::shared_ptr<support::ScriptedTransmitter> liveCamTransmitter() {
    static const auto transmitter = [] {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        auto made = support::ScriptedTransmitter::create();
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"NoScanner", nullptr}, nullptr, {"ScriptedTransmitter", [made] { return made; }},
                                  ZKGenericDevice::kClassName);
        auto device = ZKGenericDevice::create();
        device->setIpAddress("127.0.0.1");
        registry->setSelectedDevice(device);
        made->setConnectedDevice(device);
        return made;
    }();
    return transmitter;
}

double percentile(std::vector<double> times, int percent) {
    if (times.empty()) {
        return 0;
    }
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * size_t(percent) / 100)];
}

// The screen, its sessions made and capture started on `camera` at `quality`.
std::shared_ptr<ZKLiveCamViewController> liveCamScreen(long camera, long quality) {
    auto screen = plat::ui::create<ZKLiveCamViewController>();
    screen->view();
    screen->segmentedControlCamera()->setSelectedSegmentIndex(camera);
    screen->segmentedControlPreset()->setSelectedSegmentIndex(quality);
    screen->setupSessionCameras();
    screen->startCaptureSession();
    return screen;
}

void FrameRoad(benchmark::State& state) {
    liveCamTransmitter();
    const PixelSize size{int(state.range(0)), int(state.range(1))};
    std::vector<SampleBuffer> frames;
    for (int i = 0; i < 25; ++i) {
        frames.push_back(CaptureSession::makeFrame(size, i, CaptureVideoOrientation::LandscapeRight, 0));
    }
    // A start and stop on the chosen camera leaves the screen mirroring (or not) as for that camera.
    auto screen = liveCamScreen(state.range(2) != 0 ? 1 : 0, -1);
    screen->stopCaptureSession();
    auto output = CaptureVideoDataOutput::create();
    CaptureConnection connection;
    std::vector<double> times;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        screen->captureOutputDidOutputSampleBufferFromConnection(*output, frames[next++ % frames.size()], connection);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_ms"] = percentile(times, 50);
    state.counters["p99_ms"] = percentile(times, 99);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(FrameRoad)
    ->Args({960, 540, 0})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// High on a back camera without iFrame gives 1280 x 720; with it, 960 x 540.
void DeliveredRate(benchmark::State& state) {
    auto transmitter = liveCamTransmitter();
    const bool iFrame = state.range(0) == 960;
    SyntheticCamera back{"Back Camera",
                         CaptureDevicePosition::Back,
                         {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh}};
    if (iFrame) {
        back.presets.insert(AVCaptureSessionPresetiFrame960x540);
    }
    CaptureDevice::setSyntheticCameras({back});
    double rate = 0;
    for (auto _ : state) {
        const size_t before = transmitter->calls("sendImageWithData").size();
        auto screen = liveCamScreen(0, 1);
        plat::Semaphore never;
        never.wait(2.0);
        screen->stopCaptureSession();
        never.wait(0.2);
        rate = double(transmitter->calls("sendImageWithData").size() - before) / 2.0;
    }
    state.counters["frames_per_s"] = rate;
    CaptureDevice::resetForTesting();
}
BENCHMARK(DeliveredRate)->Arg(960)->Arg(1280)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
