// Letter layout on the scripted font: line counts, pen start in a box, lines the box drops,
// wrapping at spaces and between CJK characters, horizontal alignment, the content scale factor,
// missing glyphs and kerning.

#include "engine/2d/LabelTextFormatter.h"
#include "engine/2d/tests/LabelFixture.h"
#include "engine/base/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d {
namespace {

using testing::LabelFields;

// The index counts code units of the text after wrapping, line feeds included. x and y give the
// letter's upper-left corner, measured from the lower-left corner of the label.
struct PlacedLetter {
    int index;
    float x;
    float y;
};

// Rows are filled by position, so the order of the fields is part of the table, and a new field in
// the middle shifts every row.
struct LayoutCase {
    const char* name;
    std::string text;
    unsigned width = 0;  // the box; 0 none
    unsigned height = 0;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    float scale = 1;
    // A line feed either replaces a space, which keeps the length, or is put between two CJK
    // characters, which makes the text longer and moves the later indices.
    std::u16string laidOut;  // the text after wrapping
    int lines;
    Size contentSize;
    std::vector<PlacedLetter> letters;
    // In the box cases a height of 30 has room for one line of 25, so only the first letter and
    // its line feed are laid out, 2 in all, though three lines are counted.
    int recorded = -1;  // letters laid out, when not all
};

// A line of 25 with ascender 20 has its baseline 5 above the bottom, so a letter 10 high has its
// top at 15, and at 40 one line up. In the 30-high box it is 30 - 25 + 15 = 20. Centring gives
// (100 - 10) / 2 = 45 and right alignment 200 - 50 = 150. Scale 2 halves everything: 20 x 25
// pixels become 10 x 12.5 points.
const std::vector<LayoutCase>& layoutCases() {
    static const std::vector<LayoutCase> cases = {
        {"two lines", "a\nb", 0, 0, TextHAlignment::LEFT, 1, u"a\nb", 2, {10, 50}, {{0, 0, 40}, {2, 0, 15}}},
        {"trailing line feed", "a\n", 0, 0, TextHAlignment::LEFT, 1, u"a\n", 1, {10, 25}, {{0, 0, 15}}},
        // The last letter with a glyph counts its full width beyond its advance.
        {"wide last glyph, then a line feed", "w\n", 0, 0, TextHAlignment::LEFT, 1, u"w\n", 1, {14, 25}, {}},
        {"box keeps the first line",
         "a\nb\nc",
         100,
         30,
         TextHAlignment::LEFT,
         1,
         u"a\nb\nc",
         3,
         {100, 30},
         {{0, 0, 20}},
         2},
        {"box keeps the first line, centred",
         "a\nb\nc",
         100,
         30,
         TextHAlignment::CENTER,
         1,
         u"a\nb\nc",
         3,
         {100, 30},
         {{0, 45, 20}},
         2},
        {"wrap at the space",
         "abc def",
         50,
         0,
         TextHAlignment::LEFT,
         1,
         u"abc\ndef",
         2,
         {50, 50},
         {{0, 0, 40}, {4, 0, 15}, {6, 20, 15}}},
        {"a word wider than the line",
         "abcdefgh",
         50,
         0,
         TextHAlignment::LEFT,
         1,
         u"abcdefgh",
         1,
         {80, 25},
         {{7, 70, 15}}},
        {"CJK breaks between characters",
         "\u4E00\u4E8C\u4E09\u56DB",
         50,
         0,
         TextHAlignment::LEFT,
         1,
         u"\u4E00\u4E8C\n\u4E09\u56DB",
         2,
         {50, 50},
         {{0, 0, 50}, {3, 0, 25}, {4, 20, 25}}},
        {"a CJK character wider than the line",
         "\u4E00\u4E8C",
         10,
         0,
         TextHAlignment::LEFT,
         1,
         u"\u4E00\n\u4E8C",
         2,
         {20, 50},
         {{2, 0, 25}}},
        {"right in a 200-point box",
         "aaaaa",
         200,
         0,
         TextHAlignment::RIGHT,
         1,
         u"aaaaa",
         1,
         {200, 25},
         {{0, 150, 15}, {4, 190, 15}}},
        {"centred lines",
         "aa\naaaa",
         0,
         0,
         TextHAlignment::CENTER,
         1,
         u"aa\naaaa",
         2,
         {40, 50},
         {{0, 10, 40}, {3, 0, 15}}},
        {"content scale factor 2", "ab", 0, 0, TextHAlignment::LEFT, 2, u"ab", 1, {10, 12.5f}, {{1, 5, 7.5f}}},
        {"kerning", "kv", 0, 0, TextHAlignment::LEFT, 1, u"kv", 1, {17, 25}, {{1, 7, 15}}},
    };
    return cases;
}

class LabelLayout : public testing::LabelFixture {
protected:
    void TearDown() override {
        // The layout cases change this global factor, so it is put back here, where it also
        // happens after a failed test.
        director->setContentScaleFactorForTesting(1);
        LabelFixture::TearDown();
    }
};

TEST_F(LabelLayout, PlacesLettersAsTheTableSays) {
    // The fixture copies the pairs into a font when the font is made, so they have to be set
    // before the first label. The pair puts v at 10 - 3 = 7.
    kerningPairs[{u'k', u'v'}] = -3;
    for (const LayoutCase& layout : layoutCases()) {
        SCOPED_TRACE(layout.name);
        director->setContentScaleFactorForTesting(layout.scale);
        LabelFields* label = scriptedLabel(layout.text);
        label->setDimensions(layout.width, layout.height);
        label->setAlignment(layout.hAlignment, TextVAlignment::TOP);

        // The setters above only mark the label; asking for the size runs the layout. It has to
        // come before the reads of the text, the count and the letters below, which look at its
        // results.
        EXPECT_EQ(label->getContentSize().width, layout.contentSize.width);
        EXPECT_EQ(label->getContentSize().height, layout.contentSize.height);
        EXPECT_EQ(label->_currentUTF16String, layout.laidOut);
        EXPECT_EQ(label->getStringNumLines(), layout.lines);
        const int recorded = layout.recorded >= 0 ? layout.recorded : static_cast<int>(layout.laidOut.length());
        EXPECT_EQ(label->_limitShowCount, recorded);
        for (const PlacedLetter& placed : layout.letters) {
            EXPECT_EQ(label->letter(placed.index).position.x, placed.x) << "letter " << placed.index;
            EXPECT_EQ(label->letter(placed.index).position.y, placed.y) << "letter " << placed.index;
        }
        // scriptedLabel returns a reference the test owns, one for each row of the table.
        label->release();
    }
}

TEST_F(LabelLayout, AMissingGlyphIsLoggedAndTakesNoAdvance) {
    // The scripted font has no upper-case letters, so Z is the missing one.
    LabelFields* label = scriptedLabel("aZb");
    ::testing::internal::CaptureStdout();
    // Called for its side effect: the layout, and with it the warning, has to run while the output
    // is captured.
    label->getContentSize();
    const std::string logged = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(logged.find("WARNING: can't find letter definition in font file for letter: Z"), std::string::npos)
        << logged;
    EXPECT_FALSE(label->letter(1).def.validDefinition);
    // Z keeps its index in the text but takes no room, so b stands right after a, at 10, and the
    // width is two letters.
    EXPECT_EQ(label->letter(2).position.x, 10);
    EXPECT_EQ(label->getContentSize().width, 20);
    label->release();
}

TEST_F(LabelLayout, AnEmptyTextLaysNothingOutAndKeepsTheSize) {
    LabelFields* label = scriptedLabel("abc");
    // Lays the text out once, so that there is a size for the empty text to keep.
    EXPECT_EQ(label->getContentSize().width, 30);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 30);
    EXPECT_EQ(label->getStringNumLines(), 0);
    // The formatter reports false when there is nothing to lay out, and leaves the size alone.
    EXPECT_FALSE(LabelTextFormatter::createStringSprites(label));
    EXPECT_EQ(label->_limitShowCount, 0);
    EXPECT_EQ(label->getContentSize().height, kLineHeight);
    label->release();
}

}  // namespace
}  // namespace lumo2d
