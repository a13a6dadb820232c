// Decoding speed of the engine's image path: a 2048x2048 RGBA PNG through Image (libpng, then
// premultiplication), next to stb_image on the same bytes; and software DXT5 expansion in MB/s of
// decoded pixels.

#include "engine/renderer/Image.h"
#include "engine/renderer/S3TCDecoder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Times two PNG decoders on one shared in-memory file, and a block decoder on its own random data.
// pngFile() encodes the picture on first use, and each benchmark prepares its input before its
// loop, so generation and encoding stay out of the timings. Fixed seeds give the same input in
// every run.
constexpr int kSide = 2048;

// A picture that compresses like a photo more than like a flat fill: gradients, noise and a
// varying alpha.
const std::vector<uint8_t>& pngFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        std::mt19937 random(7);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
                const int noise = static_cast<int>(random() % 16);
                // x / 8 reaches 255, so the noise can carry past a byte: 255 + 15 = 270 wraps to
                // 14. Green shares the same noise value.
                p[0] = static_cast<uint8_t>((x / 8 + noise) & 0xFF);
                p[1] = static_cast<uint8_t>((y / 8 + noise) & 0xFF);
                p[2] = static_cast<uint8_t>(((x + y) / 16) & 0xFF);
                // Alpha runs from 128 to 255, so no pixel is fully transparent and nearly all need
                // real premultiplying.
                p[3] = static_cast<uint8_t>(128 + ((x ^ y) & 0x7F));
            }
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size needed; the second call does the
        // writing.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
            throw std::runtime_error(image.message);
        }
        // The second call sets size to the bytes written, so any spare tail is dropped.
        out.resize(size);
        return out;
    }();
    return file;
}

void BM_ImagePng2048Premultiplied(benchmark::State& state) {
    const std::vector<uint8_t>& file = pngFile();
    for (auto _ : state) {
        // A new Image each round, so its allocation and destruction are timed too.
        lumo2d::Image image;
        if (!image.initWithImageData(file.data(), static_cast<int64_t>(file.size()))) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.getData());
    }
    state.counters["png_KB"] = static_cast<double>(file.size()) / 1024;
}

void BM_StbImagePng2048(benchmark::State& state) {
    const std::vector<uint8_t>& file = pngFile();
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        // Asks for four channels, giving RGBA output that is not premultiplied.
        unsigned char* pixels =
            stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

void BM_SoftwareDXT5(benchmark::State& state) {
    constexpr int kDxtSide = 1024;
    // DXT5 packs each 4 x 4 block into 16 bytes: 256 x 256 blocks make 1 MB. Any byte pattern is a
    // valid block, so random data will do.
    std::vector<uint8_t> blocks(static_cast<size_t>(kDxtSide / 4) * (kDxtSide / 4) * 16);
    std::mt19937 random(11);
    for (uint8_t& b : blocks) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<uint32_t> decoded(static_cast<size_t>(kDxtSide) * kDxtSide);
    for (auto _ : state) {
        lumo2d::decodeS3TC(blocks.data(), decoded.data(), kDxtSide, kDxtSide, 5);
        benchmark::DoNotOptimize(decoded.data());
    }
    // Counts output, not input: 1024 x 1024 pixels of 4 bytes is 4 MB a round, four times the
    // compressed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(decoded.size()) * 4);
}

}  // namespace

BENCHMARK(BM_ImagePng2048Premultiplied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImagePng2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareDXT5)->Unit(benchmark::kMillisecond);
