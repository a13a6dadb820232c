// The statistics labels on Mesa: a 480x320 view drawn frame by frame on the manual clock.

#include "engine/2d/LabelAtlas.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

class StatsGl : public ::testing::Test {
protected:
    void open(int width, int height) {
        engine.emplace(width, height);
        director = engine->director();
    }
    void TearDown() override { Director::setStatsSheetForTesting(nullptr, 0); }
    void tick() { engine->tick(); }
    // Whether any pixel of the rectangle (x, y from the bottom) differs from the clear colour.
    bool inked(int x, int y, int width, int height) const {
        const std::vector<uint8_t> pixels = engine->region(x, y, width, height);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) {
                return true;
            }
        }
        return false;
    }

    std::optional<support::EngineView> engine;
    Director* director = nullptr;
};

TEST_F(StatsGl, ThreeLabelsCountFramesBatchesAndVertices) {
    open(480, 320);
    ASSERT_NE(director->getTextureCache()->getTextureForKey("/lm_fps_images"), nullptr);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getFPSLabel()->getPosition().y, 0);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition().y, 22);
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition().y, 44);
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition().x, 0);
    EXPECT_EQ(director->getFPSLabel()->getContentSize().width, 4 * 12);
    director->setDisplayStats(true);

    tick();  // nothing was drawn before this frame: the counts stay at zero
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "000");
    EXPECT_EQ(director->getFPSLabel()->getString(), "00.0");
    int retexted = 0;
    for (int frame = 2; frame <= 8 && retexted == 0; ++frame) {
        tick();
        if (director->getFPSLabel()->getString() != "00.0") {
            retexted = frame;
        }
    }
    EXPECT_TRUE(retexted == 6 || retexted == 7) << retexted;
    EXPECT_EQ(director->getFPSLabel()->getString(), "60.0 / 0.000");
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");  // the labels, one batch
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString().rfind("GL verts:", 0), 0u);

    // Letters show; the space between "GL" and "calls" shows nothing.
    EXPECT_TRUE(inked(0, 22, 24, 32));
    EXPECT_FALSE(inked(24, 22, 12, 32));
    EXPECT_FALSE(inked(200, 100, 100, 100));
}

// The frame with the three labels against tests/data/golden/stats-480x320.png (one step per channel
// allowed); LUMORA_UPDATE_GOLDENS=1 writes the frame as the new golden.
TEST_F(StatsGl, AFrameWithTheLabelsMatchesItsGolden) {
    open(480, 320);
    director->setDisplayStats(true);
    for (int frame = 0; frame < 10; ++frame) {
        tick();
    }
    ASSERT_EQ(director->getFPSLabel()->getString(), "60.0 / 0.000");
    EXPECT_TRUE(support::matchesGolden(engine->frame(), "stats-480x320"));
}

TEST_F(StatsGl, ADesignChangeRebuildsTheLabelsAtTheVisibleOrigin) {
    open(1136, 640);
    Texture2D* before = director->getTextureCache()->getTextureForKey("/lm_fps_images");
    ASSERT_NE(before, nullptr);
    before->retain();  // so the new texture cannot take its place in memory
    engine->glView()->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    Texture2D* after = director->getTextureCache()->getTextureForKey("/lm_fps_images");
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    before->release();
    const Vec2 origin = director->getFPSLabel()->getPosition();
    EXPECT_NEAR(origin.x, 0, 0.01);
    EXPECT_NEAR(origin.y, 49.58, 0.01);
    EXPECT_NEAR(director->getDrawnBatchesLabel()->getPosition().y, 49.58 + 22, 0.01);
}

TEST_F(StatsGl, ASheetThatFailsToDecodeLeavesNoLabels) {
    static const unsigned char kNotAPicture[] = "not a picture";
    open(480, 320);
    Director::setStatsSheetForTesting(kNotAPicture, sizeof kNotAPicture);
    const Texture2D::PixelFormat original = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
    director->createStatsLabel();  // drops the labels it had, makes none
    EXPECT_EQ(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getDrawnVerticesLabel(), nullptr);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGB565);
    Texture2D::setDefaultAlphaPixelFormat(original);
    director->setDisplayStats(true);
    tick();
    tick();
    EXPECT_FALSE(inked(0, 0, 100, 80));
}

}  // namespace
}  // namespace lumo2d
