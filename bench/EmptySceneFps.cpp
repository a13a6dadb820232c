// Frames per second of an empty 1280x720 scene drawn headless on the EGL surfaceless context
// (llvmpipe, two threads), each frame finished with glFinish; next to it, a bare glClear + glFinish
// loop on the same context in the same run.

#include "bench/HeadlessDirector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using Stage = bench::HeadlessDirector;

void BM_EmptySceneFrame(benchmark::State& state) {
    Stage stage(1280, 720);
    for (auto _ : state) {
        stage.director->mainLoop();
        stage.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareClearFinish(benchmark::State& state) {
    Stage stage(1280, 720);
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
