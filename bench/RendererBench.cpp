// One frame of the renderer with 10,922 one-quad commands (a full batch) of one material, and of
// two materials alternating (one draw call per quad), each finished with glFinish; next to it the
// GL ceiling on the same context in the same run: one glBufferData of the same quads and one
// glDrawElements. Headless EGL (llvmpipe, two threads).

#include "bench/HeadlessGL.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "platform/gl/EglContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One full batch, and still within reach of 16-bit indices: 10,922 quads have 43,688 vertices and
// take 65,532 indices.
constexpr int kQuads = lumo2d::Renderer::VBO_SIZE;

// The scene the three benchmarks share: a headless context with an offscreen 1280x720 target, two
// textures, and one prepared command per quad. Each command is given the address of its element in
// `quads`, so neither vector may be resized after construction. The context is the first member,
// hence created before the constructor body needs it and destroyed after the destructor body has
// made its last GL call.
struct Stage {
    std::unique_ptr<plat::gl::EglContext> context = plat::gl::EglContext::createHeadless();
    GLuint framebuffer = 0;
    GLuint colorbuffer = 0;
    GLuint textures[2] = {0, 0};
    lumo2d::Renderer* renderer = nullptr;
    lumo2d::GLProgramState* state = nullptr;
    std::vector<lumo2d::V3F_C4B_T2F_Quad> quads = std::vector<lumo2d::V3F_C4B_T2F_Quad>(kQuads);
    std::vector<lumo2d::QuadCommand> commands = std::vector<lumo2d::QuadCommand>(kQuads);

    explicit Stage(bool alternate) {
        context->makeCurrent();
        const plat::gl::RenderTargetFunctions& rt = context->renderTarget();
        rt.glGenFramebuffers(1, &framebuffer);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        rt.glGenRenderbuffers(1, &colorbuffer);
        rt.glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
        rt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 1280, 720);
        rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
        const plat::gl::GLFunctions& gl = plat::gl::api();
        gl.glViewport(0, 0, 1280, 720);
        const uint8_t white[4] = {255, 255, 255, 255};
        // Both textures hold the same single white pixel. Alternating them changes the material
        // but not the picture, so the two renderer benchmarks differ in draw calls and not in
        // pixels.
        gl.glGenTextures(2, textures);
        for (GLuint texture : textures) {
            lumo2d::GL::bindTexture2D(texture);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        lumo2d::Configuration::getInstance()->gatherGPUInfo();
        renderer = lumo2d::Director::getInstance()->getRenderer();
        renderer->initGLView();
        state = lumo2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        for (int i = 0; i < kQuads; ++i) {
            // Lays the quads out in 128 columns and 86 rows over the -1 to 1 clip range. Quad 130
            // is in column 2, row 1, at x = -0.969, y = -0.977; the last one, 10,921, is in column
            // 41, row 85, and its top edge at 0.997 is still in view. A column step is 0.0156 and
            // a row step 0.0233, so quads of 0.015 by 0.02 do not overlap.
            const float x = -1.0f + 2.0f * static_cast<float>(i % 128) / 128.0f;
            const float y = -1.0f + 2.0f * static_cast<float>(i / 128) / 86.0f;
            const lumo2d::Color4B color(255, 128, 0, 255);
            quads[i].tl = {lumo2d::Vec3(x, y + 0.02f, 0), color, {0, 1}};
            quads[i].bl = {lumo2d::Vec3(x, y, 0), color, {0, 0}};
            quads[i].tr = {lumo2d::Vec3(x + 0.015f, y + 0.02f, 0), color, {1, 1}};
            quads[i].br = {lumo2d::Vec3(x + 0.015f, y, 0), color, {1, 0}};
            // With `alternate`, even quads take the first texture and odd ones the second, so no
            // two neighbours share a material and none can be merged. Without it every command has
            // the same material.
            commands[i].init(0, textures[alternate ? i % 2 : 0], state, lumo2d::BlendFunc::ALPHA_PREMULTIPLIED,
                             &quads[i], 1, lumo2d::Mat4::IDENTITY);
        }
    }
    // Runs while the context is still current, which the GL deletions need; clearCurrent()
    // therefore has to stay last.
    ~Stage() {
        lumo2d::GL::deleteTexture(textures[0]);
        lumo2d::GL::deleteTexture(textures[1]);
        lumo2d::Director::getInstance()->end();
        lumo2d::Director::getInstance()->mainLoop();
        context->renderTarget().glDeleteRenderbuffers(1, &colorbuffer);
        context->renderTarget().glDeleteFramebuffers(1, &framebuffer);
        context->clearCurrent();
    }
};

// Times queueing as well as drawing, since all commands are added again for each frame. The stage
// is built before the loop and stays out of the measurement.
void renderFrames(benchmark::State& state, bool alternate) {
    Stage stage(alternate);
    for (auto _ : state) {
        for (lumo2d::QuadCommand& command : stage.commands) {
            stage.renderer->addCommand(&command);
        }
        stage.renderer->render();
        // Waits until the frame is really drawn; without it the loop would time little more than
        // handing the work to GL.
        stage.context->renderTarget().glFinish();
    }
    state.counters["draws"] = static_cast<double>(stage.renderer->getDrawnBatches());
}

void BM_RenderOneMaterial(benchmark::State& state) {
    renderFrames(state, false);
}

void BM_RenderAlternatingMaterials(benchmark::State& state) {
    renderFrames(state, true);
}

// The same quads uploaded and drawn with one call each, no engine in between.
void BM_GLCeilingUploadAndDraw(benchmark::State& state) {
    Stage stage(false);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // All commands of this stage share one material, so setting it once from the first command
    // serves every frame.
    stage.commands.front().useMaterial();
    GLuint buffers[2] = {0, 0};
    gl.glGenBuffers(2, buffers);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // Takes the renderer's own index table, so the corners are joined in the same order as in the
    // renderer benchmarks.
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * lumo2d::Renderer::INDEX_VBO_SIZE,
                    stage.renderer->indices(), GL_STATIC_DRAW);
    // Has to be bound before the attribute pointers are set, because each pointer remembers the
    // array buffer bound at that moment.
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    lumo2d::GL::bindVAO(0);
    lumo2d::GL::enableVertexAttribs(lumo2d::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // A vertex is 24 bytes: 12 of position, 4 of colour at offset 12, 8 of texture coordinates at
    // offset 16. The colour bytes are normalized, so 255 reaches the shader as 1.0. These numbers
    // must follow any change to the vertex struct.
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    for (auto _ : state) {
        // Gives the same buffer object new storage each frame, about 1 MB at 96 bytes a quad, so
        // the attribute pointers set above remain valid.
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(lumo2d::V3F_C4B_T2F_Quad) * kQuads, stage.quads.data(),
                        GL_DYNAMIC_DRAW);
        gl.glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
        stage.context->renderTarget().glFinish();
    }
    gl.glDeleteBuffers(2, buffers);
    state.counters["draws"] = 1;
}

}  // namespace

BENCHMARK(BM_RenderOneMaterial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAlternatingMaterials)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GLCeilingUploadAndDraw)->Unit(benchmark::kMicrosecond);
