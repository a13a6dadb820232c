// Bitmap fonts from BMFont descriptions: a hand-written text file and its binary twin (written by
// tests/data/fonts/make_binary_fnt.py), the quirks of each format, truncated and incomplete input,
// the configuration cache, and the atlas a bitmap font builds.

#include "engine/2d/BMFontConfiguration.h"
#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontFNT.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// LUMORA_TEST_DATA has to be set: getenv returns null for a missing variable, and building a
// std::string from null is undefined.
std::string fixture(const std::string& name) {
    return std::string(std::getenv("LUMORA_TEST_DATA")) + "/fonts/" + name;
}

// Flattens a configuration into text lines, so one vector comparison covers every value and a
// mismatch prints the lines that differ. The atlas path is cut to its file name; without a '/',
// rfind gives npos, npos + 1 wraps to 0, and the whole name is kept.
std::vector<std::string> describe(const BMFontConfiguration& config) {
    std::vector<std::string> lines{
        "height " + std::to_string(config._commonHeight),
        "padding " + std::to_string(config._padding.top) + "," + std::to_string(config._padding.right) + "," +
            std::to_string(config._padding.bottom) + "," + std::to_string(config._padding.left),
        "image " + config._atlasName.substr(config._atlasName.rfind('/') + 1)};
    // hh.next follows the order in which elements were added, not the hash order, so the lines can
    // be held against a fixed list. It is a void pointer, hence the cast.
    for (auto* e = config._fontDefDictionary; e != nullptr; e = static_cast<tFontDefHashElement*>(e->hh.next)) {
        const BMFontDef& d = e->fontDef;
        char text[128];
        // %g prints whole floats without decimals, so an origin of 10.0 appears as "10" and
        // matches the hand-written expectations.
        std::snprintf(text, sizeof text, "char %u %g,%g %gx%g %d,%d %d", d.charID, d.rect.origin.x, d.rect.origin.y,
                      d.rect.size.width, d.rect.size.height, d.xOffset, d.yOffset, d.xAdvance);
        lines.push_back(text);
    }
    for (auto* k = config._kerningDictionary; k != nullptr; k = static_cast<tKerningHashElement*>(k->hh.next)) {
        lines.push_back("kerning " + std::to_string(k->key) + " " + std::to_string(k->amount));
    }
    // A configuration without a set yields no "set" line at all, which keeps it distinct from an
    // empty set's "set 0".
    if (config._characterSet != nullptr) {
        lines.push_back("set " + std::to_string(config._characterSet->size()));
    }
    return lines;
}

class BMFont : public testing::RecordingGLFixture {
protected:
    // The base fixture goes first, so the director is created with the recording driver already in
    // place.
    void SetUp() override {
        RecordingGLFixture::SetUp();
        Director::getInstance();
    }
};

TEST_F(BMFont, TextAndBinaryDescriptionsAgree) {
    BMFontConfiguration* text = BMFontConfiguration::create(fixture("sample.fnt"));
    BMFontConfiguration* binary = BMFontConfiguration::create(fixture("sample-bin.fnt"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    // Both formats are held against this one list, in the order the entries were added. A kerning
    // key packs the first code into the high 16 bits and the second into the low 16: the pair 65,
    // 86 gives 65 * 65536 + 86 = 4259926, and the swapped pair gives another key, so each
    // direction has its own amount.
    const std::vector<std::string> expected{
        "height 36",
        "padding 1,2,3,4",
        "image sample.png",  // the text's last page line, the binary's first page name
        "char 65 10,20 18x28 -1,3 17",
        "char 86 40,20 16x28 0,3 16",
        "char 66 100,50 20x30 1,2 21",
        "char 65601 60,60 5x6 0,0 7",
        "kerning " + std::to_string((65 << 16) | 86) + " -2",
        "kerning " + std::to_string((86 << 16) | 65) + " -1",
        "set 4",
    };
    EXPECT_EQ(describe(*text), expected);
    EXPECT_EQ(describe(*binary), expected);
    // describe() drops the folder, so the full paths are compared here: the page name is resolved
    // against the folder of the .fnt file.
    EXPECT_EQ(text->_atlasName, fixture("sample.png"));
    EXPECT_EQ(binary->_atlasName, fixture("sample.png"));
}

// Builds a binary description with nothing but a kerning block: the four header bytes, block type
// 5, then a four-byte little-endian length. Only the lowest length byte is filled in, so at most
// 25 pairs (250 bytes) can be described.
std::vector<unsigned char> kerningBlock(int pairs) {
    std::vector<unsigned char> data{'B', 'M', 'F', 3, 5, static_cast<unsigned char>(pairs * 10), 0, 0, 0};
    for (int i = 0; i < pairs; ++i) {
        // Little-endian fields: the first code in four bytes (65, 66, ... so that the keys
        // differ), the second in four (86, 0, 1, 0 is 0x10056), and a signed 16-bit amount (0xFE,
        // 0xFF is -2).
        const unsigned char pair[10] = {static_cast<unsigned char>(65 + i), 0, 0, 0, 86, 0, 1, 0, 0xFE, 0xFF};
        data.insert(data.end(), pair, pair + 10);
    }
    return data;
}

TEST_F(BMFont, BinaryKerningBlocksHoldTenBytesPerPair) {
    for (int pairs : {1, 3}) {
        auto* config = new BMFontConfiguration();
        const std::vector<unsigned char> data = kerningBlock(pairs);
        // The parser hands over the character set it returns, so the unique_ptr frees it; the
        // configuration is counted separately and is let go with release().
        std::unique_ptr<std::set<unsigned int>> set(config->parseBinaryConfigFile(data.data(), data.size(), "x.fnt"));
        ASSERT_NE(set, nullptr);
        // A block of 30 bytes must give 3 entries. A wrong pair size would miscount, or read codes
        // from the middle of a pair.
        EXPECT_EQ(HASH_COUNT(config->_kerningDictionary), static_cast<unsigned>(pairs));
        // Only the low 16 bits of the second code enter the key: 0x10056 counts as 86.
        EXPECT_EQ(config->_kerningDictionary->key, (65 << 16) | 86);
        EXPECT_EQ(config->_kerningDictionary->amount, -2);
        config->release();
    }
}

TEST_F(BMFont, CutOrIncompleteInputNeverCrashes) {
    const Data whole = FileUtils::getInstance()->getDataFromFile(fixture("sample-bin.fnt"));
    ASSERT_FALSE(whole.isNull());
    // Cuts the file at every length from 0 up to and including the whole, so each block header and
    // each field is interrupted somewhere.
    for (int64_t size = 0; size <= whole.getSize(); ++size) {
        // A copy of exactly `size` bytes, so the sanitizer sees any read past it.
        std::unique_ptr<unsigned char[]> cut(new unsigned char[size > 0 ? size : 1]);
        // An array of one byte stands in for the empty cut, and memcpy then copies nothing into
        // it.
        std::memcpy(cut.get(), whole.getBytes(), static_cast<size_t>(size));
        auto* config = new BMFontConfiguration();
        std::unique_ptr<std::set<unsigned int>> set(
            config->parseBinaryConfigFile(cut.get(), static_cast<size_t>(size), fixture("sample-bin.fnt")));
        // Null is returned only while the four header bytes are incomplete. From 4 bytes on a set
        // comes back, even when a later block is cut short.
        EXPECT_EQ(set == nullptr, size < 4) << size;
        config->release();
    }
    // A chars block claiming more bytes than remain ends the walk; the blocks before it stay.
    std::vector<unsigned char> claims{'B', 'M', 'F', 3, 2, 2, 0, 0, 0, 40, 0, 4, 0xFF, 0, 0, 0, 1, 2};
    auto* config = new BMFontConfiguration();
    // Traced through: block 2 has length 2 and the bytes 40, 0, so the line height becomes 40.
    // Block 4 then claims 255 bytes while two remain, so no character is read, yet the set is
    // still returned, empty.
    std::unique_ptr<std::set<unsigned int>> set(config->parseBinaryConfigFile(claims.data(), claims.size(), "x"));
    EXPECT_EQ(config->_commonHeight, 40);
    EXPECT_TRUE(set->empty());
    config->release();

    // The text parsers are called directly, each with a line that stops before a value. The object
    // starts out blank, so the checks below show what such lines leave behind.
    auto* lines = new BMFontConfiguration();
    BMFontDef def;
    lines->parseCharacterDefinition("char", def);
    // The id is complete and is taken; x has a name but no value and stays 0.
    lines->parseCharacterDefinition("char id=7 x=", def);
    EXPECT_EQ(def.charID, 7u);
    EXPECT_EQ(def.rect.origin.x, 0);
    lines->parseInfoArguments("info face padding=");
    lines->parseCommonArguments("common lineHeight");
    lines->parseKerningEntry("kerning first");
    // A file name counts only between two quotes: neither the one left open nor the bare word may
    // set the atlas name.
    lines->parseImageFileName("page id=0 file=\"unterminated", "x.fnt");
    lines->parseImageFileName("page id=0 file=none", "x.fnt");
    EXPECT_EQ(lines->_commonHeight, 0);
    EXPECT_TRUE(lines->_atlasName.empty());
    // A kerning line without values still adds an entry. Both codes count as 0, hence the key 0.
    ASSERT_NE(lines->_kerningDictionary, nullptr);
    EXPECT_EQ(lines->_kerningDictionary->key, 0);
    lines->release();
}

// Purges the engine's shared objects on both sides of each test, so no cached configuration or
// director carries over. The gl member exists before the constructor body runs and outlives the
// destructor body, so engine setup and teardown both happen over the recording driver.
class FNTFont : public testing::ResourceFolder {
protected:
    FNTFont() {
        testing::purgeEngine();
        // The limit must be in place before gatherGPUInfo asks the driver for its values.
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);
        Configuration::getInstance()->gatherGPUInfo();
        Director::getInstance();
    }
    ~FNTFont() override { testing::purgeEngine(); }

    support::RecordingGL gl;
};

TEST_F(FNTFont, AtlasLettersInPointsWithTheImageOffset) {
    // With a scale factor of 2, the letter's rectangle and the image offset are halved, as the
    // 20x30 'B' becoming 10x15 shows. The line height, the letter offsets and the advance stay as
    // the description gives them.
    Director::getInstance()->setContentScaleFactorForTesting(2);
    FontFNT* font = FontFNT::create(fixture("sample.fnt"), Vec2(8, 16));  // (4, 8) in points
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCommonLineHeight(), 36);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    FontLetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'B', b));
    EXPECT_EQ(b.U, 54);  // 100 / 2 + 4
    EXPECT_EQ(b.V, 33);  // 50 / 2 + 8
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.height, 15);
    EXPECT_EQ(b.offsetX, 1);
    EXPECT_EQ(b.offsetY, 2);
    EXPECT_EQ(b.xAdvance, 21);
    EXPECT_TRUE(b.validDefinition);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    EXPECT_EQ(a.xAdvance, 7);  // id 65601 came later and took the letter 0x41

    int count = 0;
    // One entry per letter, in an array the caller frees. Entry i is the kerning between letter i
    // - 1 and letter i, so the first is 0 and the second holds the A-V amount of -2.
    std::unique_ptr<int[]> kerning(font->getHorizontalKerningForTextUTF16(u"AV", count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    // Empty text gives null rather than an empty array, and the count is reset from 2 to 0.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    atlas->release();
}

TEST_F(FNTFont, ConfigurationsAreCachedUntilThePurge) {
    const std::string path = write("fonts/cached.fnt", "common lineHeight=36\nchar id=65 x=1 y=1 width=2 height=2\n");
    BMFontConfiguration* first = FNTConfigLoadFile(path);
    ASSERT_NE(first, nullptr);
    // Rewriting the file must not show yet: the cache goes by path, so the same object comes back
    // with its old height of 36.
    write("fonts/cached.fnt", "common lineHeight=40\nchar id=65 x=1 y=1 width=2 height=2\n");
    EXPECT_EQ(FNTConfigLoadFile(path), first);
    EXPECT_EQ(first->_commonHeight, 36);

    // The purge can free the configuration behind first, so that pointer is not touched again
    // below.
    FontFNT::purgeCachedData();
    BMFontConfiguration* again = FNTConfigLoadFile(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->_commonHeight, 40);

    EXPECT_EQ(FNTConfigLoadFile(write("fonts/empty.fnt", "")), nullptr);
    EXPECT_EQ(FNTConfigLoadFile((resources() / "fonts/none.fnt").string()), nullptr);
}

TEST_F(FNTFont, NoLineHeightOrNoImageGivesNoFont) {
    // copy_file does not create folders, so the target folder has to exist first.
    std::filesystem::create_directories(resources() / "fonts");
    std::filesystem::copy_file(fixture("sample.png"), resources() / "fonts/flat.png");
    const std::string flat = write("fonts/flat.fnt",
                                   "common lineHeight=0\npage id=0 file=\"flat.png\"\n"
                                   "char id=65 x=1 y=1 width=2 height=2\n");
    // The image is present here, which leaves the zero line height as the only reason for failure.
    // It shows up late: the font is made, and only its atlas is refused.
    FontFNT* font = FontFNT::create(flat);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->createFontAtlas(), nullptr);

    // A page name that leaves the bundle resolves to nothing, and so does the font.
    const std::string away = write("fonts/away.fnt",
                                   "common lineHeight=10\npage id=0 file=\"../../../x.png\"\n"
                                   "char id=65 x=1 y=1 width=2 height=2\n");
    ASSERT_NE(FNTConfigLoadFile(away), nullptr);
    EXPECT_TRUE(FNTConfigLoadFile(away)->_atlasName.empty());
    EXPECT_EQ(FontFNT::create(away), nullptr);
}

}  // namespace
}  // namespace lumo2d
