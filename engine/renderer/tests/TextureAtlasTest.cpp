// Texture atlases against the recording driver: editing quads in place, room that is never
// overrun, and both draw paths.

#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace lumo2d {
namespace {

// The x of the top-left corner acts as the quad's label, which xs() reads back to show the order
// of the quads.
V3F_C4B_T2F_Quad quadAt(float x) {
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = Vec3(x, 1, 0);
    return quad;
}

// Fixture whose atlases all share one texture. The atlases are autoreleased, while the texture is
// held by the fixture and released in TearDown before the GL fixture goes away.
class TextureAtlasTest : public testing::RecordingGLFixture {
public:
    TextureAtlas* atlas(int64_t capacity) {
        auto* made = new TextureAtlas();
        made->autorelease();
        // EXPECT is used because ASSERT returns without a value and so can't stand in a function
        // that returns a pointer.
        EXPECT_TRUE(made->initWithTexture(m_texture, capacity));
        return made;
    }

    static std::vector<float> xs(TextureAtlas* atlas) {
        std::vector<float> found;
        // Only the quads in use are listed, not the whole capacity.
        for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) {
            found.push_back(atlas->getQuads()[i].tl.vertices.x);
        }
        return found;
    }

    void TearDown() override {
        m_texture->release();
        RecordingGLFixture::TearDown();
    }

    Texture2D* m_texture = new Texture2D();
};

TEST_F(TextureAtlasTest, EditsQuadsInPlace) {
    TextureAtlas* edited = atlas(8);
    for (float x : {10.0f, 11.0f}) {
        V3F_C4B_T2F_Quad quad = quadAt(x);
        // Updating at the index equal to the count appends: the first quad goes to 0, the second
        // to 1.
        edited->updateQuad(&quad, edited->getTotalQuads());
    }
    V3F_C4B_T2F_Quad five = quadAt(15);
    // An update beyond the count but within the capacity raises the count to index + 1, here from
    // 2 to 6. The skipped quads 2 to 4 count as used and hold zeros.
    edited->updateQuad(&five, 5);
    EXPECT_EQ(edited->getTotalQuads(), 6);
    EXPECT_EQ(xs(edited), (std::vector<float>{10, 11, 0, 0, 0, 15}));

    V3F_C4B_T2F_Quad appended = quadAt(16), first = quadAt(9);
    // Inserting at the count appends. The insert at 0 then moves seven quads up by one and fills
    // the last of the eight places.
    edited->insertQuad(&appended, 6);
    edited->insertQuad(&first, 0);
    EXPECT_EQ(xs(edited), (std::vector<float>{9, 10, 11, 0, 0, 0, 15, 16}));
    // The last quad goes first, which moves nothing; removing quad 0 then shifts the others down
    // and restores the earlier order.
    edited->removeQuadAtIndex(7);
    edited->removeQuadAtIndex(0);
    EXPECT_EQ(xs(edited), (std::vector<float>{10, 11, 0, 0, 0, 15}));
    EXPECT_EQ(edited->getDescription(), "<TextureAtlas | totalQuads = 6>");
}

// With both places taken, an insert, an update past the end, a larger count and a removal out of
// range all leave the total at 2.
TEST_F(TextureAtlasTest, NeverWritesOrCountsPastItsRoom) {
    TextureAtlas* full = atlas(2);
    V3F_C4B_T2F_Quad quad = quadAt(1);
    full->updateQuad(&quad, 0);
    full->updateQuad(&quad, 1);

    full->insertQuad(&quad, 2);  // no room
    full->insertQuad(&quad, 0);  // no room either
    full->updateQuad(&quad, 2);  // past the capacity
    full->increaseTotalQuadsWith(1);
    full->removeQuadAtIndex(2);  // past the quads in use
    EXPECT_EQ(full->getTotalQuads(), 2);

    full->removeQuadAtIndex(1);
    // Once a quad is gone the count may rise again, from 1 up to the capacity of 2.
    full->increaseTotalQuadsWith(1);
    EXPECT_EQ(full->getTotalQuads(), 2);
}

TEST_F(TextureAtlasTest, ResizesByClampingOrZeroing) {
    TextureAtlas* resized = atlas(4);
    V3F_C4B_T2F_Quad quad = quadAt(3);
    for (int i = 0; i < 4; ++i) {
        resized->updateQuad(&quad, i);
    }
    gl.clearCalls();
    // Asking for the capacity it already has succeeds without any GL work.
    EXPECT_TRUE(resized->resizeCapacity(4));
    EXPECT_TRUE(gl.calls().empty());

    // Shrinking cuts the count from 4 to 2. After growing to 6, quads 2 and 3 must read as zero
    // although they held x = 3 before the shrink.
    EXPECT_TRUE(resized->resizeCapacity(2));
    EXPECT_EQ(resized->getTotalQuads(), 2);
    EXPECT_TRUE(resized->resizeCapacity(6));
    EXPECT_EQ(resized->getCapacity(), 6);
    EXPECT_EQ(resized->getQuads()[2].tl.vertices.x, 0);  // new room is zeroed
    EXPECT_EQ(resized->getQuads()[5].tl.vertices.x, 0);
    // Each quad has 4 vertices and 6 indices, so quad 3 starts at index 3 * 6 = 18 and at vertex 3
    // * 4 = 12. Its two triangles are 12, 13, 14 and 15, 14, 13.
    const GLushort* quad3 = resized->getIndices() + 18;
    EXPECT_EQ(std::vector<GLushort>(quad3, quad3 + 6), (std::vector<GLushort>{12, 13, 14, 15, 14, 13}));
    // The size is 6 quads * 6 indices * 2 bytes = 72.
    EXPECT_THAT(gl.calls(), ::testing::Contains("glBufferData(0x8893, 72, ptr, 0x88E4)"));  // indices re-specified
}

TEST_F(TextureAtlasTest, DrawsTheQuadsInUseInOneCall) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    TextureAtlas* plain = atlas(4);
    V3F_C4B_T2F_Quad quad = quadAt(1);
    plain->updateQuad(&quad, 0);
    plain->updateQuad(&quad, 1);
    gl.clearCalls();
    plain->drawQuads();
    // Two quads upload 2 * 4 vertices * 24 bytes = 192 bytes and draw 2 * 6 = 12 indices. The
    // renderer's vertex statistic counts those indices, not the 8 distinct vertices.
    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf({"glBufferSubData(0x8892, 0, 192, ptr)",
                                                     "glVertexAttribPointer(0x0, 3, 0x1406, 0, 24, 0)",
                                                     "glDrawElements(0x4, 12, 0x1403, 0)"}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);

    gl.clearCalls();
    plain->drawQuads();  // nothing changed: no upload
    EXPECT_EQ(gl.countCalls("glBufferSubData("), 0u);
    plain->removeAllQuads();
    // An empty atlas issues no draw call, so the count stays at the one from the unchanged atlas
    // above, and the batch total at 2.
    plain->drawQuads();
    EXPECT_EQ(gl.countCalls("glDrawElements("), 1u);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);

    // The extensions are set and gathered before the second atlas is made, so that it uses the
    // mapped path from the start.
    gl.setString(GL_EXTENSIONS, "GL_OES_vertex_array_object GL_OES_mapbuffer");
    Configuration::getInstance()->gatherGPUInfo();
    TextureAtlas* mapped = atlas(4);
    mapped->updateQuad(&quad, 0);
    gl.clearCalls();
    mapped->drawQuads();
    // The buffer is specified with its size, 96 bytes for one quad, and no data before it is
    // mapped. The driver may then hand out fresh storage instead of waiting for a draw that still
    // reads the old one.
    EXPECT_THAT(gl.calls(),
                ::testing::IsSupersetOf({"glBufferData(0x8892, 96, 0, 0x88E8)", "glMapBufferOES(0x8892, 0x88B9)",
                                         "glDrawElements(0x4, 6, 0x1403, 0)"}));
}

TEST_F(TextureAtlasTest, ABatchCommandDrawsItsAtlasWithItsProgram) {
    TextureAtlas* batched = atlas(3);
    V3F_C4B_T2F_Quad quad = quadAt(1);
    for (int i = 0; i < 3; ++i) {
        batched->updateQuad(&quad, i);
    }
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    // The renderer is given the address of this local command, so the command has to stay alive
    // until render() has run.
    BatchCommand command;
    command.init(0, program, BlendFunc::ALPHA_PREMULTIPLIED, batched, Mat4::IDENTITY);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The renderer's GL setup runs before the log is cleared, which leaves only the calls of the
    // batch itself to check.
    renderer->initGLView();
    gl.clearCalls();

    renderer->addCommand(&command);
    renderer->render();

    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf({"glBlendFunc(0x1, 0x303)", "glDrawElements(0x4, 18, 0x1403, 0)"}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 18);
}

}  // namespace
}  // namespace lumo2d
