// Synthetic 1280x720 camera frames (the live camera's High preset) encoded as JPEG at quality 0.7,
// as the camera screen sends them: frames per second, and the 99th-percentile time of one frame.
// With LUMORA_BENCH_FRAMES set, the frames used are also written there as raw BGRA for ffmpeg.

#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/CaptureSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kFrames = 25;

std::vector<plat::Image> frames() {
    std::vector<plat::Image> made;
    std::ofstream raw;
    if (const char* out = std::getenv("LUMORA_BENCH_FRAMES")) {
        raw.open(out, std::ios::binary);
    }
    for (int i = 0; i < kFrames; ++i) {
        auto frame = plat::media::CaptureSession::makeFrame({1280, 720}, i,
                                                            plat::media::CaptureVideoOrientation::LandscapeRight, 0);
        if (raw) {
            raw.write(reinterpret_cast<const char*>(frame.bgra.data()), std::streamsize(frame.bgra.size()));
        }
        made.push_back(plat::Image::fromPixels(frame.width, frame.height, frame.bgra.data(), size_t(frame.bytesPerRow),
                                               plat::Image::PixelFormat::BGRA, plat::Image::AlphaMode::Premultiplied));
    }
    return made;
}

void CameraFramesToJpeg(benchmark::State& state) {
    auto images = frames();
    std::vector<double> times;
    size_t next = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto jpeg = plat::encodeJPEG(images[next++ % images.size()], 0.7);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(jpeg);
    }
    std::sort(times.begin(), times.end());
    state.counters["p99_ms"] = times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(CameraFramesToJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
