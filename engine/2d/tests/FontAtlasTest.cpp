// Fonts and their atlases, with a scripted TrueType font: glyph collections, row and page packing
// of the 512x512 pages, band uploads, scaling to points, missing letters, and glyphs too large for
// what is left of a page.

#include "engine/2d/Font.h"
#include "engine/2d/FontAtlas.h"
#include "engine/2d/tests/ScriptedTrueTypeFont.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using testing::ScriptedGlyph;
using testing::ScriptedTrueTypeFont;

TEST(FontGlyphCollection, FixedSetsAndCustomLists) {
    auto* scripted = new ScriptedTrueTypeFont(20, 16);
    ScriptedTrueTypeFont& font = *scripted;
    EXPECT_EQ(font.getGlyphCollection(), GlyphCollection::ASCII);
    // The copy into a std::string stops at the first zero byte, and its size counts bytes, not
    // characters.
    const std::string ascii = font.getCurrentGlyphCollection();
    EXPECT_EQ(ascii.size(), 283u);
    EXPECT_EQ(ascii.substr(0, 3), "\"!#");
    EXPECT_EQ(ascii.back(), ' ');

    font.setCurrentGlyphCollection(GlyphCollection::CUSTOM, "abc");
    const char* custom = font.getCurrentGlyphCollection();
    // Five bytes cover the three letters and two zero bytes after them. A string comparison would
    // stop at the first zero and miss the second.
    EXPECT_EQ(std::memcmp(custom, "abc\0\0", 5), 0);

    // The list argument has no effect with a fixed collection: the 95 characters of the set come
    // back.
    font.setCurrentGlyphCollection(GlyphCollection::NEHE, "ignored");
    const std::string nehe = font.getCurrentGlyphCollection();
    EXPECT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.substr(0, 2), "!\"");

    font.setCurrentGlyphCollection(GlyphCollection::DYNAMIC);
    // A dynamic collection has no list, so the result is null and must not be put into a
    // std::string as above.
    EXPECT_EQ(font.getCurrentGlyphCollection(), nullptr);
    scripted->release();
}

// Records where each texture upload reads its bytes from, then lets the recording driver log it.
class UploadSpy {
public:
    // Works on a copy of the current driver table with one entry replaced. The old entry is saved
    // before it is overwritten, otherwise record would forward to itself. The sources are static
    // and outlast a spy, so each new one clears them.
    UploadSpy() : m_table(plat::gl::api()) {
        s_forward = m_table.glTexSubImage2D;
        s_sources.clear();
        m_table.glTexSubImage2D = &record;
        m_previous = plat::gl::install(&m_table);
    }
    // The installed table is a member of this object, so the previous one must be back before the
    // object goes.
    ~UploadSpy() { plat::gl::install(m_previous); }
    // A copy would restore the previous table a second time, while the installed pointer still led
    // to the first object's table.
    UploadSpy(const UploadSpy&) = delete;
    UploadSpy& operator=(const UploadSpy&) = delete;

    static const std::vector<const void*>& sources() { return s_sources; }

private:
    // The driver table holds plain function pointers with no room for an object, so this is static
    // and reaches its state through static members. That allows one spy at a time.
    static void GL_APIENTRY record(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                   GLenum type, const void* pixels) {
        s_sources.push_back(pixels);
        s_forward(target, level, x, y, w, h, format, type, pixels);
    }

    static inline PFNGLTEXSUBIMAGE2DPROC s_forward = nullptr;
    static inline std::vector<const void*> s_sources;
    plat::gl::GLFunctions m_table;
    const plat::gl::GLFunctions* m_previous = nullptr;
};

class FontAtlasPacking : public testing::RecordingGLFixture {
protected:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        Director::getInstance();
    }
    // The atlas goes before the base fixture is torn down. It is null when a test did not call
    // make.
    void TearDown() override {
        if (atlas != nullptr) {
            atlas->release();
        }
        RecordingGLFixture::TearDown();
    }

    // An atlas over a new scripted font; the atlas holds the font's only reference.
    ScriptedTrueTypeFont& make(int lineHeight, int ascender, bool distanceField = false, int outline = 0) {
        auto* font = new ScriptedTrueTypeFont(lineHeight, ascender, distanceField, outline);
        atlas = new FontAtlas(*font);
        // The returned reference stays valid through the atlas, so it can be used until the atlas
        // is released. Call make once per test, since TearDown releases the single atlas stored
        // here.
        font->release();
        return *font;
    }
    // Success means that the atlas has an entry for the letter, not that it can be drawn: a
    // missing glyph is found too, with validDefinition false.
    FontLetterDefinition letter(char16_t c) const {
        FontLetterDefinition def;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(c, def)) << int(c);
        return def;
    }
    std::vector<std::string> uploads() const { return gl.callsStartingWith("glTexSubImage2D("); }

    FontAtlas* atlas = nullptr;
};

TEST_F(FontAtlasPacking, RowsEndAtTheRightEdgeAndKnownLettersAreSkipped) {
    ScriptedTrueTypeFont& font = make(20, 16);
    // The numbers are width, height, x offset, y offset and advance. A takes columns 0 to 99 plus
    // one empty column, so B starts at 101 and 101 + 411 = 512 still fits. C then wraps to V 20, a
    // full line height down, though the glyphs above it are 10 high.
    font.glyphs[u'A'] = {100, 10, 1, -10, 102};
    font.glyphs[u'B'] = {411, 10, 0, -10, 412};  // ends exactly at 512
    font.glyphs[u'C'] = {10, 12, 0, -12, 11};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ABC"));
    EXPECT_EQ(letter(u'A').U, 0);
    EXPECT_EQ(letter(u'B').U, 101);
    EXPECT_EQ(letter(u'B').V, 0);
    EXPECT_EQ(letter(u'C').U, 0);
    EXPECT_EQ(letter(u'C').V, 20);
    // One call sends one band covering both rows it touched: 2 * 20 = 40 lines over the full page
    // width.
    EXPECT_EQ(uploads(), (std::vector<std::string>{"glTexSubImage2D(0xDE1, 0, 0, 0, 512, 40, 0x1906, 0x1401, ptr)"}));

    gl.clearCalls();
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"CAB"));
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u""));

    FontLetterDefinition unknown;
    // Filled in beforehand to show that a failed lookup clears validDefinition and leaves the
    // advance of 9 alone.
    unknown.validDefinition = true;
    unknown.xAdvance = 9;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Q', unknown));
    EXPECT_FALSE(unknown.validDefinition);
    EXPECT_EQ(unknown.xAdvance, 9);
}

TEST_F(FontAtlasPacking, AFullPageUploadsItsRestAndOpensTheNext) {
    ScriptedTrueTypeFont& font = make(100, 80);
    // Two letters of 300 do not fit in 512, so each takes its own row. Five rows of 100 reach 500,
    // and a sixth would end at 600, past the page, so f opens page 1.
    for (char16_t c = u'a'; c <= u'f'; ++c) {
        font.glyphs[c] = {300, 50, 0, -50, 300};
    }
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"abcdef"));
    EXPECT_EQ(letter(u'e').textureID, 0);
    EXPECT_EQ(letter(u'e').V, 400);
    EXPECT_EQ(letter(u'f').textureID, 1);
    EXPECT_EQ(letter(u'f').V, 0);
    EXPECT_EQ(atlas->getCurrentPage(), 1);
    ASSERT_NE(atlas->getTexture(1), nullptr);
    EXPECT_NE(atlas->getTexture(1), atlas->getTexture(0));
    const std::vector<std::string> sent = uploads();
    // Page 0 has to be sent before the atlas moves on, because later uploads go to the new page.
    // Its upload covers all 512 lines, including the 12 that no row uses.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "glTexSubImage2D(0xDE1, 0, 0, 0, 512, 512, 0x1906, 0x1401, ptr)");  // page 0, whole
    EXPECT_EQ(sent[1], "glTexSubImage2D(0xDE1, 0, 0, 0, 512, 100, 0x1906, 0x1401, ptr)");  // page 1's first row
}

TEST_F(FontAtlasPacking, PointsAtContentScaleTwoWithOffsetsAndAdvanceInPixels) {
    Director::getInstance()->setContentScaleFactorForTesting(2);
    ScriptedTrueTypeFont& font = make(40, 30);
    // A fills row 0 exactly, so B starts the row at pixel 40. B takes 99 columns plus one empty
    // one, which puts C at pixel (100, 40), or (50, 20) in points.
    font.glyphs[u'A'] = {512, 10, 0, -10, 512};
    font.glyphs[u'B'] = {99, 10, 0, -10, 99};
    font.glyphs[u'C'] = {20, 30, 2, -25, 22};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ABC"));
    const FontLetterDefinition c = letter(u'C');
    EXPECT_EQ(c.U, 50);
    EXPECT_EQ(c.V, 20);
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 15);
    // Position and size are divided by the scale, but offsets, advance and clipBottom keep their
    // pixel values.
    EXPECT_EQ(c.offsetX, 2);
    EXPECT_EQ(c.offsetY, 5);  // ascender 30 + (-25)
    EXPECT_EQ(c.xAdvance, 22);
    // The line has 40 - 30 = 10 pixels below the baseline and the glyph reaches 30 - 25 = 5 of
    // them, so 5 remain.
    EXPECT_EQ(c.clipBottom, 10 - (30 - 25));  // (line height - ascender) - (height + y)
}

TEST_F(FontAtlasPacking, OutlinedPagesAreTwoBytesPerPixelAndBandsStartAtTheirRow) {
    ScriptedTrueTypeFont& font = make(20, 16, false, 1);
    // 512 * 512 pixels of two bytes each; one line of the page is therefore 1024 bytes.
    EXPECT_EQ(atlas->getCurrentPageDataSize(), 524288);
    const std::vector<std::string> pages = gl.callsStartingWith("glTexImage2D(");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("512, 512, 0, 0x190A, 0x1401"), std::string::npos) << pages[0];  // luminance-alpha
    font.glyphs[u'A'] = {512, 10, 0, -10, 512};
    font.glyphs[u'B'] = {30, 10, 0, -10, 30};
    font.glyphs[u'C'] = {30, 10, 0, -10, 30};
    // Goes out of scope before TearDown, so the recording driver's own table is back when the
    // atlas is released.
    UploadSpy spy;
    // Three calls make three uploads, where one call with all the letters would send a single
    // band. A fills row 0 and forces B onto the next one.
    atlas->prepareLetterDefinitions(u"A");
    atlas->prepareLetterDefinitions(u"B");  // a new row at Y 20
    atlas->prepareLetterDefinitions(u"C");  // uploads from row 20
    ASSERT_EQ(UploadSpy::sources().size(), 3u);
    EXPECT_EQ(UploadSpy::sources()[0], atlas->getCurrentPageData());
    EXPECT_EQ(UploadSpy::sources()[2], atlas->getCurrentPageData() + 20 * 1024);
    // Two-byte pixels land in the page: B's first row starts at byte (0 + 512 * 20) * 2.
    const unsigned char* row20 = atlas->getCurrentPageData() + 20 * 1024;
    // The scripted bitmaps are filled with the letter's own code, so a byte tells whose pixel it
    // is. B covers 30 * 2 = 60 bytes, 0 to 59, and C starts at (30 + 1) * 2 = 62.
    EXPECT_EQ(row20[0], 'B');
    EXPECT_EQ(row20[59], 'B');
    EXPECT_EQ(row20[60], 0);  // the empty column between letters
    EXPECT_EQ(row20[62], 'C');
}

TEST_F(FontAtlasPacking, MissingLettersAreInvalidAndStillMoveThePen) {
    ScriptedTrueTypeFont& font = make(20, 16);
    // The last value says that the glyph has no bitmap, so the space brings just its advance of 6.
    // Z is left out of the table altogether.
    font.glyphs[u' '] = {0, 0, 0, 0, 6, false};
    font.glyphs[u'A'] = {10, 10, 0, -10, 11};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"Z A"));
    // The lookup itself succeeds: the atlas keeps an entry for a letter the font lacks, marked
    // invalid and with no advance.
    EXPECT_FALSE(letter(u'Z').validDefinition);
    EXPECT_EQ(letter(u'Z').xAdvance, 0);
    EXPECT_TRUE(letter(u' ').validDefinition);  // no pixels, but an advance
    EXPECT_EQ(letter(u' ').width, 0);
    EXPECT_EQ(letter(u'A').U, 2);  // one pixel for each of the two letters before it
}

TEST_F(FontAtlasPacking, GlyphsNeverPassTheirPage) {
    ScriptedTrueTypeFont& font = make(20, 16);
    std::u16string text;
    // The first 24 letters fill a row of 20 each, down to 480. The 25th is 400 wide and leaves the
    // pen at column 401 of the last row.
    for (char16_t c = 0x100; c < 0x100 + 25; ++c) {
        font.glyphs[c] = {c < 0x100 + 24 ? 512 : 400, 10, 0, -10, 512};  // one row each: the 25th at Y 480
        text.push_back(c);
    }
    font.glyphs[u'T'] = {10, 40, 0, -40, 12};  // fits the last row's width, not the page's height
    font.glyphs[u'W'] = {600, 10, 0, -10, 610};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text + u"TW"));
    EXPECT_EQ(letter(0x100 + 24).V, 480);
    EXPECT_EQ(letter(0x100 + 24).textureID, 0);
    // T fits beside the 25th letter, as 401 + 10 is under 512, but 480 + 40 = 520 passes the
    // bottom. It therefore moves to the top of page 1 instead of being cut.
    const FontLetterDefinition tall = letter(u'T');
    EXPECT_TRUE(tall.validDefinition);
    EXPECT_EQ(tall.textureID, 1);
    EXPECT_EQ(tall.V, 0);
    // At 600 pixels W is wider than a whole page, so a new page would not help. It becomes invalid
    // but keeps its advance of 610, so text can still leave room for it.
    EXPECT_FALSE(letter(u'W').validDefinition);
    EXPECT_EQ(letter(u'W').xAdvance, 610);
}

}  // namespace
}  // namespace lumo2d
