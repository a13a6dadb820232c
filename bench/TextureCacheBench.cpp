// 200 different 512x512 PNGs into the texture cache on the headless Mesa context: queued to the
// loader thread and delivered frame by frame (frames counted, each finished with glFinish), next to 200
// synchronous addImage calls of the same files in the same run.

#include "bench/HeadlessDirector.h"
#include "engine/renderer/TextureCache.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Loads one set of generated PNG files into the texture cache in two ways, queued and synchronous,
// so that the two times can be compared. Both benchmarks share the files, which are written on
// first use, and both empty the cache at the start of every iteration. The queued one has to drive
// the director's main loop itself until its callbacks have counted all the textures, while the
// synchronous one runs no frames.
constexpr int kFiles = 200;
constexpr int kSide = 512;

// The PNG files, written once for the run.
struct Files {
    std::filesystem::path folder;
    std::vector<std::string> paths;

    Files() {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/lumora-texture-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // The fixed seed gives the same pixels on every run.
        std::mt19937 random(3);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        for (int i = 0; i < kFiles; ++i) {
            for (size_t p = 0; p < pixels.size(); p += 4) {
                const size_t x = (p / 4) % kSide, y = (p / 4) / kSide;
                // The casts wrap modulo 256: at x = 511 in file 199, 255 + 199 = 454 is stored as
                // 198. The file index shifts red and sets blue, so the images differ, and the
                // random low bits in green and alpha keep the rows from being plain gradients.
                pixels[p] = static_cast<uint8_t>(x / 2 + i);
                pixels[p + 1] = static_cast<uint8_t>(y / 2 + (random() & 7));
                pixels[p + 2] = static_cast<uint8_t>(i * 5);
                pixels[p + 3] = static_cast<uint8_t>(200 + (random() & 31));
            }
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = kSide;
            image.height = kSide;
            image.format = PNG_FORMAT_RGBA;
            const std::string path = (folder / ("t" + std::to_string(i) + ".png")).string();
            // A row stride of 0 tells libpng that the rows are tightly packed.
            png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
            paths.push_back(path);
        }
    }
    ~Files() { std::filesystem::remove_all(folder); }
};

// The static is built on the first call, which both benchmarks make before their timed loop, and
// its destructor removes the folder at exit.
const std::vector<std::string>& files() {
    static const Files instance;
    return instance.paths;
}

void BM_Queued200Png512(benchmark::State& state) {
    const std::vector<std::string>& paths = files();
    bench::HeadlessDirector s(640, 480);
    lumo2d::TextureCache* cache = s.director->getTextureCache();
    const unsigned firstFrame = s.director->getTotalFrames();
    for (auto _ : state) {
        cache->removeAllTextures();
        int delivered = 0;
        for (const std::string& path : paths) {
            // The callbacks hold a reference to this iteration's counter, and the loop below keeps
            // it in scope until 200 non-null textures have arrived.
            cache->addImageAsync(path, [&delivered](lumo2d::Texture2D* texture) { delivered += texture != nullptr; });
        }
        while (delivered < kFiles) {
            s.director->mainLoop();
            s.finish();
        }
    }
    // An average per iteration: 300 frames over 3 iterations are reported as 100.
    state.counters["frames"] =
        static_cast<double>(s.director->getTotalFrames() - firstFrame) / static_cast<double>(state.iterations());
}

void BM_Sync200Png512(benchmark::State& state) {
    const std::vector<std::string>& paths = files();
    bench::HeadlessDirector s(640, 480);
    lumo2d::TextureCache* cache = s.director->getTextureCache();
    for (auto _ : state) {
        cache->removeAllTextures();
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(cache->addImage(path));
        }
    }
}

}  // namespace

BENCHMARK(BM_Queued200Png512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sync200Png512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
