// Frames per second of an empty 1280x720 scene drawn headless on the EGL surfaceless context
// (llvmpipe, two threads), each frame finished with glFinish; next to it, a bare glClear + glFinish
// loop on the same context in the same run.

#include "bench/HeadlessGL.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr GLuint kDepth24Stencil8 = 0x88F0;

struct Stage {
    lumo2d::LMEAGLView* eaglView = nullptr;
    lumo2d::Director* director = nullptr;

    Stage() {
        eaglView = lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, 1280, 720), lumo2d::kEAGLColorFormatRGBA8,
                                                     kDepth24Stencil8);
        eaglView->layoutSubviews();
        director = lumo2d::Director::getInstance();
        director->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
        director->runWithScene(lumo2d::Scene::create());
        director->mainLoop();
    }
    ~Stage() {
        director->end();
        director->mainLoop();
    }
    void finish() const { eaglView->renderer()->context()->renderTarget().glFinish(); }
};

void BM_EmptySceneFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.director->mainLoop();
        stage.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareClearFinish(benchmark::State& state) {
    Stage stage;
    const auto& gl = plat::gl::api();
    for (auto _ : state) {
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stage.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareClearFinish)->Unit(benchmark::kMicrosecond)->UseRealTime();
