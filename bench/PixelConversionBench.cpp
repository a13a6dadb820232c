// Megabytes per second of RGBA8888 pixels converted by Texture2D into RGBA4444 and into RGB565, on
// one 2048x2048 image; next to it, in the same run, pixman's SRC composite from PIXMAN_a8b8g8r8
// (RGBA bytes on a little-endian host) to PIXMAN_r5g6b5. Throughput counts the source bytes.

#include "engine/renderer/Texture2D.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 2048;
constexpr size_t kBytes = static_cast<size_t>(kSide) * kSide * 4;

std::vector<uint8_t> sourcePixels() {
    std::vector<uint8_t> pixels(kBytes);
    uint32_t seed = 12345;
    for (uint8_t& byte : pixels) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    return pixels;
}

void convertTo(benchmark::State& state, lumo2d::Texture2D::PixelFormat format) {
    const std::vector<uint8_t> pixels = sourcePixels();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        size_t outLen = 0;
        lumo2d::Texture2D::convertDataToFormat(pixels.data(), pixels.size(), lumo2d::Texture2D::PixelFormat::RGBA8888,
                                               format, &out, &outLen);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_Texture2DRGBA8888ToRGBA4444(benchmark::State& state) {
    convertTo(state, lumo2d::Texture2D::PixelFormat::RGBA4444);
}

void BM_Texture2DRGBA8888ToRGB565(benchmark::State& state) {
    convertTo(state, lumo2d::Texture2D::PixelFormat::RGB565);
}

// The same work shape as the texture's: a fresh destination buffer each time.
void BM_PixmanSrcA8B8G8R8ToR5G6B5(benchmark::State& state) {
    std::vector<uint8_t> pixels = sourcePixels();
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide, reinterpret_cast<uint32_t*>(pixels.data()), kSide * 4);
    for (auto _ : state) {
        auto* out = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(kSide) * kSide * 2));
        pixman_image_t* destination = pixman_image_create_bits(PIXMAN_r5g6b5, kSide, kSide, out, kSide * 2);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(out);
        pixman_image_unref(destination);
        std::free(out);
    }
    pixman_image_unref(source);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

}  // namespace

BENCHMARK(BM_Texture2DRGBA8888ToRGBA4444)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Texture2DRGBA8888ToRGB565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanSrcA8B8G8R8ToR5G6B5)->Unit(benchmark::kMillisecond);
