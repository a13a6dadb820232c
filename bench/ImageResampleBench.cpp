// Milliseconds per upright redraw (Zorkon::imageByResample) of a 1280x720 camera frame shown
// mirrored, as the front camera asks for every frame at 25 fps; next to it, in the same run, a
// plain flip of every row of the same BGRA buffer into another one. The allocator is tuned as the
// program tunes it at start-up, so the frame buffers are not fresh pages every time.

#include "app/photos/ZorkonImage.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const int kResampleMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<uint32_t> cameraFrame() {
    std::vector<uint32_t> bgra(size_t(kWidth) * kHeight);
    uint32_t seed = 12345;
    for (uint32_t& pixel : bgra) {
        seed = seed * 1103515245u + 12345u;
        pixel = (seed >> 8) | 0xFF000000u;  // opaque
    }
    return bgra;
}

void BM_ImageByResampleUpMirrored(benchmark::State& state) {
    const std::vector<uint32_t> bgra = cameraFrame();
    plat::Image frame =
        plat::Image::fromPixels(kWidth, kHeight, reinterpret_cast<const uint8_t*>(bgra.data()), size_t(kWidth) * 4,
                                plat::Image::PixelFormat::BGRA, plat::Image::AlphaMode::Premultiplied);
    frame.setOrientation(plat::ImageOrientation::UpMirrored);
    for (auto _ : state) {
        plat::Image upright = Zorkon::imageByResample(frame);
        benchmark::DoNotOptimize(upright.pixels());
    }
}
BENCHMARK(BM_ImageByResampleUpMirrored)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same drawing on the calling thread, without the hop to the background queue.
void BM_UprightDrawingInPlace(benchmark::State& state) {
    const std::vector<uint32_t> bgra = cameraFrame();
    plat::Image frame =
        plat::Image::fromPixels(kWidth, kHeight, reinterpret_cast<const uint8_t*>(bgra.data()), size_t(kWidth) * 4,
                                plat::Image::PixelFormat::BGRA, plat::Image::AlphaMode::Premultiplied);
    frame.setOrientation(plat::ImageOrientation::UpMirrored);
    for (auto _ : state) {
        plat::beginImageContextWithOptions(frame.size(), false, 1.0);
        plat::currentContext()->drawImage(frame, plat::Rect(0, 0, kWidth, kHeight));
        plat::Image upright = plat::imageFromCurrentImageContext();
        plat::endImageContext();
        benchmark::DoNotOptimize(upright.pixels());
    }
}
BENCHMARK(BM_UprightDrawingInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRowFlip(benchmark::State& state) {
    const std::vector<uint32_t> bgra = cameraFrame();
    std::vector<uint32_t> out(bgra.size());
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const uint32_t* row = bgra.data() + size_t(y) * kWidth;
            std::reverse_copy(row, row + kWidth, out.data() + size_t(y) * kWidth);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainRowFlip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
