// Atlas nodes: items counted from the texture, colour and opacity with and without premultiplied
// alpha, one quad command per draw; on Mesa, a grid of cells drawn in place.

#include "engine/2d/AtlasNode.h"
#include "engine/2d/tests/WhiteTexture.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace lumo2d {
namespace {

// The node goes to the autorelease pool before it is initialised, so the tests never release it
// themselves.
AtlasNode* atlasNode(Texture2D* texture, int itemWidth, int itemHeight, int items) {
    auto* node = new AtlasNode();
    node->autorelease();
    node->initWithTexture(texture, itemWidth, itemHeight, items);
    return node;
}

Texture2D* texture(int width, int height, bool premultiplied) {
    return testing::whiteTexture(width, height, premultiplied);
}

class AtlasNodeTest : public testing::RecordingGLFixture {
public:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        // The limit must be in the recording GL before gatherGPUInfo runs, since that call queries
        // it.
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);
        Configuration::getInstance()->gatherGPUInfo();
    }
};

// Partial cells do not count: 256 / 24 gives 10 per row with 16 pixels left over, and 64 / 32
// gives 2 per column. The grid has 20 cells, yet the quads to draw and the atlas capacity follow
// the 4 items asked for.
TEST_F(AtlasNodeTest, CountsWholeItemsInTheTexture) {
    AtlasNode* node = atlasNode(texture(256, 64, true), 24, 32, 4);
    EXPECT_EQ(node->getItemsPerRow(), 10);
    EXPECT_EQ(node->getItemsPerColumn(), 2);
    EXPECT_EQ(node->getQuadsToDraw(), 4);
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 4);

    // A zero item width must give 0 items per row instead of dividing by zero, while the rows are
    // still counted.
    AtlasNode* flat = atlasNode(texture(256, 64, true), 0, 32, 1);
    EXPECT_EQ(flat->getItemsPerRow(), 0);
    EXPECT_EQ(flat->getItemsPerColumn(), 2);
}

// At opacity 128 each channel is scaled by 128 / 255: 255 becomes 128, and 128 becomes 64.
// getColor must still return the colour as set; otherwise going back to opacity 255 could not
// restore it.
TEST_F(AtlasNodeTest, PremultipliedTexturesTakeTheOpacityIntoTheColour) {
    AtlasNode* node = atlasNode(texture(4, 4, true), 2, 2, 1);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    node->setOpacity(128);
    node->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(128, 64, 0));
    EXPECT_EQ(node->getColor(), Color3B(255, 128, 0));
    node->setOpacity(255);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(255, 128, 0));

    // Without premultiplied alpha the opacity leaves the colour channels alone, so the displayed
    // colour equals the one set.
    AtlasNode* plain = atlasNode(texture(4, 4, false), 2, 2, 1);
    EXPECT_EQ(plain->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    plain->setOpacity(128);
    plain->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(plain->getDisplayedColor(), Color3B(255, 128, 0));
}

TEST_F(AtlasNodeTest, DrawsItsQuadsWithOneQuadCommand) {
    AtlasNode* node = atlasNode(texture(4, 4, true), 2, 2, 3);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    EXPECT_EQ(node->getGLProgramState(), state);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    // Forgets the calls made during set-up, so the checks below see only those of this draw.
    gl.clearCalls();

    node->draw(renderer, Mat4::IDENTITY, 0);
    renderer->render();

    // Three quads of two triangles each need 3 * 6 = 18 indices. Comparing the whole list also
    // proves that there was just one draw call.
    EXPECT_EQ(gl.callsStartingWith("glDrawElements("), std::vector<std::string>{"glDrawElements(0x4, 18, 0x1403, 0)"});
    char useProgram[32];
    // The program's number is known only at run time, so the expected call is formatted from it.
    std::snprintf(useProgram, sizeof useProgram, "glUseProgram(0x%X)", state->getGLProgram()->getProgram());
    EXPECT_EQ(gl.callsStartingWith("glUseProgram("), std::vector<std::string>{useProgram});
}

using AtlasNodeGl = testing::RealGLFixture;

TEST_F(AtlasNodeGl, ShowsEachCellInItsPlace) {
    // 2x2 cells: red, green on the first row; blue, white on the second.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* cells = new Texture2D();
    ASSERT_TRUE(cells->initWithData(texels, sizeof texels, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    // Nearest-texel sampling keeps the four colours from blending into each other when each texel
    // is stretched over a quarter of the target.
    cells->setAliasTexParameters();
    cells->autorelease();
    AtlasNode* node = atlasNode(cells, 1, 1, 4);
    ASSERT_EQ(node->getItemsPerRow(), 2);
    const Color4B white(255, 255, 255, 255);
    for (int i = 0; i < 4; ++i) {  // item i at its cell, on its quarter of the clip space
        const float col = static_cast<float>(i % node->getItemsPerRow());
        const float row = static_cast<float>(i / node->getItemsPerRow());
        // Item 1 has col 1 and row 0, so it takes u 0.5 to 1 and v 0 to 0.5, and is placed at x 0
        // to 1 and y -1 to 0.
        const float u0 = col / 2, u1 = (col + 1) / 2, v0 = row / 2, v1 = (row + 1) / 2;
        const float x0 = col - 1, y0 = row - 1;
        V3F_C4B_T2F_Quad quad;
        // The top corners take v1 and the bottom ones v0, so the first texel row ends up in the
        // lower half of the clip space.
        quad.tl = {Vec3(x0, y0 + 1, 0), white, {u0, v1}};
        quad.bl = {Vec3(x0, y0, 0), white, {u0, v0}};
        quad.tr = {Vec3(x0 + 1, y0 + 1, 0), white, {u1, v1}};
        quad.br = {Vec3(x0 + 1, y0, 0), white, {u1, v0}};
        node->getTextureAtlas()->updateQuad(&quad, i);
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();

    node->draw(renderer, Mat4::IDENTITY, 0);
    renderer->render();

    // Each point lies inside a different quarter. Low y values read the lower half, so red and
    // green, the first texel row, are expected at y 16, and blue and white at y 48.
    EXPECT_EQ(pixel(16, 16), testing::rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(48, 16), testing::rgba(0, 255, 0, 255));
    EXPECT_EQ(pixel(16, 48), testing::rgba(0, 0, 255, 255));
    EXPECT_EQ(pixel(48, 48), testing::rgba(255, 255, 255, 255));
}

}  // namespace
}  // namespace lumo2d
