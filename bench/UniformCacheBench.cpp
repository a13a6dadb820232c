// Nanoseconds of setting an unchanged vec4 uniform through a program's value cache (a hit: no GL
// call) next to a bare glUniform4f of the same value, and a changing value through the cache, on the
// EGL surfaceless context (llvmpipe).

#include "bench/HeadlessGL.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "platform/gl/EglContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Stage {
    std::unique_ptr<plat::gl::EglContext> context = plat::gl::EglContext::createHeadless();
    lumo2d::GLProgram* program = nullptr;
    GLint location = -1;

    Stage() {
        context->makeCurrent();
        program = lumo2d::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture_uColor");
        program->use();
        location = program->getUniform("u_color")->location;
    }
    ~Stage() {
        lumo2d::GLProgramCache::destroyInstance();
        context->clearCurrent();
    }
};

void BM_CachedUniform4fHit(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.program->setUniformLocationWith4f(stage.location, 1.0f, 0.5f, 0.25f, 1.0f);
    }
}

void BM_BareUniform4f(benchmark::State& state) {
    Stage stage;
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (auto _ : state) {
        gl.glUniform4f(stage.location, 1.0f, 0.5f, 0.25f, 1.0f);
    }
}

void BM_CachedUniform4fChanging(benchmark::State& state) {
    Stage stage;
    float red = 0.0f;
    for (auto _ : state) {
        red = red == 0.0f ? 1.0f : 0.0f;
        stage.program->setUniformLocationWith4f(stage.location, red, 0.5f, 0.25f, 1.0f);
    }
}

}  // namespace

BENCHMARK(BM_CachedUniform4fHit);
BENCHMARK(BM_BareUniform4f);
BENCHMARK(BM_CachedUniform4fChanging);
