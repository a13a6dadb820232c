// Particle quads over the recording GL: corners, colours and texture coordinates, what reaches the
// renderer, the GL buffers on both paths, growing and shrinking, and the 16,384 limit.

#include "engine/2d/tests/ParticleFixture.h"
#include "engine/renderer/Texture2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using ParticleSystemQuadTest = testing::ParticleFixture;
using ::testing::ElementsAre;
using testing::ParticleProbe;
using testing::plainParticleDescription;

// Compares x and y alone, within 1e-4, because turning a quad through sine and cosine leaves small
// rounding errors. Depth is checked separately where it matters.
void expectAt(const V3F_C4B_T2F& vertex, float x, float y) {
    EXPECT_NEAR(vertex.vertices.x, x, 1e-4);
    EXPECT_NEAR(vertex.vertices.y, y, 1e-4);
}

// Works on a loose Particle that is not in the pool, so the expected corners depend on nothing but
// its size, rotation, colour and the position passed in.
TEST_F(ParticleSystemQuadTest, AParticleBecomesASquareQuadTurnedByItsRotationAndTintedByItsColour) {
    ParticleProbe* system = describe(plainParticleDescription(4));
    ASSERT_NE(system, nullptr);
    Particle particle;
    particle.size = 10;
    particle.color = Color4F(1, 0.5f, 0, 0.5f);

    // No particle is live yet, so the quad is written to slot 0. With size 10 the half side is 5,
    // which puts the corners at 100 - 5 = 95, 100 + 5 = 105, 50 - 5 = 45 and 50 + 5 = 55.
    system->updateQuadWithParticle(&particle, Vec2(100, 50));
    // A reference, not a copy: the second updateQuadWithParticle below rewrites the same slot, and
    // the later checks read the new values through it.
    const V3F_C4B_T2F_Quad& quad = system->quad(0);
    expectAt(quad.bl, 95, 45);
    expectAt(quad.br, 105, 45);
    expectAt(quad.tl, 95, 55);
    expectAt(quad.tr, 105, 55);
    for (const V3F_C4B_T2F* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        // Channels are truncated, not rounded: 0.5 * 255 = 127.5 becomes 127.
        EXPECT_EQ(vertex->colors, Color4B(255, 127, 0, 127));
        EXPECT_EQ(vertex->vertices.z, 0.0f);
    }

    // Positive rotation turns clockwise. The bottom left corner, at (-5, -5) from the centre,
    // moves to (-5, 5) and so lands on (95, 55), where the top left one was.
    particle.rotation = 90;
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&particle, Vec2(100, 50));
    expectAt(quad.bl, 95, 55);
    expectAt(quad.tl, 105, 55);
    expectAt(quad.tr, 105, 45);
    expectAt(quad.br, 95, 45);
    // With the flag set the colour is multiplied by the alpha before truncation: red 1 * 0.5 * 255
    // gives 127 and green 0.5 * 0.5 * 255 = 63.75 gives 63. Alpha itself stays 127.
    EXPECT_EQ(quad.tr.colors, Color4B(127, 63, 0, 127));
}

TEST_F(ParticleSystemQuadTest, TextureCoordinatesSpanTheTextureWithVZeroAtTheTop) {
    ParticleProbe* system = describe(plainParticleDescription(3));
    ASSERT_NE(system, nullptr);
    std::vector<uint8_t> pixels(64 * 32 * 4, 0xff);
    auto* texture = new Texture2D();
    ASSERT_TRUE(
        texture->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, 64, 32, Size(64, 32)));
    system->setTexture(texture);
    // Gives up the reference that new returned. The texture is still used below, so this relies on
    // the system holding a reference of its own.
    texture->release();
    EXPECT_EQ(system->getTexture(), texture);
    // No update has run and no particle is live, so setting the texture has to fill the
    // coordinates of the whole pool, not just of the quads in use.
    for (int i = 0; i < 3; ++i) {
        const V3F_C4B_T2F_Quad& quad = system->quad(i);
        EXPECT_EQ(quad.tl.texCoords.u, 0.0f);
        EXPECT_EQ(quad.tl.texCoords.v, 0.0f);
        EXPECT_EQ(quad.tr.texCoords.u, 1.0f);
        EXPECT_EQ(quad.tr.texCoords.v, 0.0f);
        EXPECT_EQ(quad.bl.texCoords.u, 0.0f);
        EXPECT_EQ(quad.bl.texCoords.v, 1.0f);
        EXPECT_EQ(quad.br.texCoords.u, 1.0f);
        EXPECT_EQ(quad.br.texCoords.v, 1.0f);
    }

    // Half of it, from the left edge.
    system->setTextureWithRect(texture, Rect(0, 8, 32, 16));
    // In a 64 by 32 texture the rectangle's right edge is 32 / 64 = 0.5, its top 8 / 32 = 0.25 and
    // its bottom (8 + 16) / 32 = 0.75.
    EXPECT_EQ(system->quad(0).tr.texCoords.u, 0.5f);
    EXPECT_EQ(system->quad(0).tr.texCoords.v, 0.25f);
    EXPECT_EQ(system->quad(0).br.texCoords.v, 0.75f);

    system->setTexture(nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
}

TEST_F(ParticleSystemQuadTest, OnlyLiveParticlesWithATextureReachTheRenderer) {
    ValueMap description = plainParticleDescription(3);
    description["textureFileName"] = Value("textures/white.png");
    ParticleProbe* system = describe(description);
    ASSERT_NE(system, nullptr);
    // At 100 a second, one second offers far more than three births, so the update below fills the
    // pool.
    system->setEmissionRate(100);
    EXPECT_EQ(drawnBy(system), std::make_pair(int64_t{0}, int64_t{0}));  // none live

    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 3);
    // The pair is batches, then indices: three quads of two triangles take 3 * 6 = 18 indices in
    // one batch.
    EXPECT_EQ(drawnBy(system), std::make_pair(int64_t{1}, int64_t{18}));

    // The quads uploaded in the update are the ones drawn.
    const std::vector<uint8_t>& uploaded = gl.bufferBytes(system->vertexBuffer());
    ASSERT_EQ(uploaded.size(), 3 * sizeof(V3F_C4B_T2F_Quad));
    // One comparison starting at quad 0 covers all three quads, which lie side by side in memory.
    // The size assertion before it keeps the read within them.
    EXPECT_EQ(std::memcmp(uploaded.data(), &system->quad(0), uploaded.size()), 0);

    // The three particles are still live here, so the missing texture alone is what stops the
    // drawing.
    system->setTexture(nullptr);
    EXPECT_EQ(drawnBy(system), std::make_pair(int64_t{0}, int64_t{0}));
}

// Without vertex array objects the buffers are filled and unbound; with them the VAO holds
// positions of two floats, colours and texture coordinates, and is unbound before the buffers.
TEST_F(ParticleSystemQuadTest, BuffersAreMadeOnBothPaths) {
    gl.clearCalls();
    ParticleProbe* plain = describe(plainParticleDescription(2));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(gl.countCalls("glGenVertexArraysOES("), 0u);
    EXPECT_EQ(plain->vao(), 0u);
    // Two quads of four 24-byte vertices make 192 bytes. Their 2 * 6 = 12 indices take 24 bytes,
    // two bytes each.
    EXPECT_THAT(gl.callsStartingWith("glBufferData("),
                ElementsAre("glBufferData(0x8892, 192, ptr, 0x88E8)", "glBufferData(0x8893, 24, ptr, 0x88E4)"));

    // The extension string has to be in place before gatherGPUInfo reads it, and both must come
    // before the system is made, since the buffers are set up during its creation.
    gl.setString(GL_EXTENSIONS, "GL_OES_vertex_array_object");
    Configuration::getInstance()->gatherGPUInfo();
    gl.clearCalls();
    ParticleProbe* withVAO = describe(plainParticleDescription(2));
    ASSERT_NE(withVAO, nullptr);
    EXPECT_NE(withVAO->vao(), 0u);
    // The stride is one 24-byte vertex. Positions take two of the three floats stored, so colours
    // still start at 12, and the four colour bytes put the texture coordinates at 16.
    EXPECT_THAT(gl.callsStartingWith("glVertexAttribPointer("),
                ElementsAre("glVertexAttribPointer(0x0, 2, 0x1406, 0, 24, 0)",
                            "glVertexAttribPointer(0x1, 4, 0x1401, 1, 24, 12)",
                            "glVertexAttribPointer(0x2, 2, 0x1406, 0, 24, 16)"));
    // Keeps the two kinds of bind call in one list, so that their order relative to each other can
    // be checked.
    std::vector<std::string> order;
    for (const std::string& call : gl.calls()) {
        if (call.rfind("glBindVertexArrayOES(", 0) == 0 || call.rfind("glBindBuffer(", 0) == 0) {
            order.push_back(call);
        }
    }
    std::ostringstream vao;
    vao << "glBindVertexArrayOES(0x" << std::hex << std::uppercase << withVAO->vao() << ")";
    // A vertex array object remembers the index buffer binding. Unbinding that buffer while the
    // object was still bound would detach it, so the object has to be released first.
    EXPECT_THAT(order, ElementsAre(vao.str(), ::testing::StartsWith("glBindBuffer(0x8892, "),
                                   ::testing::StartsWith("glBindBuffer(0x8893, "), "glBindVertexArrayOES(0x0)",
                                   "glBindBuffer(0x8893, 0x0)", "glBindBuffer(0x8892, 0x0)"));
}

// Fills the pool, grows it, fills it again and shrinks it, with an emission rate of 0 around each
// change so that no births hide the effect of the restart.
TEST_F(ParticleSystemQuadTest, GrowingRemakesTheBuffersShrinkingKeepsThemAndBothRestart) {
    ParticleProbe* system = describe(plainParticleDescription(50));
    ASSERT_NE(system, nullptr);
    system->setEmissionRate(1000);
    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 50);
    const GLuint buffer = system->vertexBuffer();
    system->setEmissionRate(0);  // no emission: the updates below only let particles die

    gl.clearCalls();
    system->setTotalParticles(80);
    EXPECT_EQ(system->getTotalParticles(), 80);
    EXPECT_EQ(system->allocatedParticles(), 80);
    EXPECT_NE(system->vertexBuffer(), buffer);
    EXPECT_THAT(gl.deletedBuffers(), ::testing::Contains(buffer));
    // The new vertex buffer holds 80 quads of 96 bytes, 7680 in all, and is filled once.
    EXPECT_EQ(gl.countCalls("glBufferData(0x8892, 7680,"), 1u);
    // The rate set by hand survives: growing does not work out a new one from the larger total.
    EXPECT_EQ(system->getEmissionRate(), 0.0f);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsed(), 0.0f);
    // Index 49 is the last particle that was live. The restart sets its life to 0, and the update
    // of no time below is what takes it out of the count.
    EXPECT_EQ(system->particle(49).timeToLive, 0.0f);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);

    system->setEmissionRate(1000);
    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 80);
    const GLuint grown = system->vertexBuffer();
    system->setEmissionRate(0);
    gl.clearCalls();
    system->setTotalParticles(30);
    EXPECT_EQ(system->getTotalParticles(), 30);
    // The storage stays at 80 while the total drops to 30, so the arrays and buffers remain large
    // enough for the particles that still count as live.
    EXPECT_EQ(system->allocatedParticles(), 80);
    EXPECT_EQ(system->vertexBuffer(), grown);
    EXPECT_EQ(gl.countCalls("glGenBuffers("), 0u);
    EXPECT_EQ(system->getElapsed(), 0.0f);
    // Index 79 lies beyond the new total of 30, so the restart has to reach each particle that was
    // live and not stop at the total.
    EXPECT_EQ(system->particle(79).timeToLive, 0.0f);
    // More particles live than the new total until they die: none is added past the pool's end.
    EXPECT_FALSE(system->addParticle());
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemQuadTest, TotalsAreCutTo16384AndThatManyAllReachTheRenderer) {
    ValueMap description = plainParticleDescription(20000);
    description["textureFileName"] = Value("textures/white.png");
    ParticleProbe* system = describe(description);
    ASSERT_NE(system, nullptr);
    // 16,384 quads have 65,536 vertices, numbered 0 to 65,535, which is the full range of a
    // two-byte index. One more quad could not be addressed.
    EXPECT_EQ(system->getTotalParticles(), ParticleSystemQuad::MAX_PARTICLES);
    EXPECT_EQ(system->allocatedParticles(), 16384);
    system->setTotalParticles(20000);
    EXPECT_EQ(system->getTotalParticles(), 16384);

    // The rate exceeds the limit, so one second is enough to fill the pool.
    system->setEmissionRate(100000);
    system->update(1.0f);
    ASSERT_EQ(system->getParticleCount(), 16384);
    const auto [batches, indices] = drawnBy(system);
    EXPECT_EQ(batches, 3);  // the renderer's batch holds 10,922 quads; the first draws its lead apart
    EXPECT_EQ(indices, 16384 * 6);
}

TEST_F(ParticleSystemQuadTest, DescribesItselfByTagAndTotal) {
    ParticleProbe* system = describe(plainParticleDescription(7));
    ASSERT_NE(system, nullptr);
    system->setTag(3);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = 3, Total Particles = 7>");
}

}  // namespace
}  // namespace lumo2d
