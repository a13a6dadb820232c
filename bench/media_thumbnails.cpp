// Thumbnails per second over a folder of camera-size JPEGs (LUMORA_BENCH_PHOTOS), each made the
// way the photo grid asks for it: 150 x 150 points, aspect fill, upright, decoded at the smallest
// DCT scaling that covers the size.

#include "platform/media/ImageManager.h"
#include "platform/media/PhotoAsset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<plat::media::PhotoAsset> photos() {
    std::vector<plat::media::PhotoAsset> found;
    const char* folder = std::getenv("LUMORA_BENCH_PHOTOS");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder ? folder : "", ec)) {
        plat::media::PhotoAsset asset;
        asset.path = entry.path();
        asset.localIdentifier = entry.path().filename().string();
        asset.mediaType = plat::media::AssetMediaType::Image;
        found.push_back(asset);
    }
    return found;
}

void ThumbnailsOfAFolder(benchmark::State& state) {
    auto assets = photos();
    if (assets.empty()) {
        state.SkipWithError("LUMORA_BENCH_PHOTOS names no folder of JPEGs");
        return;
    }
    for (auto _ : state) {
        for (const auto& asset : assets) {
            auto thumb =
                plat::media::ImageManager::imageForAsset(asset, {150, 150}, plat::media::ImageContentMode::AspectFill);
            benchmark::DoNotOptimize(thumb);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(assets.size()));
}
BENCHMARK(ThumbnailsOfAFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
