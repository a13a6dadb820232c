// The renderer against the recording driver: what a frame of commands draws, and in which order.

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Quads of one command, kept alive with it.
struct Quads {
    // The command points into this vector, so it must not grow once the constructor has run, and a
    // copy of the struct would still point at the quads of the first.
    std::vector<V3F_C4B_T2F_Quad> quads;
    QuadCommand command;

    Quads(int count, GLProgramState* state, float z = 0.0f, GLuint texture = 1,
          BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED)
        : quads(static_cast<size_t>(count)) {
        command.init(z, texture, state, blend, quads.data(), count, Mat4::IDENTITY);
    }
};

// Renders frames against the recording driver and reads back the calls they made. The members are
// public because the lambdas in the test tables reach them through a RendererTest&, which a
// derived test class could not do with protected ones.
class RendererTest : public testing::RecordingGLFixture {
public:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        // Each material application sends fresh random numbers: one glUniform4f per application.
        gl.addUniform("LM_Random01", GL_FLOAT_VEC4, 9);
    }

    // Setting up on first use lets a test declare uniforms or extensions to the driver beforehand.
    // The check keeps later calls from setting the same renderer up twice.
    Renderer* renderer() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        if (!renderer->isGLViewAssigned()) {
            renderer->initGLView();
        }
        return renderer;
    }

    // Repeated calls have to lead to the same material, since the tests expect quads made with
    // separate calls to merge.
    GLProgramState* state() { return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"); }

    // Runs one frame of the commands and returns the draw calls it made.
    std::vector<std::string> frame(const std::vector<RenderCommand*>& commands) {
        Renderer* r = renderer();
        // Cleared after renderer(), so the calls of a first set-up are not counted as the frame's.
        // The log stays after the return, and the other helpers read it.
        gl.clearCalls();
        for (RenderCommand* command : commands) {
            r->addCommand(command);
        }
        r->render();
        return gl.callsStartingWith("glDrawElements(");
    }

    // 9 is the location given to LM_Random01 in SetUp. The count covers the calls since the last
    // clearCalls, which is the last frame.
    size_t materialApplications() const { return gl.countCalls("glUniform4f(9,"); }

    // 0x4 is GL_TRIANGLES and 0x1403 GL_UNSIGNED_SHORT. A quad has six indices of two bytes, so
    // the offset grows by 12 per quad: draw(12, 2) draws two quads from byte 24.
    static std::string draw(int indices, int firstQuad = 0) {
        return "glDrawElements(0x4, " + std::to_string(indices) + ", 0x1403, " + std::to_string(firstQuad * 12) + ")";
    }

    // The first long run of a frame is drawn in two calls.
    static constexpr int kLead = Renderer::kEarlyFlushQuads;

    // The draw calls and flushes of the last frame, in order.
    std::vector<std::string> drawsAndFlushes() const {
        std::vector<std::string> calls;
        for (const std::string& call : gl.calls()) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (call.rfind("glDrawElements(", 0) == 0 || call.rfind("glFlush", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

// Each row renders one frame and checks the draw calls, the renderer's two counters and the number
// of material applications. The counters are expected per frame, so they must start again with
// each render.
TEST_F(RendererTest, DrawsRunsOfOneMaterialInOneCall) {
    struct Row {
        const char* name;
        std::function<std::vector<std::string>(RendererTest&)> run;  // returns the draw calls
        std::vector<std::string> draws;
        int64_t batches;
        size_t materials;
    };
    // The long rows show a batch of 10922 quads, or 65532 indices. A frame's first long run also
    // splits after kLead quads, which adds one draw but no material application.
    const std::vector<Row> rows = {
        {"no commands", [](RendererTest& t) { return t.frame({}); }, {}, 0, 0},
        {"three quads of one material",
         [](RendererTest& t) {
             Quads a(1, t.state()), b(1, t.state()), c(1, t.state());
             return t.frame({&a.command, &b.command, &c.command});
         },
         {draw(18)},
         1,
         1},
        {"a custom command splits a run",
         [](RendererTest& t) {
             // The custom command has no function and still ends the run. The second quad goes
             // into a refilled buffer, hence offset 0 again, and its material is applied anew.
             Quads a(1, t.state()), b(1, t.state());
             CustomCommand custom;
             return t.frame({&a.command, &custom, &b.command});
         },
         {draw(6), draw(6)},
         2,
         2},
        {"a full batch is drawn before a command that does not fit",
         [](RendererTest& t) {
             // 10000 + 1000 is more than 10922, so the first command is drawn alone. The second
             // has the same material, which is not applied again after the flush.
             Quads a(10000, t.state()), b(1000, t.state());
             return t.frame({&a.command, &b.command});
         },
         {draw(kLead * 6), draw(60000 - kLead * 6, kLead), draw(6000)},
         3,
         1},
        {"a command that exactly fills the batch joins it",
         [](RendererTest& t) {
             // 10000 + 922 = 10922 just fits, so the limit itself still counts as room.
             Quads a(10000, t.state()), b(922, t.state());
             return t.frame({&a.command, &b.command});
         },
         {draw(kLead * 6), draw(65532 - kLead * 6, kLead)},
         2,
         1},
        {"a command larger than a batch is split",
         [](RendererTest& t) {
             // 25000 = 10922 + 10922 + 3156, and the last 3156 quads give 18936 indices.
             Quads a(25000, t.state());
             return t.frame({&a.command});
         },
         {draw(kLead * 6), draw(65532 - kLead * 6, kLead), draw(65532), draw(18936)},
         4,
         1},
    };
    for (const Row& row : rows) {
        std::vector<std::string> draws = row.run(*this);
        EXPECT_EQ(draws, row.draws) << row.name;
        EXPECT_EQ(renderer()->getDrawnBatches(), row.batches) << row.name;
        int64_t vertices = 0;
        for (const std::string& call : draws) {
            // stoll stops at the comma after the index count. The renderer's vertex counter is
            // thus a count of indices, six per quad and not four.
            vertices += std::stoll(call.substr(std::strlen("glDrawElements(0x4, ")));
        }
        EXPECT_EQ(renderer()->getDrawnVertices(), vertices) << row.name;
        EXPECT_EQ(materialApplications(), row.materials) << row.name;
    }
}

// Both quads share one upload, as the offset of the second draw shows, but each gets a draw and a
// material application of its own.
TEST_F(RendererTest, MaterialZeroNeverMerges) {
    gl.addUniform("u_color", GL_FLOAT_VEC4, 5);  // a uniform of its own: material 0
    Quads a(1, state()), b(1, state());
    ASSERT_EQ(a.command.getMaterialID(), 0u);

    EXPECT_EQ(frame({&a.command, &b.command}), (std::vector<std::string>{draw(6), draw(6, 1)}));
    EXPECT_EQ(materialApplications(), 2u);
}

// Commands run by ascending global order, and those of equal order in the order they were added. A
// group's queue is sorted by itself and runs as a whole at the group's place.
TEST_F(RendererTest, RunsCommandsByGlobalZOrder) {
    std::vector<std::string> order;
    std::vector<std::unique_ptr<CustomCommand>> commands;
    auto custom = [&](const std::string& name, float z) {
        // The renderer is given raw pointers and uses them in render(), so the commands live on
        // the heap, where growth of the vector does not move them.
        commands.push_back(std::make_unique<CustomCommand>());
        commands.back()->init(z);
        // name is copied because the parameter is gone when the function runs; order outlives the
        // commands' use and is shared.
        commands.back()->func = [&order, name] { order.push_back(name); };
        return commands.back().get();
    };
    Renderer* r = renderer();
    r->addCommand(custom("zero", 0));
    r->addCommand(custom("plus two", 2));
    // NaN is neither below nor above zero; it has to run among the zeros, in the order added.
    r->addCommand(custom("nan", std::nanf("")));
    r->addCommand(custom("minus one", -1));
    r->addCommand(custom("plus one", 1));
    r->addCommand(custom("zero again", 0));
    GroupCommand group;
    group.init(0);
    r->addCommand(&group);
    // From here to popGroup, commands go to the group's queue. "group plus" has order 1 and yet
    // runs before "last zero", because only the group's own order 0 counts outside.
    r->pushGroup(group.getRenderQueueID());
    r->addCommand(custom("group plus", 1));
    r->addCommand(custom("group minus", -1));
    r->popGroup();
    r->popGroup();  // only the default queue left: nothing happens
    r->addCommand(custom("last zero", 0));

    r->render();

    EXPECT_EQ(order, (std::vector<std::string>{"minus one", "zero", "nan", "zero again", "group minus", "group plus",
                                               "last zero", "plus one", "plus two"}));
    order.clear();
    r->render();
    EXPECT_TRUE(order.empty());  // the queues were emptied
}

TEST_F(RendererTest, BatchedQuadsMoveToWorldCoordinates) {
    std::vector<V3F_C4B_T2F_Quad> quads(2);
    // Only one corner of the second quad is set. The other corners stay at the origin and show the
    // translation on its own.
    quads[1].tl.vertices = Vec3(1, 2, 0);
    quads[1].tl.colors = Color4B(10, 20, 30, 40);
    Mat4 moved = Mat4::IDENTITY;
    moved.m[12] = 100;  // x + 100
    QuadCommand command;
    command.init(0, 1, state(), BlendFunc::DISABLE, quads.data(), 2, moved);

    frame({&command});

    const std::vector<uint8_t>& bytes = gl.bufferBytes(gl.lastSpecifiedBuffer(GL_ARRAY_BUFFER));
    ASSERT_EQ(bytes.size(), 2 * sizeof(V3F_C4B_T2F_Quad));
    V3F_C4B_T2F_Quad uploaded[2];
    // Copied out of the byte vector, so the quads are read as properly typed objects.
    std::memcpy(uploaded, bytes.data(), bytes.size());
    EXPECT_EQ(uploaded[1].tl.vertices.x, 101);
    EXPECT_EQ(uploaded[1].tl.vertices.y, 2);
    // A corner at the origin of the first quad moves by 100 too, so the matrix reaches more than
    // the corner that was set.
    EXPECT_EQ(uploaded[0].br.vertices.x, 100);
    EXPECT_EQ(uploaded[1].tl.colors, Color4B(10, 20, 30, 40));
}

// A gathered command moves up to the last one of its material if its bounds stay clear of the
// quads it would pass. In the first row the quad at 40 is clear of the one at 20 and joins the one
// at 0, then 60 joins 20, so four commands upload as 0, 40, 20, 60 and take two draws.
TEST_F(RendererTest, GatheredCommandsDrawBesideTheLastOfTheirMaterialTheyMayReach) {
    // 10 x 10 quads at (x, 0) of texture 1 or 2; 0 for a custom command in between.
    struct Step {
        float x;
        GLuint texture;
        float z = 0;  // moves the quads off the z = 0 plane
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<float> uploaded;  // x of the quads in the last vertex upload
        std::vector<std::string> draws;
    };
    // In the second row 25 to 35 overlaps 20 to 30, so nothing moves. In the third the quad at 20
    // touches the edge of 10 to 20, which counts as overlap, while the one at 40 may pass it and
    // join 10. Commands do not move across a custom command, and a quad off the z = 0 plane stays
    // where it was added.
    const std::vector<Row> rows = {
        {"two textures apart", {{0, 1}, {20, 2}, {40, 1}, {60, 2}}, {0, 40, 20, 60}, {draw(12), draw(12, 2)}},
        {"a quad over one it would pass", {{0, 1}, {20, 2}, {25, 1}}, {0, 20, 25}, {draw(6), draw(6, 1), draw(6, 2)}},
        {"bounds that touch", {{0, 1}, {10, 2}, {20, 1}, {40, 2}}, {0, 10, 40, 20}, {draw(6), draw(12, 1), draw(6, 3)}},
        {"a custom command between", {{0, 1}, {20, 2}, {0, 0}, {40, 1}}, {40}, {draw(6), draw(6, 1), draw(6)}},
        {"quads off the plane", {{0, 1}, {20, 2}, {40, 1, 1}}, {0, 20, 40}, {draw(6), draw(6, 1), draw(6, 2)}},
    };
    for (const Row& row : rows) {
        // Held by pointer until render(), as the renderer keeps the address of each gathered
        // command.
        std::vector<std::unique_ptr<Quads>> commands;
        CustomCommand custom;
        Renderer* r = renderer();
        gl.clearCalls();
        for (const Step& step : row.steps) {
            if (step.texture == 0) {
                r->addCommand(&custom);
                continue;
            }
            commands.push_back(std::make_unique<Quads>(1, state(), 0.0f, step.texture));
            V3F_C4B_T2F_Quad& quad = commands.back()->quads[0];
            quad.bl.vertices = Vec3(step.x, 0, 0);
            quad.br.vertices = Vec3(step.x + 10, 0, 0);
            quad.tl.vertices = Vec3(step.x, 10, 0);
            quad.tr.vertices = Vec3(step.x + 10, 10, 0);
            Mat4 modelView = Mat4::IDENTITY;
            // Element 14 is the z translation; a step with z = 1 lifts its quad off the plane
            // through the matrix, not through its corners.
            modelView.m[14] = step.z;
            // The constructor's init came before the corners were set and used the identity
            // matrix; this one passes the finished quad and its model-view.
            commands.back()->command.init(0, step.texture, state(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1,
                                          modelView);
            r->gatherQuadCommand(&commands.back()->command);
        }
        r->render();

        EXPECT_EQ(gl.callsStartingWith("glDrawElements("), row.draws) << row.name;
        // Only the last upload is read. The custom command forces a flush, so that row finds just
        // the quad at 40 here.
        const std::vector<uint8_t>& bytes = gl.bufferBytes(gl.lastSpecifiedBuffer(GL_ARRAY_BUFFER));
        std::vector<V3F_C4B_T2F_Quad> uploaded(bytes.size() / sizeof(V3F_C4B_T2F_Quad));
        std::memcpy(uploaded.data(), bytes.data(), uploaded.size() * sizeof(V3F_C4B_T2F_Quad));
        std::vector<float> xs;
        for (const V3F_C4B_T2F_Quad& quad : uploaded) {
            xs.push_back(quad.bl.vertices.x);
        }
        EXPECT_EQ(xs, row.uploaded) << row.name;
    }
}

// A quad is 96 bytes, four corners of 24: position at 0, colour at 12, texture coordinates at 16.
// Without the extensions the data goes straight into glBufferData and the pointers are set in the
// frame.
TEST_F(RendererTest, UploadsThroughAMappingWithVertexArraysAndPointersWithout) {
    Quads plain(1, state());
    frame({&plain.command});
    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf({
                                "glBufferData(0x8892, 96, ptr, 0x88E8)",
                                "glVertexAttribPointer(0x0, 3, 0x1406, 0, 24, 0)",
                                "glVertexAttribPointer(0x1, 4, 0x1401, 1, 24, 12)",
                                "glVertexAttribPointer(0x2, 2, 0x1406, 0, 24, 16)",
                            }));
    EXPECT_EQ(gl.countCalls("glMapBufferOES("), 0u);
    // The renderer and the Configuration made without the extensions have to go first, or the
    // second half would run on what they had already found.
    testing::purgeEngine();

    gl.setString(GL_EXTENSIONS, "GL_OES_vertex_array_object GL_OES_mapbuffer");
    // Reads the new extension string, and must do so before state() and frame() bring up the next
    // renderer.
    Configuration::getInstance()->gatherGPUInfo();
    Quads mapped(1, state());
    frame({&mapped.command});
    // The null pointer only reserves the 96 bytes; they are then written through a write-only
    // mapping, 0x88B9.
    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf({"glBufferData(0x8892, 96, 0, 0x88E8)",
                                                     "glMapBufferOES(0x8892, 0x88B9)", "glUnmapBufferOES(0x8892)"}));
    EXPECT_EQ(gl.countCalls("glVertexAttribPointer("), 0u);  // recorded in the VAO at set-up
}

// A rasterizer on the CPU starts on a frame's first quads while the rest are set up: once a
// frame, after the lead of its first run longer than the lead.
TEST_F(RendererTest, FlushesOnceAFrameAfterTheLeadOfItsFirstLongRun) {
    const std::string flush = "glFlush()";
    struct Row {
        const char* name;
        std::function<void(RendererTest&)> run;
        std::vector<std::string> calls;
    };
    // The lead is drawn and flushed apart only if more quads follow it in the run. In the last row
    // the long run starts behind ten quads of another texture, so its lead begins at quad 10 and
    // the rest at 10 + kLead.
    const std::vector<Row> rows = {
        {"a run of the lead alone",
         [](RendererTest& t) {
             Quads a(kLead, t.state());
             t.frame({&a.command});
         },
         {draw(kLead * 6)}},
        {"a run longer than the lead",
         [](RendererTest& t) {
             Quads a(kLead + 10, t.state());
             t.frame({&a.command});
         },
         {draw(kLead * 6), flush, draw(60, kLead)}},
        {"a second long run in the frame",
         [](RendererTest& t) {
             // The custom command parts the two runs. The second is longer than the lead as well,
             // but the frame has had its flush, so it goes out in one draw.
             Quads a(kLead + 10, t.state()), b(kLead + 20, t.state());
             CustomCommand custom;
             t.frame({&a.command, &custom, &b.command});
         },
         {draw(kLead * 6), flush, draw(60, kLead), draw((kLead + 20) * 6)}},
        {"short runs before a long one",
         [](RendererTest& t) {
             Quads a(10, t.state()), b(kLead + 10, t.state(), 0.0f, 2);
             t.frame({&a.command, &b.command});
         },
         {draw(60), draw(kLead * 6, 10), flush, draw(60, 10 + kLead)}},
    };
    for (const Row& row : rows) {
        row.run(*this);
        EXPECT_EQ(drawsAndFlushes(), row.calls) << row.name;
        // The same frame again: the note that a flush was made has to be reset between frames, or
        // the second would have none.
        row.run(*this);
        EXPECT_EQ(drawsAndFlushes(), row.calls) << row.name << ", the next frame";
    }
}

// Quad 0 uses 0, 1, 2 and 3, 2, 1; quad 1 uses 4, 5, 6 and 7, 6, 5. The triangles share the edge
// between corners 1 and 2 and run along it in opposite directions, which gives both the same
// winding.
TEST_F(RendererTest, IndicesDrawEachQuadAsTwoTriangles) {
    const GLushort* indices = renderer()->indices();
    for (int i = 0; i < Renderer::VBO_SIZE; ++i) {
        const GLushort* quad = indices + i * 6;
        // 4 * i is an int, and the braced list of GLushort below does not accept a narrowing
        // conversion.
        const auto first = static_cast<GLushort>(4 * i);
        ASSERT_EQ(std::vector<GLushort>(quad, quad + 6),
                  (std::vector<GLushort>{first, static_cast<GLushort>(first + 1), static_cast<GLushort>(first + 2),
                                         static_cast<GLushort>(first + 3), static_cast<GLushort>(first + 2),
                                         static_cast<GLushort>(first + 1)}))
            << "quad " << i;
    }
}

// The two meshes differ in index count and display colour, which are not part of the material id.
// Buffers are bound once for both, while the colour is sent before each draw, white where none was
// set.
TEST_F(RendererTest, MeshCommandsOfOneMaterialShareTheirSetUp) {
    gl.addUniform("u_color", GL_FLOAT_VEC4, 5);
    GLProgramState* meshState = GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionTexture");
    MeshCommand first;
    MeshCommand second;
    first.init(0, 7, meshState, BlendFunc::DISABLE, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 36, Mat4::IDENTITY);
    second.init(0, 7, meshState, BlendFunc::DISABLE, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 12, Mat4::IDENTITY);
    second.setDisplayColor(Vec4(1, 0, 0, 1));
    ASSERT_EQ(first.getMaterialID(), second.getMaterialID());

    EXPECT_EQ(frame({&first, &second}),
              (std::vector<std::string>{"glDrawElements(0x4, 36, 0x1403, 0)", "glDrawElements(0x4, 12, 0x1403, 0)"}));
    EXPECT_EQ(gl.countCalls("glBindBuffer(0x8892, 0x15)"), 1u);  // one pre-batch step
    // Each mesh still counts as a batch of its own, and the vertex counter adds the index counts,
    // 36 + 12.
    EXPECT_EQ(renderer()->getDrawnBatches(), 2);
    EXPECT_EQ(renderer()->getDrawnVertices(), 48);
    for (const char* call : {"glEnable(0xB71)", "glDisable(0xB71)", "glEnable(0xB44)", "glDisable(0xB44)"}) {
        EXPECT_EQ(gl.countCalls(call), 0u) << call;  // depth test and cull face stay as they were
    }
    EXPECT_EQ(gl.callsStartingWith("glUniform4f(5,"),
              (std::vector<std::string>{"glUniform4f(5, 1, 1, 1, 1)", "glUniform4f(5, 1, 0, 0, 1)"}));
}

// 0xB44 is GL_CULL_FACE, 0xB71 GL_DEPTH_TEST and 0x405 GL_BACK. What the mesh switched on is
// switched off after its draw, depth writes included, so later flat commands do not inherit it.
TEST_F(RendererTest, MeshRenderStateIsUndoneAfterTheBatch) {
    GLProgramState* meshState = GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionTexture");
    MeshCommand mesh;
    mesh.init(0, 7, meshState, BlendFunc::DISABLE, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY);
    mesh.setDepthTestEnabled(true);
    mesh.setCullFaceEnabled(true);
    mesh.setDepthWriteEnabled(true);

    frame({&mesh});

    std::vector<std::string> state;
    for (const std::string& call : gl.calls()) {
        // Keeps the state switches and the draw in one list, because their order relative to each
        // other is what is checked.
        if (call.find("0xB44") != std::string::npos || call.find("0xB71") != std::string::npos ||
            call.rfind("glCullFace", 0) == 0 || call.rfind("glDepthMask", 0) == 0 ||
            call.rfind("glDrawElements", 0) == 0) {
            state.push_back(call);
        }
    }
    EXPECT_EQ(state, (std::vector<std::string>{"glEnable(0xB44)", "glCullFace(0x405)", "glEnable(0xB71)",
                                               "glDepthMask(1)", "glDrawElements(0x4, 6, 0x1403, 0)",
                                               "glDisable(0xB44)", "glDisable(0xB71)", "glDepthMask(0)"}));
}

// A frame's held depth clear goes out once, whole-view, just before its first draw that tests
// depth; a frame with none never clears depth.
TEST_F(RendererTest, TheHeldDepthClearWaitsForTheFirstDrawThatTestsDepth) {
    GLProgramState* meshState = GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionTexture");
    Quads flat(1, state());
    MeshCommand plain;
    plain.init(0, 7, meshState, BlendFunc::DISABLE, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY);
    MeshCommand tested[2];
    // Both get the same material and settings, so they form one batch with a single enable and
    // disable of the depth test around two draws.
    for (MeshCommand& mesh : tested) {
        mesh.init(0, 8, meshState, BlendFunc::DISABLE, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, Mat4::IDENTITY);
        mesh.setDepthTestEnabled(true);
    }
    struct Row {
        const char* name;
        std::vector<RenderCommand*> commands;
        std::vector<std::string> calls;  // clears, depth test switches and draws
    };
    // 0x100 is GL_DEPTH_BUFFER_BIT. The clear has to come after the flat draws and before the test
    // is enabled, and the second tested mesh must not cause another.
    const std::vector<Row> rows = {
        {"no depth test", {&flat.command, &plain}, {draw(6), "glDrawElements(0x4, 6, 0x1403, 0)"}},
        {"depth tested twice",
         {&flat.command, &plain, &tested[0], &tested[1]},
         {draw(6), "glDrawElements(0x4, 6, 0x1403, 0)", "glClear(0x100)", "glEnable(0xB71)",
          "glDrawElements(0x4, 3, 0x1403, 0)", "glDrawElements(0x4, 3, 0x1403, 0)", "glDisable(0xB71)"}},
    };
    for (const Row& row : rows) {
        // Held anew for each row, before the frame is rendered; the first row does not use its
        // clear up.
        renderer()->holdDepthClear();
        frame(row.commands);
        std::vector<std::string> calls;
        for (const std::string& call : gl.calls()) {
            if (call.starts_with("glClear(") || call.find("0xB71") != std::string::npos ||
                call.starts_with("glDrawElements(")) {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, row.calls) << row.name;
    }
}

// A destroyed group gives its id back, and the next group takes it before a new queue is made.
// first and third share an id in turn, so the later groups go on with 3 and 4.
TEST_F(RendererTest, GroupCommandsTakeFreeQueueIds) {
    auto first = std::make_unique<GroupCommand>();
    GroupCommand second;
    EXPECT_NE(first->getRenderQueueID(), second.getRenderQueueID());
    const int firstID = first->getRenderQueueID();

    first.reset();
    GroupCommand third;
    EXPECT_EQ(third.getRenderQueueID(), firstID);

    GroupCommand fourth;  // ids 1 to 3 in use now
    EXPECT_EQ(fourth.getRenderQueueID(), 3);
    GroupCommand fifth;
    EXPECT_EQ(fifth.getRenderQueueID(), 4);
    // Reusing the freed id made no extra queue, so the next new one follows directly on the fifth
    // group's 4.
    EXPECT_EQ(renderer()->createRenderQueue(), 5);
}

// The box is 10x10 with its origin at the translation. At x = 480 its centre is 485, which is 245
// from the screen centre and equal to the half widths 240 + 5: touching the edge counts as
// outside. At 479 the distance is 244 and one unit shows.
TEST_F(RendererTest, ABoxIsVisibleUntilItsEdgeLeavesTheWindow) {
    Director::getInstance()->setWinSize(Size(480, 320));
    Mat4 transform = Mat4::IDENTITY;
    transform.m[12] = 480;  // centre 240 + 5 right of the screen centre
    // Puts the box's centre at 160, half of the height 320, so that x alone decides.
    transform.m[13] = 155;
    EXPECT_FALSE(renderer()->checkVisibility(transform, Size(10, 10)));
    transform.m[12] = 479;
    EXPECT_TRUE(renderer()->checkVisibility(transform, Size(10, 10)));
}

}  // namespace
}  // namespace lumo2d
