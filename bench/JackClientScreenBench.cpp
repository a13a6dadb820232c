// The Black Jack player's screen built from its layout with its 53 card pictures on the headless
// Mesa context, the texture cache emptied before each round so every picture is read, decoded and
// uploaded. bench/compare/jack_screen.sh runs it next to ImageMagick decoding the same 53 PNGs.

#include "bench/HolloHeadlessEngine.h"
#include "game/CUIJackClient.h"
#include "game3d/core/CacheLists.h"

#include <benchmark/benchmark.h>

namespace {

void BM_JackClientScreenWith53Cards(benchmark::State& state) {
    bench::HolloHeadlessEngine s(1280, 720, SFrameBuffer::FBO_COLOR_TEXTURE);
    int pictures = 0;
    for (auto _ : state) {
        auto* screen = new CUIJackClient();
        s.finish();
        state.PauseTiming();
        pictures = 0;
        for (int code = 0; code < CUIJackClient::kCardPictures; ++code) {
            pictures += screen->CardTexture(code) != nullptr ? 1 : 0;
        }
        delete screen;
        Hollo3D::ReleaseCaches(false);
        state.ResumeTiming();
    }
    state.counters["pictures"] = pictures;
}

}  // namespace

BENCHMARK(BM_JackClientScreenWith53Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
