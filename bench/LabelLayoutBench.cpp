// A 2,000-character text in DejaVu Sans at 24 points with an outline of 2, wrapped at 600 points,
// on a headless Mesa view:
// - prepare: a new label and a new atlas each time, so every glyph is rendered, stroked and packed
//   before the letters are laid out;
// - re-lay: the same label given the text again after another one (setString), its glyphs in the
//   atlas already.
// LUMORA_LABEL_TEXT_OUT=<file> writes the text first, for bench/label_layout_vs_hb_view.sh to hand
// the same text to hb-view.

#include "bench/HeadlessDirector.h"
#include "engine/2d/Label.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::string& benchText() {
    static const std::string text = [] {
        static const char* const words[] = {"lumora", "label", "glyph", "atlas", "page",   "quad",
                                            "wrap",   "line",  "text",  "font",  "stroke", "kerning"};
        std::string made;
        for (unsigned i = 0; made.size() < 2000; ++i) {
            made += words[(i * 7 + 3) % 12];
            made += ' ';
        }
        made.resize(2000);
        if (const char* out = std::getenv("LUMORA_LABEL_TEXT_OUT")) {
            std::ofstream(out) << made;
        }
        return made;
    }();
    return text;
}

lumo2d::Label* outlinedLabel() {
    auto* label = new lumo2d::Label();
    lumo2d::TTFConfig config;
    config.fontFilePath = kFont;
    config.fontSize = 24;
    config.outlineSize = 2;
    if (!label->setTTFConfig(config)) {
        std::abort();
    }
    label->setDimensions(600, 0);
    return label;
}

void prepare(benchmark::State& state) {
    bench::HeadlessDirector view(640, 480);
    const std::string& text = benchText();
    for (auto _ : state) {
        lumo2d::Label* label = outlinedLabel();
        label->setString(text);
        benchmark::DoNotOptimize(label->getContentSize());
        label->release();  // the atlas goes with it
        lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["letters/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(prepare)->Unit(benchmark::kMillisecond);

void relay(benchmark::State& state) {
    bench::HeadlessDirector view(640, 480);
    const std::string& text = benchText();
    const std::string other = text.substr(1) + text.front();
    lumo2d::Label* label = outlinedLabel();
    label->setString(text);
    label->getContentSize();
    bool flip = false;
    for (auto _ : state) {
        label->setString(flip ? text : other);
        flip = !flip;
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label->release();
    state.counters["letters/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(relay)->Unit(benchmark::kMillisecond);

}  // namespace
