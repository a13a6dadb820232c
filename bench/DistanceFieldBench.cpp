// Printable ASCII of DejaVu Sans at 50 px as a distance-field TrueType font prepares it: each
// glyph rasterised by FreeType and turned into its field, and the field alone from the same
// bitmaps. LUMORA_DISTANCE_FIELD_DUMP=<folder> first writes those bitmaps as PGM files, for
// bench/distance_field_vs_scipy.sh to run scipy's transform on.

#include "engine/2d/DistanceMap.h"
#include "engine/2d/FontFreeType.h"
#include "engine/base/Director.h"
#include "tests/support/Pgm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Bitmap {
    std::vector<unsigned char> pixels;
    long width;
    long height;
};

lumo2d::FontFreeType* makeFont() {
    lumo2d::Director::getInstance();  // the content scale factor
    return lumo2d::FontFreeType::create(kFont, 50, lumo2d::GlyphCollection::DYNAMIC, nullptr, true);
}

// Calls use(pixels, width, height) for each printable character that has pixels (all but the space).
template <typename Use>
void forEachPrintableGlyph(lumo2d::FontFreeType* font, Use use) {
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        long width = 0;
        long height = 0;
        lumo2d::Rect rect;
        int advance = 0;
        if (const unsigned char* glyph = font->getGlyphBitmap(c, width, height, rect, advance)) {
            use(glyph, width, height);
        }
    }
}

const std::vector<Bitmap>& printableBitmaps() {
    static const std::vector<Bitmap> bitmaps = [] {
        std::vector<Bitmap> made;
        lumo2d::FontFreeType* font = makeFont();
        forEachPrintableGlyph(font, [&](const unsigned char* glyph, long width, long height) {
            made.push_back({std::vector<unsigned char>(glyph, glyph + width * height), width, height});
        });
        font->release();
        if (const char* folder = std::getenv("LUMORA_DISTANCE_FIELD_DUMP")) {
            for (size_t i = 0; i < made.size(); ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "/glyph%03zu.pgm", i);
                std::ofstream(std::string(folder) + name, std::ios::binary)
                    << support::pgmOf(made[i].pixels.data(), made[i].width, made[i].height);
            }
        }
        return made;
    }();
    return bitmaps;
}

void RasteriseAndField(benchmark::State& state) {
    const size_t glyphs = printableBitmaps().size();
    lumo2d::FontFreeType* font = makeFont();
    for (auto _ : state) {
        forEachPrintableGlyph(font, [](const unsigned char* glyph, long width, long height) {
            std::free(lumo2d::makeDistanceMap(glyph, width, height));
        });
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(glyphs * state.iterations()), benchmark::Counter::kIsRate);
    font->release();
}
BENCHMARK(RasteriseAndField)->Unit(benchmark::kMillisecond);

void FieldOnly(benchmark::State& state) {
    const std::vector<Bitmap>& bitmaps = printableBitmaps();
    for (auto _ : state) {
        for (const Bitmap& b : bitmaps) {
            std::free(lumo2d::makeDistanceMap(b.pixels.data(), b.width, b.height));
        }
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(bitmaps.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FieldOnly)->Unit(benchmark::kMillisecond);

}  // namespace
