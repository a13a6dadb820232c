// Sprite frames on their own: clones share the texture, and a frame that knows only a file name
// asks the texture cache each time.

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumo2d {
namespace {

using SpriteFrameTest = testing::SpriteSheetFixture;

TEST_F(SpriteFrameTest, CloneKeepsTheGeometryAndSharesTheTexture) {
    Texture2D* texture = textures()->addImage("sprites/sheet.png");
    ASSERT_NE(texture, nullptr);
    // At scale 2 the pixel and point rectangles differ, so a clone that mixed them up would show:
    // x 10 and width 30 in pixels must come back as 5 and 15 in points.
    director->setContentScaleFactorForTesting(2);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(10, 20, 30, 40), true, Vec2(1, -2), Size(32, 44));
    // Counted once the frame exists, so whatever it holds is already included and the one extra
    // reference below is the clone's.
    const unsigned int references = texture->getReferenceCount();

    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_EQ(texture->getReferenceCount(), references + 1);
    EXPECT_TRUE(copy->getRectInPixels().equals(Rect(10, 20, 30, 40)));
    EXPECT_TRUE(copy->getRect().equals(Rect(5, 10, 15, 20)));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getOffsetInPixels().equals(Vec2(1, -2)));
    EXPECT_TRUE(copy->getUntrimmedSizeInPixels().equals(Size(32, 44)));
}

TEST_F(SpriteFrameTest, AFrameWithOnlyAFileNameAsksTheTextureCacheEachTime) {
    const std::string file = "sprites/ui/icons.png";
    auto* frame = new SpriteFrame();
    frame->initWithTextureFilename(file, Rect(0, 0, 32, 32), false, Vec2(), Size(32, 32));

    Texture2D* texture = frame->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, textures()->getTextureForKey(file));
    EXPECT_EQ(texture->getReferenceCount(), 1u);  // the cache's; the frame keeps none
    // The GL name is copied out now because the cache holds the only reference: removing the key
    // frees the texture, and the old pointer must not be read after that.
    const GLuint name = texture->getName();

    textures()->removeTextureForKey(file);
    Texture2D* reloaded = frame->getTexture();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->getName(), name);

    // Both the cache entry and the file must go, since either one alone could still supply a
    // texture.
    textures()->removeTextureForKey(file);
    std::filesystem::remove(resources() / file);
    EXPECT_EQ(frame->getTexture(), nullptr);
    frame->release();
}

}  // namespace
}  // namespace lumo2d
