// Time of TMXTiledMap::create on the map named by LUMORA_TILE_MAP (bench/tile_map_load_vs_tmxrasterizer.sh
// makes a 512x512 base64+gzip map with make_maps.py --big), on a headless Mesa view: reading,
// inflating and stamping every tile into the layer's atlas. Each map is released before the next.

#include "bench/HeadlessDirector.h"
#include "engine/2d/TMXLayer.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/TextureAtlas.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void tileMapCreate(benchmark::State& state) {
    const char* file = std::getenv("LUMORA_TILE_MAP");
    if (file == nullptr) {
        state.SkipWithError("LUMORA_TILE_MAP names no map");
        return;
    }
    bench::HeadlessDirector stage(64, 64);
    int64_t quads = 0;
    for (auto _ : state) {
        lumo2d::TMXTiledMap* map = lumo2d::TMXTiledMap::create(file);
        if (map == nullptr || map->getChildrenCount() == 0) {
            state.SkipWithError("the map cannot be read");
            return;
        }
        quads = static_cast<lumo2d::TMXLayer*>(map->getChildren()[0])->getTextureAtlas()->getTotalQuads();
        lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(tileMapCreate)->Unit(benchmark::kMillisecond);

}  // namespace
