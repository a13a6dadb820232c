// The sprite-frame cache over the test sheet: frames read from plists of every format (and a binary
// twin) against the sheet's pixels, reading each plist once, removal, missing textures, and the
// malformed shapes that must add nothing for what is wrong.

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

struct Geometry {
    Rect rect;  // all in pixels
    bool rotated;
    Vec2 offset;
    Size untrimmed;
};

// The cells make_sheet.py draws.
constexpr Geometry kCell1{{64, 0, 64, 64}, false, {0, 0}, {64, 64}};
constexpr Geometry kCell2{{128, 0, 64, 64}, false, {0, 0}, {64, 64}};
constexpr Geometry kCell3{{192, 0, 64, 64}, false, {0, 0}, {64, 64}};
constexpr Geometry kCell4{{0, 64, 64, 64}, false, {0, 0}, {64, 64}};
constexpr Geometry kRotated{{10, 20, 30, 40}, true, {0, 0}, {30, 40}};
constexpr Geometry kTrimmed{{64, 64, 40, 48}, false, {-4, 2}, {64, 64}};
constexpr Geometry kDot{{128, 64, 20, 20}, false, {0, 0}, {20, 20}};
constexpr Geometry kIcon{{0, 0, 32, 32}, false, {0, 0}, {32, 32}};

void clearPool() {
    PoolManager::getInstance()->getCurrentPool()->clear();
}

class SpriteFrameCacheTest : public testing::SpriteSheetFixture {
protected:
    void SetUp() override {
        SpriteSheetFixture::SetUp();
        cache = SpriteFrameCache::getInstance();
    }

    // A fresh cache, as after a purge.
    void renew() {
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
    }

    // RGBA of a pixel of a PNG in the bundle; nullopt outside the picture.
    std::optional<std::array<uint8_t, 4>> pixel(const Image& image, float x, float y) const {
        if (x < 0 || y < 0 || x >= static_cast<float>(image.getWidth()) || y >= static_cast<float>(image.getHeight())) {
            return std::nullopt;
        }
        const uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + static_cast<size_t>(x)) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    }

    // The frame's stored extent in the sheet is opaque to its corners and ends there: beyond each
    // corner lies the sheet's edge, transparency or another colour.
    void expectCellInSheet(const Image& sheet, const Rect& rect, bool rotated) const {
        const float w = rotated ? rect.size.height : rect.size.width;
        const float h = rotated ? rect.size.width : rect.size.height;
        const float x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + w - 1, y1 = y0 + h - 1;
        const auto ends = [&](float insideX, float insideY, float outsideX, float outsideY) {
            const auto inside = pixel(sheet, insideX, insideY);
            const auto outside = pixel(sheet, outsideX, outsideY);
            ASSERT_TRUE(inside.has_value());
            EXPECT_EQ((*inside)[3], 255) << "at " << insideX << "," << insideY;
            EXPECT_TRUE(!outside || (*outside)[3] == 0 || *outside != *inside)
                << "the cell goes on past " << insideX << "," << insideY;
        };
        ends(x1, y1, x1 + 1, y1);
        ends(x1, y1, x1, y1 + 1);
        ends(x0, y1, x0 - 1, y1);
        ends(x1, y0, x1, y0 - 1);
    }

    SpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrameCacheTest, ReadsEveryFormatAsTheSheetIsDrawn) {
    struct Case {
        std::string plist;  // under "sprites/"
        std::string name;
        std::optional<Geometry> frame;
        std::string aliasOf = "";  // the frame the name must give
        float scale = 1;
        std::string texture = "sprites/sheet.png";
    };
    const std::vector<Case> cases = {
        // Format 0 reads the dot's untrimmed size, given as -20 x -20, as 20 x 20.
        {"sheet-0.plist", "dot.png", kDot},
        {"sheet-0.plist", "trimmed.png", kTrimmed},
        {"sheet-0.plist", "cell1.png", kCell1},
        {"sheet-1.plist", "cell2.png", kCell2},
        {"sheet-1.plist", "trimmed.png", kTrimmed},
        {"sheet-1.plist", "dot.png", kDot},
        {"sheet-1.plist", "rotated.png", std::nullopt},  // format 1 cannot hold it
        // {{10,20},{30,40}} rotated: at (10, 20), 40 wide and 30 high in the texture.
        {"sheet-2.plist", "rotated.png", kRotated},
        {"sheet-2.plist", "cell3.png", kCell3},
        {"sheet-2.plist", "trimmed.png", kTrimmed},
        {"sheet-3.plist", "rotated.png", kRotated},
        {"sheet-3.plist", "trimmed.png", kTrimmed},
        {"sheet-3.plist", "f", kCell4},
        {"sheet-3.plist", "a", kCell4, "f"},
        {"sheet-3.plist", "b", kCell4, "f"},
        {"sheet-3.plist", "unknown.png", std::nullopt},
        {"sheet-3-binary.plist", "rotated.png", kRotated},
        {"sheet-3-binary.plist", "trimmed.png", kTrimmed},
        {"sheet-3-binary.plist", "a", kCell4, "f"},
        {"sheet-3-binary.plist", "unknown.png", std::nullopt},
        // Points are pixels halved at content scale 2.
        {"sheet-1.plist", "cell1.png", kCell1, "", 2},
        {"sheet-2.plist", "trimmed.png", kTrimmed, "", 2},
        {"sheet-3.plist", "rotated.png", kRotated, "", 2},
        // No metadata: the texture is the plist's name with ".png".
        {"ui/icons.plist", "icon.png", kIcon, "", 1, "sprites/ui/icons.png"},
    };

    Image sheet;
    const Data bytes = FileUtils::getInstance()->getDataFromFile("sprites/sheet.png");
    ASSERT_TRUE(sheet.initWithImageData(bytes.getBytes(), bytes.getSize()));
    ASSERT_EQ(sheet.getRenderFormat(), Texture2D::PixelFormat::RGBA8888);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist + " " + c.name);
        renew();
        director->setContentScaleFactorForTesting(c.scale);
        cache->addSpriteFramesWithFile("sprites/" + c.plist);
        SpriteFrame* frame = cache->getSpriteFrameByName(c.name);
        if (!c.frame) {
            EXPECT_EQ(frame, nullptr);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        if (!c.aliasOf.empty()) {
            EXPECT_EQ(frame, cache->getSpriteFrameByName(c.aliasOf));
        }
        const Geometry& g = *c.frame;
        const Rect& rect = frame->getRectInPixels();
        EXPECT_TRUE(rect.equals(g.rect)) << rect.origin.x << "," << rect.origin.y << " " << rect.size.width << "x"
                                         << rect.size.height;
        EXPECT_EQ(frame->isRotated(), g.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(g.offset));
        EXPECT_TRUE(frame->getUntrimmedSizeInPixels().equals(g.untrimmed));
        const float s = c.scale;
        EXPECT_TRUE(frame->getRect().equals(
            Rect(g.rect.origin.x / s, g.rect.origin.y / s, g.rect.size.width / s, g.rect.size.height / s)));
        EXPECT_TRUE(frame->getOffset().equals(Vec2(g.offset.x / s, g.offset.y / s)));
        EXPECT_TRUE(frame->getUntrimmedSize().equals(Size(g.untrimmed.width / s, g.untrimmed.height / s)));
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture(), textures()->getTextureForKey(c.texture));
        if (c.texture == "sprites/sheet.png") {
            expectCellInSheet(sheet, g.rect, g.rotated);
        }
    }
}

TEST_F(SpriteFrameCacheTest, ReadsAPlistOnceAndKeepsTheFirstFrameOfAName) {
    cache->addSpriteFramesWithFile("sprites/sheet-1.plist");
    SpriteFrame* first = cache->getSpriteFrameByName("cell1.png");
    ASSERT_NE(first, nullptr);

    // The name was read: a changed file under it is not read again.
    copyResource("sprites/sheet-2.plist", "sprites/sheet-1.plist");
    cache->addSpriteFramesWithFile("sprites/sheet-1.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("rotated.png"), nullptr);

    // Another plist adds its new names and leaves the frames of shared ones alone.
    cache->addSpriteFramesWithFile("sprites/sheet-2.plist");
    EXPECT_NE(cache->getSpriteFrameByName("rotated.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("cell1.png"), first);
    clearPool();
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the cache's own
}

TEST_F(SpriteFrameCacheTest, RemovingAPlistReleasesItsFramesAndLetsItLoadAgain) {
    cache->addSpriteFramesWithFile("sprites/sheet-3.plist");
    SpriteFrame* f = cache->getSpriteFrameByName("f");
    ASSERT_NE(f, nullptr);
    clearPool();
    f->retain();
    cache->removeSpriteFramesFromFile("sprites/sheet-3.plist");
    EXPECT_EQ(f->getReferenceCount(), 1u);
    f->release();
    EXPECT_EQ(cache->getSpriteFrameByName("f"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a"), nullptr);

    // The aliases stay: a frame "f" from elsewhere answers to "a".
    const ValueMap entry{{"frame", Value("{{1,2},{3,4}}")}};
    const ValueMap dictionary{{"frames", Value(ValueMap{{"f", Value(entry)}})},
                              {"metadata", Value(ValueMap{{"format", Value(1)}})}};
    cache->addSpriteFramesWithDictionary(dictionary, textures()->addImage("sprites/sheet.png"));
    SpriteFrame* other = cache->getSpriteFrameByName("f");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a"), other);

    cache->addSpriteFramesWithFile("sprites/sheet-3.plist");
    EXPECT_NE(cache->getSpriteFrameByName("cell1.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("f"), other);
}

TEST_F(SpriteFrameCacheTest, AMissingTextureAddsNothingUntilItCanLoad) {
    copyResource("sprites/sheet-1.plist", "late/sheet-1.plist");
    cache->addSpriteFramesWithFile("late/sheet-1.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("cell1.png"), nullptr);
    copyResource("sprites/sheet.png", "late/sheet.png");
    cache->addSpriteFramesWithFile("late/sheet-1.plist");
    EXPECT_NE(cache->getSpriteFrameByName("cell1.png"), nullptr);

    // A texture named by the caller is looked up as given, not beside the plist.
    cache->addSpriteFramesWithFile("sprites/sheet-2.plist", "sheet.png");
    EXPECT_EQ(cache->getSpriteFrameByName("rotated.png"), nullptr);
    cache->addSpriteFramesWithFile("sprites/sheet-2.plist", "late/sheet.png");
    SpriteFrame* rotated = cache->getSpriteFrameByName("rotated.png");
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->getTexture(), textures()->getTextureForKey("late/sheet.png"));
}

TEST_F(SpriteFrameCacheTest, WrongShapesAddNothingForWhatIsWrong) {
    struct Case {
        std::string plist;  // under "sprites/"; see make_sheet.py
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"bad-format7.plist", {}, {"cell1.png"}},
        {"noext", {}, {"cell1.png"}},  // no texture named, none to derive
        {"bad-frames-string.plist", {}, {"cell1.png"}},
        {"bad-entry-integer.plist", {"cell1.png"}, {"bad.png"}},
        {"bad-no-aliases.plist", {"cell1.png", "cell2.png"}, {"x"}},  // no aliases, aliases a string
        {"bad-huge-original.plist", {"cell1.png"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        renew();
        cache->addSpriteFramesWithFile("sprites/" + c.plist);
        for (const std::string& name : c.present) {
            EXPECT_NE(cache->getSpriteFrameByName(name), nullptr) << name;
        }
        for (const std::string& name : c.absent) {
            EXPECT_EQ(cache->getSpriteFrameByName(name), nullptr) << name;
        }
    }
    // An untrimmed width of the smallest int is taken whole.
    EXPECT_EQ(cache->getSpriteFrameByName("cell1.png")->getUntrimmedSizeInPixels().width, 2147483648.0f);

    // A plist that gave no frame was not recorded: once corrected it is read.
    renew();
    cache->addSpriteFramesWithFile("sprites/bad-frames-string.plist");
    copyResource("sprites/sheet-1.plist", "sprites/bad-frames-string.plist");
    cache->addSpriteFramesWithFile("sprites/bad-frames-string.plist");
    EXPECT_NE(cache->getSpriteFrameByName("cell1.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, TheDirectorsPurgeLeavesANewEmptyCache) {
    cache->addSpriteFramesWithFile("sprites/sheet-1.plist");
    ASSERT_NE(cache->getSpriteFrameByName("cell1.png"), nullptr);
    director->end();
    director->mainLoop();
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("cell1.png"), nullptr);
}

}  // namespace
}  // namespace lumo2d
