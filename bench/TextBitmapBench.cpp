// One 30-character label at 24 px drawn into an RGBA bitmap, as text textures get it.

#include "engine/2d/FontDefinition.h"
#include "engine/platform/Device.h"

#include <benchmark/benchmark.h>

namespace {

// Times one text rasterisation per iteration, always with the same string and font settings. The
// benchmark argument only switches the outline on or off, so the gap between the two runs is the
// cost of the stroke.
void TextBitmap(benchmark::State& state) {
    lumo2d::FontDefinition def;
    def._fontName = "DejaVu Sans";
    def._fontSize = 24;
    def._stroke._strokeEnabled = state.range(0) != 0;
    def._stroke._strokeSize = 2;
    const char* text = "Score 12345 - Round 3 of 10 go";  // 30 characters
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        bool premultiplied = false;
        lumo2d::Data data = lumo2d::Device::getTextureDataForText(text, def, lumo2d::Device::TextAlign::CENTER, width,
                                                                  height, premultiplied);
        // Keeps the optimiser from dropping the result. The data leaves scope inside the loop, so
        // its destruction is timed too.
        benchmark::DoNotOptimize(data.getBytes());
    }
}
BENCHMARK(TextBitmap)->Arg(0)->Arg(1)->ArgName("stroke")->Unit(benchmark::kMicrosecond);

}  // namespace
