// Time to encode one video frame as JPEG at quality 0.7, the picture path's setting, next to the
// same work done by calling libjpeg-turbo directly (TurboJPEG, same pixel format, subsampling,
// quality and preallocated output buffer) in the same process.
// LUMORA_BENCH_FRAMES may name a folder holding frame-<w>x<h>.ppm (binary PPM) to encode;
// otherwise the frame is a synthetic picture of gradients and noise.

#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives an empty image for a missing file, another magic, a size other than the one asked for, or
// a maximum other than 255; frame() takes that as failure. A comment line in the header also
// fails, as the numbers are read straight after the magic.
plat::Image fromPPM(const std::string& path, int width, int height) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    file >> magic >> w >> h >> max;
    // Takes just the one whitespace byte that ends the header. Skipping whitespace here could
    // swallow first pixel bytes such as 0x20.
    file.get();
    if (!file || magic != "P6" || w != width || h != height || max != 255) {
        return {};
    }
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    file.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // A short read sets the stream's fail state, so a truncated picture is refused; bytes beyond
    // the expected size are ignored.
    if (!file) {
        return {};
    }
    // Alpha starts at 0xFF and the loop leaves it alone, so the colours are already valid as
    // premultiplied.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0xFF);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        rgba[j] = rgb[i];
        rgba[j + 1] = rgb[i + 1];
        rgba[j + 2] = rgb[i + 2];
    }
    return plat::Image::fromPixels(w, h, rgba.data(), size_t(w) * 4, plat::Image::PixelFormat::RGBA,
                                   plat::Image::AlphaMode::Premultiplied);
}

plat::Image synthetic(int width, int height) {
    // The fixed seed gives the same noise on each call, so both benchmarks encode identical
    // pixels.
    std::mt19937 random(7);
    plat::Image image(width, height);
    uint32_t* p = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Noise is 0 to 23 and wraps in the masked channels: at x = 1279 of 1280 red is 254 +
            // noise, so noise 23 gives 277 & 0xFF = 21, a hard edge.
            int noise = int(random() % 24);
            *p++ = plat::premultipliedPixel(uint8_t((x * 255 / width + noise) & 0xFF), uint8_t(y * 255 / height),
                                            uint8_t(((x + y) / 4 + noise) & 0xFF), 0xFF);
        }
    }
    return image;
}

plat::Image frame(int width, int height) {
    if (const char* folder = std::getenv("LUMORA_BENCH_FRAMES"); folder && *folder) {
        std::string path =
            std::string(folder) + "/frame-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
        plat::Image image = fromPPM(path, width, height);
        if (image.isEmpty()) {
            // Ends the run instead of falling back to the synthetic picture, whose figures would
            // pass for those of the named frames.
            std::fprintf(stderr, "jpeg_encode: cannot read %s\n", path.c_str());
            std::exit(1);
        }
        return image;
    }
    return synthetic(width, height);
}

// Every run carries the same counters (the CSV report needs them in each row).
void report(benchmark::State& state, const plat::Image& image, size_t jpegBytes) {
    state.counters["jpeg_bytes"] = double(jpegBytes);
    // kIsRate divides the total by the measured time: 100 passes at 1280x720 are 92.16 Mpixels, so
    // 0.5 s gives 184.32.
    state.counters["Mpixels/s"] = benchmark::Counter(
        double(image.width()) * image.height() * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void EncodeJPEG(benchmark::State& state) {
    plat::Image image = frame(int(state.range(0)), int(state.range(1)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = plat::encodeJPEG(image, 0.7);
        bytes = jpeg->size();
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["jpeg_bytes"] = double(bytes);
    state.counters["Mpixels/s"] = benchmark::Counter(
        double(image.width()) * image.height() * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void TurboJPEGDirect(benchmark::State& state) {
    plat::Image image = frame(int(state.range(0)), int(state.range(1)));
    tjhandle handle = tjInitCompress();
    // The worst-case JPEG size for these dimensions, needed because TJFLAG_NOREALLOC forbids
    // growing the buffer.
    unsigned long capacity = tjBufSize(image.width(), image.height(), TJSAMP_420);
    unsigned char* buffer = tjAlloc(int(capacity));
    unsigned long size = 0;
    for (auto _ : state) {
        // The call takes the capacity in this variable and leaves the JPEG's length there, so it
        // is set anew for each pass.
        size = capacity;
        tjCompress2(handle, reinterpret_cast<const unsigned char*>(image.pixels()), image.width(),
                    int(image.bytesPerRow()), image.height(), TJPF_BGRX, &buffer, &size, TJSAMP_420, 70,
                    TJFLAG_NOREALLOC);
        benchmark::DoNotOptimize(buffer);
    }
    tjFree(buffer);
    tjDestroy(handle);
    report(state, image, size);
}

BENCHMARK(EncodeJPEG)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(TurboJPEGDirect)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
