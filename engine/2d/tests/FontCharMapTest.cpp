// Char-map fonts over the 256x64 fixture of 16x32 cells from "0": the atlas they build, cell sizes
// from a property list at the content scale factor, the keys labels share atlases under, and the
// inputs that give no font (so a label falls back to the system font).

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/FontCharMap.h"
#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

class FontCharMapTest : public testing::ResourceFolder {
protected:
    // The order matters: state from earlier tests is purged first, then the texture limit is
    // scripted, and only then does Configuration read it.
    FontCharMapTest() {
        testing::purgeEngine();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);
        Configuration::getInstance()->gatherGPUInfo();
        Director::getInstance();
        // LUMORA_TEST_DATA must be set, since a std::string cannot be built from the null that
        // getenv returns otherwise.
        const std::filesystem::path data = std::string(std::getenv("LUMORA_TEST_DATA")) + "/charmap";
        std::filesystem::create_directories(resources() / "charmap");
        for (const char* name : {"charmap.png", "charmap.plist"}) {
            // copy_file fails when the target exists, so this relies on a fresh resource folder
            // for each test.
            std::filesystem::copy_file(data / name, resources() / "charmap" / name);
        }
    }
    // Runs before the members are destroyed, so gl is still there while the engine purges its
    // textures.
    ~FontCharMapTest() override {
        Director::getInstance()->setContentScaleFactorForTesting(1);
        testing::purgeEngine();
    }

    // A property list in charmap/ with the given entries (XML lines) and answers its path.
    std::string plist(const std::string& name, const std::string& entries) const {
        // The entries are pasted in unescaped and must be complete key and value pairs, such as
        // those from entry and textureEntry.
        return write("charmap/" + name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" +
                                            entries + "</dict></plist>\n");
    }
    static std::string entry(const std::string& key, int value) {
        return "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>\n";
    }
    static std::string textureEntry(const std::string& name) {
        return "<key>textureFilename</key><string>" + name + "</string>\n";
    }

    std::string image() const { return (resources() / "charmap" / "charmap.png").string(); }

    // The atlas of a new font, held by the test.
    static std::unique_ptr<FontAtlas, void (*)(FontAtlas*)> atlasOf(FontCharMap* font) {
        // The atlas is reference-counted, so the deleter releases it instead of deleting it. A
        // null font gives an empty pointer, which lets a test check both steps with one assertion.
        return {font == nullptr ? nullptr : font->createFontAtlas(), [](FontAtlas* atlas) {
                    if (atlas != nullptr) {
                        atlas->release();
                    }
                }};
    }

    support::RecordingGL gl;
};

TEST_F(FontCharMapTest, TheFixtureDefinesOneLetterPerCellFromTheFirstCharacter) {
    auto atlas = atlasOf(FontCharMap::create((resources() / "charmap" / "charmap.plist").string()));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCommonLineHeight(), 32);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 256);

    FontLetterDefinition letter;
    // 256 / 16 = 16 columns and 64 / 32 = 2 rows make 32 letters. Counting over 256 codes shows
    // that no others are defined among them, and the two lookups after the count check the codes
    // just outside the range.
    int defined = 0;
    for (char16_t code = 0; code < 256; ++code) {
        defined += atlas->getLetterDefinitionForChar(code, letter) ? 1 : 0;
    }
    EXPECT_EQ(defined, 32);
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'0' - 1, letter));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'0' + 32, letter));

    // The 17th cell opens the second row.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'0' + 16, letter));
    EXPECT_EQ(letter.U, 0);
    EXPECT_EQ(letter.V, 32);
    EXPECT_EQ(letter.width, 16);
    EXPECT_EQ(letter.height, 32);
    EXPECT_EQ(letter.xAdvance, 16);
    EXPECT_EQ(letter.offsetX, 0);
    EXPECT_EQ(letter.offsetY, 0);
    EXPECT_EQ(letter.textureID, 0);
    // The last cell, 31, is column 15 of row 1, so U is 15 * 16 = 240.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'0' + 31, letter));
    EXPECT_EQ(letter.U, 240);
    EXPECT_EQ(letter.V, 32);

    // Starts at -1 so that the 4 must come from the call. The caller owns the returned array,
    // which has one entry per UTF-16 unit; empty text gives null and a count of 0.
    int count = -1;
    std::unique_ptr<int[]> kernings(atlas->getFont()->getHorizontalKerningForTextUTF16(u"0123", count));
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(kernings[i], 0);
    }
    EXPECT_EQ(atlas->getFont()->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontCharMapTest, APropertyListGivesCellsInPixelsAndTheAdvanceStaysInPixels) {
    Director::getInstance()->setContentScaleFactorForTesting(2);
    // The texture name has no folder: it is found beside the list, which is written into charmap/
    // as well.
    const std::string list = plist("scaled.plist", textureEntry("charmap.png") + entry("itemWidth", 24) +
                                                       entry("itemHeight", 64) + entry("firstChar", '0'));
    auto atlas = atlasOf(FontCharMap::create(list));
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition letter;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'1', letter));
    // The cell of 24x64 pixels becomes 12x32 points at scale 2. The letter 1 is the second cell,
    // so U is 24 / 2 = 12, while the advance keeps its 24 pixels.
    EXPECT_EQ(letter.width, 12);
    EXPECT_EQ(letter.height, 32);
    EXPECT_EQ(letter.U, 12);
    EXPECT_EQ(letter.xAdvance, 24);
    EXPECT_EQ(atlas->getCommonLineHeight(), 32);
}

TEST_F(FontCharMapTest, LabelsShareAtlasesByFileOrByTextureAndCell) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image());
    ASSERT_NE(texture, nullptr);
    // Sets up a new label and answers its atlas as a bare pointer, good for comparing but holding
    // no reference. The two sides of a comparison may run in either order, and the expectations
    // hold both ways.
    const auto atlasAfter = [](const std::function<bool(Label*)>& set) {
        Label* label = Label::create();
        EXPECT_TRUE(set(label));
        EXPECT_EQ(label->getLabelType(), LabelType::CHARMAP);
        return label->getFontAtlas();
    };
    const std::string list = (resources() / "charmap" / "charmap.plist").string();
    EXPECT_EQ(atlasAfter([&](Label* l) { return l->setCharMap(list); }),
              atlasAfter([&](Label* l) { return l->setCharMap(list); }));
    // The image file alone names the atlas, whatever the cells.
    EXPECT_EQ(atlasAfter([&](Label* l) { return l->setCharMap(image(), 16, 32, '0'); }),
              atlasAfter([&](Label* l) { return l->setCharMap(image(), 8, 16, 'A'); }));
    // The image's path and the list's path are different names, so they lead to different atlases.
    EXPECT_NE(atlasAfter([&](Label* l) { return l->setCharMap(image(), 16, 32, '0'); }),
              atlasAfter([&](Label* l) { return l->setCharMap(list); }));
    EXPECT_EQ(atlasAfter([&](Label* l) { return l->setCharMap(texture, 16, 32, '0'); }),
              atlasAfter([&](Label* l) { return l->setCharMap(texture, 16, 32, '0'); }));
    // With a texture the cell size belongs to the key, unlike with an image file: 16 and 8 wide
    // give two atlases.
    EXPECT_NE(atlasAfter([&](Label* l) { return l->setCharMap(texture, 16, 32, '0'); }),
              atlasAfter([&](Label* l) { return l->setCharMap(texture, 8, 32, '0'); }));
}

TEST_F(FontCharMapTest, NoImageOrACellUnderOnePointGivesNoFontAndASystemFontLabel) {
    std::filesystem::create_directories(scratch());
    // This copy makes the "climbs" case meaningful: the image that list points to does exist, so
    // the refusal comes from the path leaving the resource folder and not from an absent file.
    std::filesystem::copy_file(image(), scratch() / "charmap.png");
    const std::string copy = (scratch() / "charmap.png").string();
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image());
    ASSERT_NE(texture, nullptr);
    // Leaves out itemWidth, so each list below can give its own value or none.
    const std::string cells = entry("itemHeight", 32) + entry("firstChar", '0');
    // Each case runs the same bad input twice: through FontCharMap directly, and through a label
    // that must fall back.
    struct Case {
        std::string what;
        float scale;
        std::function<FontCharMap*()> create;
        std::function<bool(Label*)> set;
    };
    // Writes the list at once and captures its path by value, because the local string is gone by
    // the time the two functions run.
    const auto fromList = [&](const std::string& name, const std::string& entries) -> Case {
        const std::string list = plist(name, entries);
        return {name, 1, [list] { return FontCharMap::create(list); },
                [list](Label* label) { return label->setCharMap(list); }};
    };
    // The explicit std::string and Texture2D casts choose between the overloads that take a path
    // and those that take a texture.
    std::vector<Case> cases = {
        fromList("width0.plist", textureEntry("charmap.png") + entry("itemWidth", 0) + cells),
        fromList("nowidth.plist", textureEntry("charmap.png") + cells),
        fromList("missing.plist", textureEntry("absent.png") + entry("itemWidth", 16) + cells),
        fromList("climbs.plist", textureEntry("../../scratch/charmap.png") + entry("itemWidth", 16) + cells),
        fromList("notexture.plist", entry("itemWidth", 16) + cells),
        {"no list", 1, [] { return FontCharMap::create(std::string("absent.plist")); },
         [](Label* label) { return label->setCharMap(std::string("absent.plist")); }},
        {"missing image", 1, [] { return FontCharMap::create("absent.png", 16, 32, '0'); },
         [](Label* label) { return label->setCharMap("absent.png", 16, 32, '0'); }},
        // Another file: the image file alone names its atlas, and the fixture's is held.
        {"image cell height 0", 1, [&] { return FontCharMap::create(copy, 16, 0, '0'); },
         [&](Label* label) { return label->setCharMap(copy, 16, 0, '0'); }},
        {"texture cell width 0", 1, [&] { return FontCharMap::create(texture, 0, 32, '0'); },
         [&](Label* label) { return label->setCharMap(texture, 0, 32, '0'); }},
        {"null texture", 1, [] { return FontCharMap::create(static_cast<Texture2D*>(nullptr), 16, 32, '0'); },
         [](Label* label) { return label->setCharMap(static_cast<Texture2D*>(nullptr), 16, 32, '0'); }},
    };
    // One pixel at scale 2 is half a point, which is under the one-point minimum although the
    // width in pixels is not zero.
    Case oneAtTwo = fromList("width1.plist", textureEntry("charmap.png") + entry("itemWidth", 1) + cells);
    oneAtTwo.what = "width 1 at scale 2";
    oneAtTwo.scale = 2;
    cases.push_back(oneAtTwo);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the font is created, as the cell size in points depends on the current
        // scale. Each case sets its own, so a scale of 2 does not leak into the next.
        Director::getInstance()->setContentScaleFactorForTesting(c.scale);
        EXPECT_EQ(c.create(), nullptr);
        Label* label = Label::create();
        // The label first gets a working char map. The failed call then has to change its type and
        // drop its atlas, which a fresh label could not show.
        ASSERT_TRUE(label->setCharMap(image(), 16, 32, '0'));
        EXPECT_FALSE(c.set(label));
        EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
        EXPECT_EQ(label->getFontAtlas(), nullptr);
    }
}

}  // namespace
}  // namespace lumo2d
