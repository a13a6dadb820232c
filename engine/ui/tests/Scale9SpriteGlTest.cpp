// The nine-cell image stretched by nine-slice sprites on Mesa, read back: corners keep the image's
// own pixels, edges and centre fill their bands with their cells' colours, a turned sheet frame
// draws as the upright file does, and the nine slices go out in one draw call.

#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Director.h"
#include "engine/platform/tests/ResourceFolder.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/NineCellImage.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumo2d::extension {
namespace {

using testing::CellColour;
using testing::kCellFill;
using testing::kCellHeight;
using testing::kCellWidth;
using testing::nineCellPixel;

class Scale9SpriteGl : public lumo2d::testing::ResourceFolder {
protected:
    void SetUp() override {
        testing::writeNineCellPng(resources() / "nine.png");
        testing::writeNineCellPng(resources() / "nine-turned.png", true);
        view.director()->setProjection(Director::Projection::_2D);
        scene = Scene::create();
    }

    // A sprite of nine.png at `size`, its lower left corner at `origin` of the view.
    Scale9Sprite* show(Vec2 origin, Size size, const std::string& file = "nine.png") {
        Scale9Sprite* sprite = Scale9Sprite::create();
        EXPECT_TRUE(sprite->initWithFile(file));
        place(sprite, origin, size);
        return sprite;
    }

    void place(Scale9Sprite* sprite, Vec2 origin, Size size) {
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(origin);
        sprite->setPreferredSize(size);
        scene->addChild(sprite);
    }

    void draw() {
        view.run(scene);
        view.tick();
        view.finish();
    }

    // Counts the pixels of a view region that differ by more than 1 from `want` (given the region
    // column and row from the bottom), reporting the first few.
    template <class Want>
    int expectRegion(int x0, int y0, int width, int height, Want want) {
        const std::vector<uint8_t> got = view.region(x0, y0, width, height);
        int wrong = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const CellColour c = want(i, j);
                const uint8_t* p = &got[size_t(j * width + i) * 4];
                if (std::abs(p[0] - c.r) > 1 || std::abs(p[1] - c.g) > 1 || std::abs(p[2] - c.b) > 1 || p[3] != 255) {
                    if (++wrong <= 3) {
                        ADD_FAILURE() << "at " << x0 + i << "," << y0 + j << ": " << int(p[0]) << "," << int(p[1])
                                      << "," << int(p[2]) << "," << int(p[3]) << " instead of " << int(c.r) << ","
                                      << int(c.g) << "," << int(c.b);
                    }
                }
            }
        }
        return wrong;
    }

    support::EngineView view{400, 240};
    Scene* scene = nullptr;
};

// The pixels within a stretched band that its cell's border and neighbours cannot reach through
// linear filtering: from `from` to `to` (the band's ends) less 1.5 texels scaled, and one more.
struct Interior {
    int from;
    int to;
};
Interior interiorOf(int from, int to, float scale) {
    const int margin = static_cast<int>(std::ceil(1.5f * scale)) + 1;
    return {from + margin, to - margin};
}

TEST_F(Scale9SpriteGl, CornersKeepTheImagesPixelsAndBandsTheirCellsColours) {
    struct Shown {
        Vec2 origin;
        Size size;
    };
    const Shown shown[] = {{{10, 10}, {90, 30}}, {{10, 50}, {180, 60}}, {{10, 120}, {300, 100}}};
    for (const Shown& s : shown) {
        show(s.origin, s.size);
    }
    draw();

    for (const Shown& s : shown) {
        const int ox = static_cast<int>(s.origin.x);
        const int oy = static_cast<int>(s.origin.y);
        const int w = static_cast<int>(s.size.width);
        const int h = static_cast<int>(s.size.height);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Corners, 1:1: column c and row r of the image (rows from the top) at their view corners.
        for (int c : {0, 2}) {
            for (int r : {0, 2}) {
                const int x0 = ox + (c == 0 ? 0 : w - kCellWidth);
                const int y0 = oy + (r == 2 ? 0 : h - kCellHeight);
                expectRegion(x0, y0, kCellWidth, kCellHeight, [&](int i, int j) {
                    return nineCellPixel(c * kCellWidth + i, r * kCellHeight + kCellHeight - 1 - j);
                });
            }
        }
        // Bands: the top and bottom edges stretch across, keeping their rows; the left and right
        // edges stretch up, keeping their columns; the centre stretches both ways.
        const float sx = float(w - 2 * kCellWidth) / kCellWidth;
        const float sy = float(h - 2 * kCellHeight) / kCellHeight;
        const Interior across = interiorOf(ox + kCellWidth, ox + w - kCellWidth, sx);
        const Interior up = interiorOf(oy + kCellHeight, oy + h - kCellHeight, sy);
        const Interior rowsOfTop = {oy + h - kCellHeight + 1, oy + h - 1};
        const Interior rowsOfBottom = {oy + 1, oy + kCellHeight - 1};
        const Interior columnsOfLeft = {ox + 1, ox + kCellWidth - 1};
        const Interior columnsOfRight = {ox + w - kCellWidth + 1, ox + w - 1};
        const struct {
            const char* band;
            int cell;
            Interior x;
            Interior y;
        } bands[] = {
            {"top", 1, across, rowsOfTop},    {"bottom", 7, across, rowsOfBottom}, {"left", 3, columnsOfLeft, up},
            {"right", 5, columnsOfRight, up}, {"centre", 4, across, up},
        };
        for (const auto& band : bands) {
            SCOPED_TRACE(band.band);
            ASSERT_GT(band.x.to, band.x.from);
            ASSERT_GT(band.y.to, band.y.from);
            const CellColour fill = kCellFill[size_t(band.cell)];
            expectRegion(band.x.from, band.y.from, band.x.to - band.x.from, band.y.to - band.y.from,
                         [&](int, int) { return fill; });
        }
    }
    // At its own size the whole image comes back as it is.
    expectRegion(10, 10, 90, 30, [](int i, int j) { return nineCellPixel(i, 29 - j); });
}

TEST_F(Scale9SpriteGl, ATurnedSheetFrameDrawsAsTheUprightImage) {
    show({10, 10}, {180, 60});
    Texture2D* turned = view.director()->getTextureCache()->addImage("nine-turned.png");
    ASSERT_NE(turned, nullptr);
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(sprite->initWithSpriteFrame(
        SpriteFrame::createWithTexture(turned, Rect(0, 0, 90, 30), true, Vec2::ZERO, Size(90, 30))));
    place(sprite, {200, 10}, {180, 60});
    draw();

    const std::vector<uint8_t> upright = view.region(10, 10, 180, 60);
    expectRegion(200, 10, 180, 60, [&](int i, int j) {
        const uint8_t* p = &upright[size_t(j * 180 + i) * 4];
        return CellColour{p[0], p[1], p[2]};
    });
    // And that is the image: its top left cell at the top left.
    expectRegion(200, 60, kCellWidth, kCellHeight, [](int i, int j) { return nineCellPixel(i, kCellHeight - 1 - j); });
}

TEST_F(Scale9SpriteGl, BelowTheBordersSizeTheSlicesMirrorAndCornersStillShow) {
    show({10, 10}, {40, 15});
    draw();
    // The bottom right corner moves to x 10 and the top left to y 5; the bottom left and top right
    // still show their cells where nothing drawn later covers them.
    expectRegion(10 + 3, 10 + 2, 1, 1, [](int, int) { return kCellFill[6]; });
    expectRegion(10 + 35, 10 + 12, 1, 1, [](int, int) { return kCellFill[2]; });
    EXPECT_TRUE(support::matchesGolden(view.frame(), "scale9-mirrored"));
}

TEST_F(Scale9SpriteGl, TheNineSlicesShareOneDrawCall) {
    show({10, 10}, {180, 60});
    draw();
    EXPECT_EQ(view.director()->getRenderer()->getDrawnBatches(), 1);
}

}  // namespace
}  // namespace lumo2d::extension
