// Distance fields: shapes whose fields are known by hand, and glyphs of DejaVu Sans at 50 px
// against scipy's exact Euclidean transform (tests/data/fonts/scipy_distance_field.py).

#include "engine/2d/DistanceMap.h"
#include "engine/2d/FontFreeType.h"
#include "engine/2d/tests/DejaVuFonts.h"
#include "tests/support/Pgm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Runs makeDistanceMap and owns the result, which is released with free rather than delete. The
// field is 6 larger than the bitmap each way: bitmap column c lies at field column c + 3, while
// bitmap row r stays at row r. Bytes near 128 mark the outline; higher ones are inside, lower ones
// outside.
struct Field {
    Field(const std::vector<unsigned char>& bitmap, long width, long height)
        : bytes(makeDistanceMap(bitmap.data(), width, height), &std::free), w(width + 6), h(height + 6) {}
    // Rows follow one another without padding. The coordinates are not checked, so they must stay
    // within w and h.
    int at(long x, long y) const { return bytes.get()[y * w + x]; }

    std::unique_ptr<unsigned char, decltype(&std::free)> bytes;
    long w;
    long h;
};

TEST(DistanceMap, FieldsOfKnownShapes) {
    {
        SCOPED_TRACE("an empty glyph");
        const Field field(std::vector<unsigned char>(10 * 12, 0), 10, 12);
        for (long i = 0; i < field.w * field.h; ++i) {
            ASSERT_EQ(field.bytes.get()[i], 0) << "at " << i;
        }
    }
    {
        SCOPED_TRACE("a 10x12 block: a 16x18 field, the glyph from row 0");
        const Field field(std::vector<unsigned char>(10 * 12, 255), 10, 12);
        ASSERT_EQ(field.w, 16);
        ASSERT_EQ(field.h, 18);
        // The block covers field columns 3 to 12 and rows 0 to 11. Each comparison takes a pixel
        // just inside or just outside one of those limits; the top has no outside row to test.
        EXPECT_GT(field.at(8, 0), 128);
        EXPECT_GT(field.at(8, 11), 128);
        EXPECT_LT(field.at(8, 12), 128);
        EXPECT_LT(field.at(2, 0), 128);
        EXPECT_GT(field.at(3, 0), 128);
        EXPECT_LT(field.at(13, 0), 128);
    }
    {
        SCOPED_TRACE("half coverage on a vertical edge");
        // Columns 0 to 9 are full and column 10 is half covered, so the outline runs through the
        // middle of column 10, which is field column 13. The byte there should be the midpoint,
        // 128.
        std::vector<unsigned char> bitmap(20 * 20, 0);
        for (long y = 0; y < 20; ++y) {
            for (long x = 0; x < 10; ++x) {
                bitmap[y * 20 + x] = 255;
            }
            bitmap[y * 20 + 10] = 128;
        }
        const Field field(bitmap, 20, 20);
        // The rows near the top and bottom are left out, because there the ends of the shape could
        // be nearer than its vertical edge.
        for (long y = 4; y < 16; ++y) {
            EXPECT_NEAR(field.at(3 + 10, y), 128, 2) << "row " << y;
        }
    }
    {
        SCOPED_TRACE("a covered region saturates more than 8 pixels inside");
        const Field field(std::vector<unsigned char>(40 * 40, 255), 40, 40);
        // Edges at field columns 2.5 and 42.5 and row 39.5 (the top row is the image's own).
        for (long y = 0; y <= 31; ++y) {
            // The limits sit 8.5 pixels from each edge: 11 - 2.5, 42.5 - 34 and, for the last row,
            // 39.5 - 31.
            for (long x = 11; x <= 34; ++x) {
                ASSERT_EQ(field.at(x, y), 255) << x << "," << y;
            }
        }
        EXPECT_LT(field.at(6, 20), 255);  // 3.5 pixels in
    }
}

class DistanceMapGlyphs : public testing::DejaVuFonts {};

TEST_F(DistanceMapGlyphs, FontCopiesTheFieldIntoThePage) {
    FontFreeType* font = FontFreeType::create(kSans, 50, GlyphCollection::DYNAMIC, nullptr, true);
    ASSERT_NE(font, nullptr);
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    unsigned char* glyph = font->getGlyphBitmap(u'A', width, height, rect, advance);
    ASSERT_NE(glyph, nullptr);
    // The expected field is computed from a copy of the glyph taken before renderCharAt is handed
    // the bitmap.
    const Field field(std::vector<unsigned char>(glyph, glyph + width * height), width, height);
    // The 7 is a filler that shows which bytes of the page were left alone.
    std::vector<unsigned char> page(512 * 512, 7);
    font->renderCharAt(page.data(), 5, 9, glyph, width, height);
    for (long y = 0; y < field.h; ++y) {
        for (long x = 0; x < field.w; ++x) {
            // The page is 512 bytes wide, so the field's pixel (x, y), drawn at (5, 9), lies at (9
            // + y) * 512 + 5 + x.
            ASSERT_EQ(page[(9 + y) * 512 + 5 + x], field.at(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(page[(9 + field.h) * 512 + 5], 7);  // nothing below the field
    EXPECT_EQ(page[9 * 512 + 5 + field.w], 7);    // nor beside it
    font->release();
}

// Each glyph's bitmap goes through makeDistanceMap and, as a PGM image, through the Python script.
// The script's output starts with the field's width and height, followed by one entry per pixel in
// row order, either a number or "-".
TEST_F(DistanceMapGlyphs, AgreeWithScipyAwayFromTheEdge) {
    FontFreeType* font = FontFreeType::create(kSans, 50, GlyphCollection::DYNAMIC, nullptr, true);
    ASSERT_NE(font, nullptr);
    for (const char16_t unit : std::u16string(u"AgO%")) {
        SCOPED_TRACE(static_cast<char>(unit));
        long width = 0;
        long height = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* glyph = font->getGlyphBitmap(unit, width, height, rect, advance);
        ASSERT_NE(glyph, nullptr);
        const std::vector<unsigned char> bitmap(glyph, glyph + width * height);
        const Field field(bitmap, width, height);

        const auto scipy =
            run({kPython, script("scipy_distance_field.py")}, support::pgmOf(bitmap.data(), width, height));
        std::istringstream expected(scipy.out);
        long w = 0;
        long h = 0;
        expected >> w >> h;
        // Equal sizes are required before the loop, since its index runs over the script's size
        // but also reads this field's bytes.
        ASSERT_EQ(w, field.w);
        ASSERT_EQ(h, field.h);
        int compared = 0;
        int off = 0;
        for (long i = 0; i < w * h; ++i) {
            std::string value;
            // Output that ends early leaves value empty, and std::stod then throws instead of
            // comparing a stale number.
            expected >> value;
            const int byte = field.bytes.get()[i];
            if (value == "-" || byte == 0 || byte == 255) {
                continue;  // near the edge, or saturated
            }
            ++compared;
            if (std::fabs(byte - std::stod(value)) > 16) {
                ADD_FAILURE() << "at " << i % w << "," << i / w << ": " << byte << ", scipy " << value;
                // Stops at the sixth mismatch, so a field that is wrong throughout does not flood
                // the log.
                if (++off > 5) {
                    break;
                }
            }
        }
        // Without this count the test could pass with every pixel skipped.
        EXPECT_GT(compared, 100);
    }
    font->release();
}

}  // namespace
}  // namespace lumo2d
