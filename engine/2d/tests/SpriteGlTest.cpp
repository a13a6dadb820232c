// Sprites drawn on Mesa from the test sheet, 1:1 at whole pixels, alone and through one batch node:
// each frame must read back as ImageMagick's convert cuts it out of the sheet (turned or mirrored
// where the frame is), within 1 per channel.

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

struct Shown {
    const char* frame;
    bool flippedX;
    Vec2 origin;  // the sprite's lower-left corner in the view
    Rect quad;    // where its pixels land in the view
    const char* crop;
    std::vector<std::string> turn;  // convert options after the crop
};

// Side by side in a 320x80 view.
const Shown kShown[] = {
    {"cell1.png", false, {8, 8}, {8, 8, 64, 64}, "64x64+64+0", {}},
    {"rotated.png", false, {80, 8}, {80, 8, 30, 40}, "40x30+10+20", {"-rotate", "-90"}},
    {"trimmed.png", false, {120, 8}, {128, 18, 40, 48}, "40x48+64+64", {}},  // 8, 10 into its 64x64
    {"cell2.png", true, {192, 8}, {192, 8, 64, 64}, "64x64+128+0", {"-flop"}},
    {"rotated.png", true, {264, 8}, {264, 8, 30, 40}, "40x30+10+20", {"-rotate", "-90", "-flop"}},
};

class SpriteGl : public testing::ResourceFolder {
protected:
    void SetUp() override {
        testing::copySpriteSheet(resources());
        view.director()->setProjection(Director::Projection::_2D);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sprites/sheet-2.plist");
    }
    void TearDown() override { SpriteFrameCache::destroyInstance(); }

    // Shows the table's sprites, added to `parent` (or to the scene when null), for one frame.
    void showAll(Node* parent) {
        Scene* scene = Scene::create();
        for (const Shown& shown : kShown) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(shown.frame);
            ASSERT_NE(sprite, nullptr) << shown.frame;
            sprite->setFlippedX(shown.flippedX);
            const Size size = sprite->getContentSize();
            sprite->setPosition(shown.origin.x + size.width / 2, shown.origin.y + size.height / 2);
            (parent != nullptr ? parent : scene)->addChild(sprite);
        }
        if (parent != nullptr) {
            scene->addChild(parent);
        }
        view.run(scene);
        view.tick();
    }

    // The view's pixels over each sprite against convert's cut of the sheet.
    void expectSheetPixels() {
        const std::string sheet = (resources() / "sprites" / "sheet.png").string();
        for (const Shown& shown : kShown) {
            SCOPED_TRACE(std::string(shown.frame) + (shown.flippedX ? " flipped" : ""));
            std::vector<std::string> argv = {"convert", sheet, "-crop", shown.crop, "+repage"};
            argv.insert(argv.end(), shown.turn.begin(), shown.turn.end());
            argv.insert(argv.end(), {"-depth", "8", "rgba:-"});
            const std::string want = run(argv).out;
            const int w = static_cast<int>(shown.quad.size.width);
            const int h = static_cast<int>(shown.quad.size.height);
            ASSERT_EQ(want.size(), static_cast<size_t>(w * h * 4));
            const std::vector<uint8_t> got =
                view.region(static_cast<int>(shown.quad.origin.x), static_cast<int>(shown.quad.origin.y), w, h);
            int wrong = 0;
            for (int y = 0; y < h && wrong < 5; ++y) {  // convert's rows run top down, the view's bottom up
                for (int x = 0; x < w && wrong < 5; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        const int expected = static_cast<uint8_t>(want[((h - 1 - y) * w + x) * 4 + c]);
                        const int actual = got[(y * w + x) * 4 + c];
                        if (std::abs(expected - actual) > 1) {
                            ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": " << actual
                                          << " instead of " << expected;
                            ++wrong;
                            break;
                        }
                    }
                }
            }
        }
    }

    support::EngineView view{320, 80};
};

TEST_F(SpriteGl, FramesDrawnAloneShowTheSheetsPixels) {
    showAll(nullptr);
    expectSheetPixels();
}

TEST_F(SpriteGl, FramesDrawnThroughOneBatchShowTheSheetsPixelsInOneDrawCall) {
    Texture2D* sheet = SpriteFrameCache::getInstance()->getSpriteFrameByName("cell1.png")->getTexture();
    showAll(SpriteBatchNode::createWithTexture(sheet));
    EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), 1);
    expectSheetPixels();
}

TEST_F(SpriteGl, TheBuiltInTextureIsOpaqueWhite) {
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 2, 2));
    sprite->setScale(8);
    sprite->setPosition(40, 40);
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    view.run(scene);
    view.tick();
    EXPECT_EQ(view.pixel(33, 33), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(view.pixel(46, 46), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(view.pixel(31, 31), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace lumo2d
