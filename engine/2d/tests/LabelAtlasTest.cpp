// Label atlases: cells picked by code from the first character and cut at the content scale
// factor, capacity that grows but never shrinks, colour written as it is, and the description.

#include "engine/2d/LabelAtlas.h"
#include "engine/2d/tests/WhiteTexture.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

// Runs on the recording GL. The texture limit has to be set before gatherGPUInfo so that the
// configuration picks it up for the textures made later.
class LabelAtlasTest : public testing::RecordingGLFixture {
protected:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);
        Configuration::getInstance()->gatherGPUInfo();
    }

    // "60.0" on 12 x 32 cells from "." (46), ten cells a row.
    static LabelAtlas* sixty(float scale = 1, bool ignoreScale = false) {
        // The factor is global state of the Director: a test that passes anything but 1 has to set
        // it back before it ends.
        Director::getInstance()->setContentScaleFactorForTesting(scale);
        LabelAtlas* label = LabelAtlas::create();
        label->setIgnoreContentScaleFactor(ignoreScale);
        // The texture is sized in pixels and the cells in points. At scale 2 it is 240 x 128,
        // which still gives ten cells by two rows; when the label ignores the factor it stays 120
        // x 64.
        const float cellScale = ignoreScale ? 1 : scale;
        EXPECT_TRUE(label->initWithString(
            "60.0", testing::whiteTexture(static_cast<int>(120 * cellScale), static_cast<int>(64 * cellScale), false),
            12, 32, '.'));
        return label;
    }

    // Reads the atlas's array directly, so the index may lie past the text as long as it is below
    // the capacity. Take the reference anew after a change of text, since the array may have
    // grown.
    static const V3F_C4B_T2F_Quad& quad(LabelAtlas* label, int index) {
        return label->getTextureAtlas()->getQuads()[index];
    }
};

TEST_F(LabelAtlasTest, PlacesTheCellOfEachCodeSideBySide) {
    struct Case {
        float scale;
        bool ignoreScale;
    };
    // All three cases expect the same positions and texture coordinates, because the factor may
    // change the pixels of the texture but not the layout in points.
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{2, true}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << (c.ignoreScale ? " ignored" : ""));
        LabelAtlas* label = sixty(c.scale, c.ignoreScale);
        EXPECT_TRUE(label->getContentSize().equals(Size(48, 32)));
        EXPECT_EQ(label->getQuadsToDraw(), 4);
        // Codes 54, 48, 46, 48 are cells 8, 2, 0, 2 of the first row; the texture holds ten.
        const int cells[] = {8, 2, 0, 2};
        // For the '6', 54 - 46 = 8 gives u from 0.8 to 0.9. The first of two rows covers v from 0
        // at its top to 0.5 at its bottom.
        for (int i = 0; i < 4; ++i) {
            const V3F_C4B_T2F_Quad& q = quad(label, i);
            EXPECT_FLOAT_EQ(q.bl.vertices.x, 12.0f * i);
            EXPECT_FLOAT_EQ(q.tr.vertices.x, 12.0f * (i + 1));
            EXPECT_FLOAT_EQ(q.bl.vertices.y, 0);
            EXPECT_FLOAT_EQ(q.tr.vertices.y, 32);
            EXPECT_FLOAT_EQ(q.tl.texCoords.u, cells[i] / 10.0f);
            EXPECT_FLOAT_EQ(q.tr.texCoords.u, (cells[i] + 1) / 10.0f);
            EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0);
            EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f);
        }
    }
    // The checks in the loop do not end the test when they fail, so the factor is put back in that
    // case too.
    Director::getInstance()->setContentScaleFactorForTesting(1);
}

TEST_F(LabelAtlasTest, ALongerTextGrowsTheCapacityAndAShorterOneDrawsFewerQuads) {
    LabelAtlas* label = sixty();
    TextureAtlas* atlas = label->getTextureAtlas();
    // The first text sets the capacity: four characters, four quads.
    EXPECT_EQ(atlas->getCapacity(), 4);

    label->setString("1234567");
    EXPECT_EQ(atlas->getCapacity(), 7);
    EXPECT_EQ(atlas->getTotalQuads(), 7);
    EXPECT_EQ(label->getQuadsToDraw(), 7);

    // The atlas keeps room for seven quads, and only the count to draw and the content size, 2 *
    // 12 = 24, follow the shorter text.
    label->setString("12");
    EXPECT_EQ(atlas->getCapacity(), 7);
    EXPECT_EQ(label->getQuadsToDraw(), 2);
    EXPECT_TRUE(label->getContentSize().equals(Size(24, 32)));
    EXPECT_EQ(label->getString(), "12");
}

TEST_F(LabelAtlasTest, ColourAndOpacityReachTheQuadsOfTheTextAsTheyAre) {
    LabelAtlas* label = sixty();
    // Growing to seven and going back to four leaves quads 4 to 6 allocated but unused, which the
    // last check needs.
    label->setString("1234567");
    label->setString("60.0");
    // With this flag on, the colour could be multiplied by the opacity, and red would come out
    // near 200 * 128 / 255 = 100 instead of 200.
    ASSERT_FALSE(label->isOpacityModifyRGB());

    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    for (int i = 0; i < 4; ++i) {
        for (const V3F_C4B_T2F* corner :
             {&quad(label, i).tl, &quad(label, i).bl, &quad(label, i).tr, &quad(label, i).br}) {
            EXPECT_EQ(corner->colors, Color4B(200, 100, 50, 128)) << "quad " << i;
        }
    }
    // Past the text the quads keep what they had.
    EXPECT_EQ(quad(label, 5).tl.colors, Color4B(255, 255, 255, 255));
}

TEST_F(LabelAtlasTest, DescribesItsTagAndText) {
    LabelAtlas* label = sixty();
    // A node that was given no tag reports -1.
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '60.0'>");
    label->setTag(7);
    label->setString("1");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '1'>");
}

}  // namespace
}  // namespace lumo2d
