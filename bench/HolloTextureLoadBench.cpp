// 53 card-sized PNGs (140 x 190, RGBA) through Hollo3D::LoadTextureCached on the headless Mesa
// context, the cache emptied before each round so every file is read, decoded, premultiplied and
// uploaded; next to stb_image decoding the same files in the same run.

#include "bench/HeadlessDirector.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a deck of generated PNG files and times two ways of reading it back. Both benchmarks get
// their paths from cards(), so the files are drawn and written by whichever runs first, before its
// timed loop. The engine benchmark sets up a GL view, a render engine and a resource manager, then
// takes them down after its last round; the stb_image one needs none of these and touches only the
// files.
constexpr int kCards = 53;
constexpr int kWidth = 140;
constexpr int kHeight = 190;

// The card files, written once for the run: a face with a border, a pattern and round corners.
struct Cards {
    std::filesystem::path folder;
    std::vector<std::string> paths;

    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. The
    // fixed seed makes the pixels the same in every run, and one buffer serves all cards because
    // each pass overwrites every byte.
    Cards() {
        char pattern[] = "/tmp/lumora-hollo-cards-XXXXXX";
        folder = mkdtemp(pattern);
        std::mt19937 random(53);
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        for (int card = 0; card < kCards; ++card) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                    const bool border = x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4;
                    // Splits the face into 14 x 19 pixel cells, ten each way, and marks every
                    // fifth diagonal. Adding the card number shifts the diagonals, so neighbouring
                    // cards differ.
                    const bool mark = ((x / 14 + y / 19 + card) % 5) == 0;
                    // The largest value is 180 + 52 = 232, which still fits a byte.
                    p[0] = border ? 20 : (mark ? static_cast<uint8_t>(180 + card) : 250);
                    p[1] = border ? 20 : static_cast<uint8_t>(240 - (random() & 15));
                    p[2] = border ? 20 : static_cast<uint8_t>(mark ? 40 : 235);
                    // Distance into the 8 pixel corner zone, 0 outside it: x = 0 gives 8, x = 7
                    // gives 1, x = 132 gives 1 and x = 139 gives 8.
                    const int cx = x < 8 ? 8 - x : (x >= kWidth - 8 ? x - (kWidth - 9) : 0);
                    const int cy = y < 8 ? 8 - y : (y >= kHeight - 8 ? y - (kHeight - 9) : 0);
                    // Both distances must be non-zero to pass 64, so straight edges stay opaque
                    // (8, 0 gives 64). Pixel (0, 0) gives 128 and is cut; (3, 3) gives 50 and
                    // stays.
                    p[3] = cx * cx + cy * cy > 64 ? 0 : 255;
                }
            }
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = kWidth;
            image.height = kHeight;
            image.format = PNG_FORMAT_RGBA;
            const std::string path = (folder / ("card" + std::to_string(card) + ".png")).string();
            png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
            paths.push_back(path);
        }
    }
    // Runs at program exit, since the only instance is a function static.
    ~Cards() { std::filesystem::remove_all(folder); }
};

const std::vector<std::string>& cards() {
    static const Cards instance;
    return instance.paths;
}

void BM_LoadTextureCached53Cards(benchmark::State& state) {
    const std::vector<std::string>& paths = cards();
    bench::HeadlessDirector s(640, 480);
    // Only its texture upload is used: no programs needed.
    Hollo3D::CAppEngine::m_pRenderEngine = new CRenderEngineES2(s.eaglView()->renderer()->context()->renderTarget());
    Hollo3D::CAppEngine::m_pResource = new ResourceLumo();
    for (auto _ : state) {
        // Inside the timed loop, so from the second round on the time includes freeing the
        // previous round's textures.
        Hollo3D::ReleaseCaches(false);
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(Hollo3D::LoadTextureCached(path.c_str(), true, false));
        }
        s.finish();
    }
    // Read before the release below, while the last round's textures are still cached.
    state.counters["textures"] = static_cast<double>(Hollo3D::TextureCache().size());
    // The textures go first, while the engine, the resource manager and the view's GL context
    // still exist.
    Hollo3D::ReleaseCaches(false);
    delete Hollo3D::CAppEngine::m_pResource;
    Hollo3D::CAppEngine::m_pResource = nullptr;
    delete Hollo3D::CAppEngine::m_pRenderEngine;
    Hollo3D::CAppEngine::m_pRenderEngine = nullptr;
    Hollo3D::CDirectory::ResetCurrentForTesting();
}

void BM_StbImage53Cards(benchmark::State& state) {
    const std::vector<std::string>& paths = cards();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            int width = 0;
            int height = 0;
            int channels = 0;
            // Zero keeps the file's own channel count. The time covers reading and decoding, with
            // no premultiplying or upload.
            stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
            benchmark::DoNotOptimize(pixels);
            stbi_image_free(pixels);
        }
    }
}

}  // namespace

BENCHMARK(BM_LoadTextureCached53Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StbImage53Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
