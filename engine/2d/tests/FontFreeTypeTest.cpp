// TrueType fonts on DejaVu Sans and Sans Mono: shared font bytes, glyphs and kerning checked
// against hb-shape on the same face and size, outlines, a face without a Unicode map (made by
// tests/data/fonts/make_symbol_cmap_font.py), fonts that outlive the director's purge, and the
// atlases the cache builds on them.

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/tests/DejaVuFonts.h"
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // AddressSanitizer's own count
#endif

namespace lumo2d {
namespace {

// Bytes allocated at this moment by the whole process, so just the difference between two readings
// is of use. AddressSanitizer replaces the allocator, hence its own count. The result is signed
// because a difference can be negative.
long long liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

// The sizes and the advance start at -1, which no glyph should give, so an output the font leaves
// unset fails the checks.
struct Glyph {
    unsigned char* bitmap = nullptr;
    long width = -1;
    long height = -1;
    Rect rect;
    int advance = -1;
};

Glyph glyphOf(FontFreeType* font, char16_t unit) {
    Glyph g;
    g.bitmap = font->getGlyphBitmap(unit, g.width, g.height, g.rect, g.advance);
    return g;
}

class FreeTypeFont : public testing::DejaVuFonts {
protected:
    // Null when the font cannot be made; otherwise the caller holds a reference and must release
    // it. The collection is DYNAMIC, so no glyph list is needed.
    FontFreeType* font(const char* name, int size, int outline = 0) {
        return FontFreeType::create(name, size, GlyphCollection::DYNAMIC, nullptr, false, outline);
    }

    // hb-shape's advances of the text at 24 px, in pixels, with or without kerning.
    std::vector<double> shaped(const std::string& text, bool kern) const {
        // A size of 2400 is 24 px times 100, so the whole numbers hb-shape prints are hundredths
        // of a pixel: 1642 means 16.42.
        const auto result = run({"hb-shape", "--font-size=2400", "--no-glyph-names", "--no-clusters",
                                 kern ? "--features=kern" : "--features=-kern", path(kSans), text});
        std::vector<double> advances;  // "[36+1642|57+1642]"
        // Skips the opening bracket; empty output would make substr throw. The closing bracket
        // after the last glyph does no harm, as stod stops at the first character that is not part
        // of the number.
        std::istringstream glyphs(result.out.substr(1));
        for (std::string glyph; std::getline(glyphs, glyph, '|');) {
            advances.push_back(std::stod(glyph.substr(glyph.find('+') + 1)) / 100);
        }
        return advances;
    }
};

TEST_F(FreeTypeFont, FontsOfOneFileShareItsBytes) {
    FontFreeType* small = font(kSans, 24);
    FontFreeType* large = font(kSans, 36);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Two fonts of different sizes count as two holders of one set of file bytes. Each release
    // gives back one, and the failed load further down leaves no count behind.
    EXPECT_EQ(FontFreeType::fontDataReferenceCountForTesting(kSans), 2);
    EXPECT_LT(small->getFontMaxHeight(), large->getFontMaxHeight());
    EXPECT_LT(small->getFontAscender(), small->getFontMaxHeight());
    small->release();
    EXPECT_EQ(FontFreeType::fontDataReferenceCountForTesting(kSans), 1);
    large->release();
    EXPECT_EQ(FontFreeType::fontDataReferenceCountForTesting(kSans), 0);

    EXPECT_EQ(font("fonts/none.ttf", 24), nullptr);
    EXPECT_EQ(FontFreeType::fontDataReferenceCountForTesting("fonts/none.ttf"), 0);
}

TEST_F(FreeTypeFont, GlyphsAgreeWithHarfBuzz) {
    FontFreeType* sans = font(kSans, 24);
    ASSERT_NE(sans, nullptr);
    // Shaped without kerning, because a single glyph's advance knows nothing of its neighbours.
    const std::vector<double> hb = shaped("AVWa ", false);
    ASSERT_EQ(hb.size(), 5u);
    struct Case {
        char16_t unit;
        bool pixels;
        double advance;
    };
    const Case cases[] = {
        {u'A', true, hb[0]},   {u'V', true, hb[1]},  {u'W', true, hb[2]},
        {u'a', true, hb[3]},   {u' ', false, hb[4]},  // a space: no pixels, its advance
        {u'\u4E00', false, 0},                        // not in the face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        const Glyph g = glyphOf(sans, c.unit);
        EXPECT_EQ(g.bitmap != nullptr, c.pixels);
        // The font gives whole pixels and hb-shape hundredths, so they may differ by rounding, up
        // to one pixel.
        EXPECT_NEAR(g.advance, c.advance, 1.0);
        if (c.pixels) {
            EXPECT_GT(g.width, 0);
            EXPECT_EQ(g.rect.size.width, g.width);
            EXPECT_EQ(g.rect.size.height, g.height);
            EXPECT_LT(g.rect.origin.y, 0);  // above the baseline
        } else if (c.advance == 0) {
            // Reached by the missing letter alone: the space has no pixels either, but its advance
            // is not 0.
            EXPECT_EQ(g.rect.size.width, 0);
            EXPECT_EQ(g.rect.size.height, 0);
        }
    }
    sans->release();
}

TEST_F(FreeTypeFont, KerningComesFromTheFace) {
    FontFreeType* sans = font(kSans, 24);
    FontFreeType* mono = font(kMono, 24);  // no kern table
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(mono, nullptr);
    const std::vector<double> plain = shaped("AVWa", false);
    const std::vector<double> kerned = shaped("AVWa", true);
    ASSERT_EQ(kerned.size(), 4u);

    int count = -1;
    // Entry c is the shift before unit c, so the first is 0.
    std::unique_ptr<int[]> kerning(sans->getHorizontalKerningForTextUTF16(u"AVWa", count));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_LT(kerning[1], 0);  // "AV" draws closer
    for (int c = 1; c < count; ++c) {
        // hb-shape adds the kerning of a pair to the advance of its left glyph, hence the index
        // one lower: kerning[1], between A and V, is compared with the change in A's advance.
        EXPECT_NEAR(kerning[c], kerned[c - 1] - plain[c - 1], 1.0) << "before unit " << c;
    }

    kerning.reset(mono->getHorizontalKerningForTextUTF16(u"AVWa", count));
    ASSERT_EQ(count, 4);
    // A face without kerning still gives an array of zeros, one per unit; null is the answer for
    // empty text.
    EXPECT_EQ(std::vector<int>(kerning.get(), kerning.get() + count), std::vector<int>(4, 0));
    EXPECT_EQ(sans->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    sans->release();
    mono->release();
}

TEST_F(FreeTypeFont, OutlineSurroundsEveryGlyphsFill) {
    Director::getInstance()->setContentScaleFactorForTesting(2);
    FontFreeType* plain = font(kSans, 24);
    FontFreeType* outlined = font(kSans, 24, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    // The outline is given in points: 2 at scale 2 is 4 pixels. It is added on both sides, which
    // is where the 8 in the checks below comes from.
    EXPECT_EQ(outlined->getOutlineSize(), 4);

    for (const char16_t unit : std::u16string(u"AgO% ")) {
        SCOPED_TRACE(static_cast<int>(unit));
        const Glyph fill = glyphOf(plain, unit);
        const Glyph both = glyphOf(outlined, unit);
        EXPECT_EQ(both.advance, fill.advance + 8);
        // The space: nothing to draw with or without an outline, yet its advance has grown by 8
        // like the others.
        if (fill.bitmap == nullptr) {
            EXPECT_EQ(both.bitmap, nullptr);
            continue;
        }
        ASSERT_NE(both.bitmap, nullptr);
        EXPECT_NEAR(both.width, fill.width + 8, 1);
        EXPECT_NEAR(both.height, fill.height + 8, 1);
        EXPECT_EQ(both.rect.size.width, both.width);
        // Byte 0 is the outline, byte 1 the fill: the fill sits in the middle, wholly inside it.
        long left[2] = {both.width, both.width}, right[2] = {-1, -1}, top[2] = {both.height, both.height},
             bottom[2] = {-1, -1};
        int uncovered = 0;
        for (long y = 0; y < both.height; ++y) {
            for (long x = 0; x < both.width; ++x) {
                // Two bytes per pixel, row by row. In a bitmap 20 wide, the pixel at x 3, y 2
                // starts at byte (2 * 20 + 3) * 2 = 86.
                const unsigned char* pixel = both.bitmap + (y * both.width + x) * 2;
                for (int b = 0; b < 2; ++b) {
                    // The bounds start inside out, minimum at the far edge and maximum at -1, so
                    // the first set pixel fixes both. If a channel stayed empty, the checks after
                    // the loop would fail.
                    if (pixel[b] != 0) {
                        left[b] = std::min(left[b], x);
                        right[b] = std::max(right[b], x);
                        top[b] = std::min(top[b], y);
                        bottom[b] = std::max(bottom[b], y);
                    }
                }
                // Counts pixels that have some fill over an outline that is not solid. Even the
                // soft edge of the fill must have full outline under it.
                uncovered += pixel[1] != 0 && pixel[0] != 255;
            }
        }
        EXPECT_EQ(uncovered, 0);
        // Compares the empty margins on opposite sides. With a width of 20 and fill in columns 4
        // to 15, the left margin is 4 and the right one 19 - 15 = 4.
        EXPECT_NEAR(left[1], both.width - 1 - right[1], 1);
        EXPECT_NEAR(top[1], both.height - 1 - bottom[1], 1);
        // The outline comes within a pixel of every edge, so the bitmap is neither cut off nor
        // padded.
        EXPECT_LE(left[0], 1);
        EXPECT_GE(right[0], both.width - 2);
        EXPECT_LE(top[0], 1);
        EXPECT_GE(bottom[0], both.height - 2);
    }
    plain->release();
    outlined->release();
}

TEST_F(FreeTypeFont, FaceWithoutAUnicodeMapIsRefusedAndReleased) {
    run({kPython, script("make_symbol_cmap_font.py"), path(kMono), path("fonts/symbol.ttf")});
    EXPECT_EQ(font("fonts/symbol.ttf", 24), nullptr);  // warms the file lookups
    // Read after the first refusal, so what is allocated once and kept does not count against the
    // four that follow.
    const long long before = liveHeapBytes();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(font("fonts/symbol.ttf", 24), nullptr);
    }
    // The allowance is for all four loads together, about 1 KB each, so small changes pass while
    // keeping a face on each refusal should not.
    EXPECT_LT(liveHeapBytes() - before, 4096) << "refused faces are kept";
    EXPECT_EQ(FontFreeType::fontDataReferenceCountForTesting("fonts/symbol.ttf"), 0);
}

TEST_F(FreeTypeFont, FontsOutliveTheDirectorsPurge) {
    FontFreeType* kept = font(kSans, 24, 1);  // a face and a stroker
    ASSERT_NE(kept, nullptr);
    // The purge happens in the next mainLoop, not in end itself, so both calls are needed.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();  // purges, closing FreeType
    Director::getInstance();

    // The font was made before the purge and must still render, so it has to keep FreeType open
    // for itself.
    EXPECT_NE(glyphOf(kept, u'A').bitmap, nullptr);
    kept->release();  // the last holder: FreeType closes now

    // FreeType was closed by the last release, so this font has to open it again.
    FontFreeType* after = font(kSans, 24, 1);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(glyphOf(after, u'A').bitmap, nullptr);

    // Another shutdown while a font lives, and a font made before that one goes.
    FontFreeType::shutdownFreeType();
    FontFreeType* meanwhile = font(kSans, 36);
    ASSERT_NE(meanwhile, nullptr);
    // The older font goes first. Its release must not close what the newer font uses, which the
    // glyph drawn next confirms.
    after->release();
    EXPECT_NE(glyphOf(meanwhile, u'g').bitmap, nullptr);
    meanwhile->release();
}

TEST_F(FreeTypeFont, AsciiAtlasDefinesEveryCharacterOnTheFirstPage) {
    std::u16string ascii;
    // The collection is stored as UTF-8, while the atlas looks letters up by UTF-16 unit.
    ASSERT_TRUE(utf8ToUtf16(Font::_glyphASCII, ascii));
    for (const int outline : {0, 1}) {
        SCOPED_TRACE(outline);
        // Nothing here prepares letters: with a fixed collection the atlas must already hold them
        // when the cache returns it.
        FontAtlas* atlas =
            FontAtlasCache::getFontAtlasTTF({kSans, 24, GlyphCollection::ASCII, nullptr, false, outline});
        ASSERT_NE(atlas, nullptr);
        const int bytesPerPixel = outline > 0 ? 2 : 1;
        EXPECT_EQ(atlas->getCurrentPageDataSize(),
                  FontAtlas::CacheTextureWidth * FontAtlas::CacheTextureHeight * bytesPerPixel);
        int undefined = 0;
        for (const char16_t unit : ascii) {
            FontLetterDefinition def;
            // A letter counts as undefined for any of three reasons: no entry, an invalid one, or
            // a place on a later page.
            undefined += !atlas->getLetterDefinitionForChar(unit, def) || !def.validDefinition || def.textureID != 0;
        }
        EXPECT_EQ(undefined, 0);
        const unsigned char* page = atlas->getCurrentPageData();
        // Definitions alone do not show that anything was drawn, so at least one byte of the page
        // must be set.
        EXPECT_TRUE(std::any_of(page, page + atlas->getCurrentPageDataSize(), [](unsigned char b) { return b != 0; }));
        FontAtlasCache::releaseFontAtlas(atlas);
    }
}

}  // namespace
}  // namespace lumo2d
