// Sprites over the test sheet: what an empty sprite shows, where each kind of frame puts its quad
// and texture coordinates, the calls that must leave a sprite as it is, colour, and the window test
// that decides whether a self-rendering sprite is submitted.

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/AnimationFrame.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/tests/SpriteFixture.h"
#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace lumo2d {
namespace {

using SpriteTest = testing::SpriteFixture;

// Texture coordinates in sheet pixels (the sheet is 256x256).
Vec2 texel(const V3F_C4B_T2F& corner) {
    // The sheet is 256 pixels on a side, so a coordinate of 0.25 reads back as pixel 64. The v
    // axis counts down from the top row, which is why an unturned frame's bottom-left corner has
    // the larger v.
    return Vec2(corner.texCoords.u * 256, corner.texCoords.v * 256);
}

// Streamed into the failure message, because EXPECT_TRUE over equals() would otherwise report a
// bare false without the vector that was found.
std::string text(const Vec2& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

TEST_F(SpriteTest, AnEmptySpriteShowsTheWhiteTexture) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    Texture2D* white = textures()->getTextureForKey(Sprite::WHITE_IMAGE_KEY);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(sprite->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    EXPECT_FALSE(white->hasPremultipliedAlpha());
    // The texture is 2x2, yet the sprite takes no area from it: rectangle and content size both
    // stay zero until something gives it a rectangle.
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
    EXPECT_TRUE(sprite->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    // Blend function and colour handling follow the texture's alpha, so a texture without
    // premultiplied alpha must give the non-premultiplied pair here and on the next line.
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create()->getTexture(), white);  // made once
}

// Where the quad sits in the sprite (bottom-left and top-right vertices) and which sheet pixels
// its bottom-left and top-right corners sample, for frames of every kind.
TEST_F(SpriteTest, FramesPlaceTheirQuadAndTextureCoordinates) {
    // Two opposite corners are enough to tell the cases apart: a flip swaps one of their
    // coordinates, and a turned frame pairs the sprite's x with the sheet's v instead of its u.
    struct Case {
        const char* frame;
        bool flippedX;
        bool flippedY;
        Size content;
        Vec2 bottomLeft, topRight;      // vertices
        Vec2 bottomLeftUV, topRightUV;  // in sheet pixels
    };
    // For the trimmed frame the spare room is (64 - 40) / 2 = 12 across and (64 - 48) / 2 = 8 up,
    // so the offset (-4, 2) puts the quad at (8, 10). A flip mirrors the offset as well as the
    // picture: 12 + 4 = 16 when flipped in x, 8 - 2 = 6 when flipped in y. For the turned frame,
    // flipping x swaps the v values 20 and 50, since its rows run along the sprite's width.
    const Case cases[] = {
        {"cell1.png", false, false, {64, 64}, {0, 0}, {64, 64}, {64, 64}, {128, 0}},
        {"cell1.png", true, false, {64, 64}, {0, 0}, {64, 64}, {128, 64}, {64, 0}},
        {"cell1.png", false, true, {64, 64}, {0, 0}, {64, 64}, {64, 0}, {128, 64}},
        // stored turned: 40 wide and 30 high at (10, 20) in the sheet
        {"rotated.png", false, false, {30, 40}, {0, 0}, {30, 40}, {10, 20}, {50, 50}},
        {"rotated.png", true, false, {30, 40}, {0, 0}, {30, 40}, {10, 50}, {50, 20}},
        {"rotated.png", false, true, {30, 40}, {0, 0}, {30, 40}, {50, 20}, {10, 50}},
        // 40x48 of a 64x64 source, offset (-4, 2) from its centre
        {"trimmed.png", false, false, {64, 64}, {8, 10}, {48, 58}, {64, 112}, {104, 64}},
        {"trimmed.png", true, false, {64, 64}, {16, 10}, {56, 58}, {104, 112}, {64, 64}},
        {"trimmed.png", false, true, {64, 64}, {8, 6}, {48, 54}, {64, 64}, {104, 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + (c.flippedX ? " flipped x" : "") + (c.flippedY ? " flipped y" : ""));
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        // The flips come after the frame is set, so they have to rework a quad that is already
        // placed, including the position of a trimmed one.
        sprite->setFlippedX(c.flippedX);
        sprite->setFlippedY(c.flippedY);
        const V3F_C4B_T2F_Quad quad = sprite->getQuad();
        EXPECT_TRUE(sprite->getContentSize().equals(c.content));
        EXPECT_TRUE(Vec2(quad.bl.vertices.x, quad.bl.vertices.y).equals(c.bottomLeft))
            << text(Vec2(quad.bl.vertices.x, quad.bl.vertices.y));
        EXPECT_TRUE(Vec2(quad.tr.vertices.x, quad.tr.vertices.y).equals(c.topRight))
            << text(Vec2(quad.tr.vertices.x, quad.tr.vertices.y));
        EXPECT_TRUE(texel(quad.bl).equals(c.bottomLeftUV)) << text(texel(quad.bl));
        EXPECT_TRUE(texel(quad.tr).equals(c.topRightUV)) << text(texel(quad.tr));
    }
}

TEST_F(SpriteTest, AFrameOrFileThatCannotBeHadLeavesTheSpriteAsItIs) {
    SpriteFrame* dot = SpriteFrameCache::getInstance()->getSpriteFrameByName("dot.png");
    // An animation without frames makes index 0 already one past the end, so this single entry
    // serves both bad-index cases below.
    AnimationCache::getInstance()->addAnimationForTesting(Animation::create(Vector<AnimationFrame*>()), "empty");
    // The null is cast to SpriteFrame* to choose that overload, as setSpriteFrame() also takes a
    // frame name.
    const std::pair<const char*, std::function<void(Sprite*)>> calls[] = {
        {"null frame", [](Sprite* s) { s->setSpriteFrame(static_cast<SpriteFrame*>(nullptr)); }},
        {"unknown frame name", [](Sprite* s) { s->setSpriteFrame("none.png"); }},
        {"unknown animation", [](Sprite* s) { s->setDisplayFrameWithAnimationName("none", 0); }},
        {"frame index past the end", [](Sprite* s) { s->setDisplayFrameWithAnimationName("empty", 0); }},
        {"frame index below 0", [](Sprite* s) { s->setDisplayFrameWithAnimationName("empty", -1); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        // A new sprite for each call keeps a change made by one call from hiding or causing a
        // difference in the next.
        Sprite* sprite = Sprite::createWithSpriteFrame(dot);
        const V3F_C4B_T2F_Quad before = sprite->getQuad();
        call(sprite);
        const V3F_C4B_T2F_Quad after = sprite->getQuad();
        // Compares the quads byte for byte, so positions, colours and texture coordinates must all
        // be untouched, not merely close.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_TRUE(sprite->isFrameDisplayed(dot));
    }

    // An unloadable file gives the white texture on the rectangle the sprite had.
    Sprite* sprite = Sprite::createWithSpriteFrame(dot);
    sprite->setTexture(std::string("sprites/none.png"));
    EXPECT_EQ(sprite->getTexture(), textures()->getTextureForKey(Sprite::WHITE_IMAGE_KEY));
    // This is the rectangle of dot.png. It is kept although it reaches far beyond the 2x2 white
    // texture now shown.
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(128, 64, 20, 20)));

    // Failure shows in two ways: the init method returns false on a sprite that exists already,
    // while the create functions hand back null.
    Sprite* unmade = Sprite::create();
    EXPECT_FALSE(unmade->initWithSpriteFrameName("none.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::create("sprites/none.png"), nullptr);
}

TEST_F(SpriteTest, ShowsTheFramesOfAnAnimationByIndex) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    Vector<AnimationFrame*> steps;
    steps.pushBack(AnimationFrame::create(frames->getSpriteFrameByName("cell2.png")));
    steps.pushBack(AnimationFrame::create(frames->getSpriteFrameByName("rotated.png")));
    AnimationCache::getInstance()->addAnimationForTesting(Animation::create(steps), "walk");

    Sprite* sprite = Sprite::createWithSpriteFrameName("cell1.png");
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName("rotated.png")));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    SpriteFrame* shown = sprite->getSpriteFrame();
    // The rectangle gives the upright size, 30x40, although the sheet stores the picture 40 wide
    // and 30 high. The rotated flag carries that difference, so the two must be read together.
    EXPECT_TRUE(shown->getRectInPixels().equals(Rect(10, 20, 30, 40)));
    EXPECT_TRUE(shown->isRotated());
}

TEST_F(SpriteTest, PremultipliedTexturesFadeTheColourWithTheOpacity) {
    struct Case {
        Sprite* sprite;
        bool premultiplied;
        Color4B shown;
    };
    ASSERT_TRUE(sheet->hasPremultipliedAlpha());
    // With premultiplied alpha the vertex colour is scaled by the opacity: 200 * 128 / 255 gives
    // 100, 100 gives 50 and 50 gives 25. Without it the colour stays (200, 100, 50) and the
    // opacity appears in the alpha byte alone.
    const Case cases[] = {
        {Sprite::createWithTexture(sheet), true, Color4B(100, 50, 25, 128)},
        {Sprite::create(), false, Color4B(200, 100, 50, 128)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sprite->isOpacityModifyRGB(), c.premultiplied);
        EXPECT_EQ(c.sprite->getBlendFunc(),
                  c.premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED);
        // The colour is set at full opacity first, so setOpacity() must recompute the vertex
        // colours from the colour asked for.
        c.sprite->setColor(Color3B(200, 100, 50));
        c.sprite->setOpacity(128);
        const V3F_C4B_T2F_Quad quad = c.sprite->getQuad();
        for (const V3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            EXPECT_EQ(corner->colors, c.shown);
        }
    }
}

TEST_F(SpriteTest, ASpriteOutsideTheWindowIsSubmittedAgainOnceItMovesBack) {
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(64, 0, 64, 64));
    sprite->setPosition(5000, 100);
    EXPECT_EQ(drawCallsOf(sprite), 0);
    EXPECT_EQ(drawCallsOf(sprite), 0);
    // The move has to bring a new window test. If the earlier answer were kept, the sprite would
    // stay hidden after coming back into view.
    sprite->setPosition(100, 100);
    EXPECT_EQ(drawCallsOf(sprite), 1);
    EXPECT_EQ(drawCallsOf(sprite), 1);  // unmoved: the last test holds
    // Just past the right edge (the window is 480 wide) is outside; touching it is not.
    sprite->setPosition(480 + 32, 100);
    EXPECT_EQ(drawCallsOf(sprite), 0);
    // The sprite is 64 wide and reaches 32 to either side of its position. At 512 its left edge is
    // at 480 and nothing overlaps the window; at 511 the edge is at 479 and one column still does.
    sprite->setPosition(480 + 31, 100);
    EXPECT_EQ(drawCallsOf(sprite), 1);
}

}  // namespace
}  // namespace lumo2d
