// The font atlas cache: keys, sharing between configurations that name the same atlas, and the
// reference each user holds, with scripted TrueType fonts standing in for loaded faces.

#include "engine/2d/FontAtlas.h"
#include "engine/2d/FontAtlasCache.h"
#include "engine/2d/tests/ScriptedTrueTypeFont.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using testing::ScriptedTrueTypeFont;

// One factory call's arguments as the cache resolved them. The sizes in a request and in its Made
// entry can differ: a distance-field request for 12 at content scale 2 is recorded as 25.
struct Made {
    std::string name;
    int size;
    bool distanceField;
    int outline;
};

class FontAtlasCacheTest : public testing::RecordingGLFixture {
protected:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        Director::getInstance();
        // Each scripted font gets line height 20 and ascender 16 whatever size is asked, so the
        // size the cache chose shows up in made alone. The lambda captures this fixture, which is
        // why TearDown clears the factory again.
        FontFreeType::setFactoryForTesting([this](const std::string& name, int size, bool df, int outline) {
            made.push_back({name, size, df, outline});
            return new ScriptedTrueTypeFont(20, 16, df, outline);
        });
    }
    void TearDown() override {
        // An atlas fetched twice is listed twice and released twice, matching the reference taken
        // by each request.
        for (FontAtlas* atlas : held) {
            FontAtlasCache::releaseFontAtlas(atlas);
        }
        FontFreeType::setFactoryForTesting(nullptr);
        RecordingGLFixture::TearDown();
    }
    // Fetches through the cache and leaves the release to TearDown. A null result is passed on but
    // not recorded, so held contains real atlases only.
    FontAtlas* get(const TTFConfig& config) {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
        if (atlas != nullptr) {
            held.push_back(atlas);
        }
        return atlas;
    }

    // In call order. A request that finds its atlas in the cache adds no entry, so the size counts
    // the fonts really built.
    std::vector<Made> made;
    std::vector<FontAtlas*> held;  // one entry per reference the test holds
};

TEST_F(FontAtlasCacheTest, KeysNameFontSizeAndKind) {
    struct Case {
        std::string name;
        int size;
        GlyphCollection glyphs;
        bool distanceField;
        std::string key;
    };
    // Zero and negative sizes are printed as they are. With distance fields the separator before
    // the size becomes "_df", so -3 ends the key as "_df-3" with no second underscore.
    const Case cases[] = {
        {"fonts/a.ttf", 24, GlyphCollection::DYNAMIC, false, "fonts/a.ttf_DYNAMIC_24"},
        {"fonts/b.fnt", 0, GlyphCollection::CUSTOM, false, "fonts/b.fnt_CUSTOM_0"},
        {"c.ttf", -3, GlyphCollection::NEHE, true, "c.ttf_NEHE_df-3"},
        {"d.ttf", 12, GlyphCollection::ASCII, false, "d.ttf_ASCII_12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontAtlasCache::generateFontName(c.name, c.size, c.glyphs, c.distanceField), c.key);
    }
}

TEST_F(FontAtlasCacheTest, ConfigurationsThatShareAKeyShareTheAtlas) {
    TTFConfig ascii{"fonts/a.ttf", 24, GlyphCollection::ASCII};
    TTFConfig dynamic{"fonts/a.ttf", 24, GlyphCollection::DYNAMIC};
    FontAtlas* first = get(ascii);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(get(dynamic), first);  // the collection is not part of the key
    // The ASCII request came first and built the font, so the later DYNAMIC request receives an
    // atlas whose font still has the ASCII collection.
    EXPECT_EQ(first->getFont()->getGlyphCollection(), GlyphCollection::ASCII);

    // An outline switches distance fields off: the asked size, and the same key as without them.
    FontAtlas* outlined = get({"fonts/a.ttf", 30, GlyphCollection::DYNAMIC, nullptr, true, 2});
    EXPECT_EQ(get({"fonts/a.ttf", 30, GlyphCollection::DYNAMIC, nullptr, false, 2}), outlined);
    EXPECT_NE(outlined, first);

    // Distance fields render at 50 / content scale whatever size is asked.
    Director::getInstance()->setContentScaleFactorForTesting(2);
    // At scale 2 the size is 50 / 2 = 25, so the requests for 12 and for 80 both resolve to 25 and
    // meet under one key.
    FontAtlas* field = get({"fonts/a.ttf", 12, GlyphCollection::DYNAMIC, nullptr, true, 0});
    EXPECT_EQ(get({"fonts/a.ttf", 80, GlyphCollection::DYNAMIC, nullptr, true, 0}), field);
    // The size is 25 here too, but without distance fields the key lacks "df", so this is a
    // separate atlas.
    EXPECT_EQ(get({"fonts/a.ttf", 25, GlyphCollection::DYNAMIC, nullptr, false, 0}) == field, false);

    // Seven requests built four fonts, in this order: 24 plain, 30 with outline 2, 25 with
    // distance field, 25 plain.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[1].size, 30);
    EXPECT_FALSE(made[1].distanceField);
    EXPECT_EQ(made[1].outline, 2);
    EXPECT_EQ(made[2].size, 25);
    EXPECT_TRUE(made[2].distanceField);
}

TEST_F(FontAtlasCacheTest, TheLastReleaseForgetsTheAtlas) {
    const TTFConfig config{"fonts/a.ttf", 24};
    // Fetched directly and not through get, because the test gives these references back itself
    // and TearDown would release them again.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(config), atlas);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(config), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), 3u);

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    EXPECT_EQ(made.size(), 1u);

    // An atlas the cache did not make. It takes its own reference to the font, so releasing the
    // creator's reference leaves the atlas as the font's one holder.
    auto* stranger = new FontAtlas(*new ScriptedTrueTypeFont(20, 16));
    stranger->getFont()->release();
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(stranger));
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    // The refused release left the count at 1, so the test still owns the stranger and releases it
    // directly.
    EXPECT_EQ(stranger->getReferenceCount(), 1u);
    stranger->release();

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));  // destroyed, entry removed
    FontAtlas* again = get(config);
    ASSERT_NE(again, nullptr);
    // A second factory call proves that the entry was gone. The pointer itself would prove
    // nothing, since a new atlas may get the old address.
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(again->getReferenceCount(), 1u);
}

TEST_F(FontAtlasCacheTest, FailedFontsLeaveNothingCached) {
    FontFreeType::setFactoryForTesting(nullptr);  // loads the face: there is no such file
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF({"fonts/a.ttf", 24}), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("fonts/missing.fnt"), nullptr);
}

}  // namespace
}  // namespace lumo2d
