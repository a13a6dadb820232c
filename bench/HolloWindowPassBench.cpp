// A window's drawing through the Hollo3D render engine on the headless Mesa context: Begin2D, 300
// DrawTexture2D quads (eight 140 x 190 card-sized textures in turn, a 20 x 15 grid on a 1280 x 720
// target record), EndDraw, then glFinish. Each quad is one draw call, as every widget image is.
// The CPU column is the main thread's: the engine's work and the GL calls, not llvmpipe's
// rasterising.
//
// LUMORA_BENCH_FRAMES=N draws N passes and exits without timing, for a GL trace of the same frames
// (bench/hollo_window_pass_vs_apitrace.sh).

#include "bench/HolloHeadlessEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/SFrameBuffer.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr int kTextures = 8;

struct WindowPass : bench::HolloHeadlessEngine {
    WindowPass()
        : HolloHeadlessEngine(kWidth, kHeight, SFrameBuffer::FBO_COLOR_BUFFER | SFrameBuffer::FBO_DEPTH_BUFFER) {
        for (int i = 0; i < kTextures; ++i) {
            textures.emplace_back(Hollo3D::CTexture::CreateColorTarget(140, 190));
        }
        projection = glm::ortho(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 1.0f);
        const float cellWidth = float(kWidth) / kColumns;
        const float cellHeight = float(kHeight) / kRows;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Hollo3D::Matrix4 m = glm::translate(Hollo3D::Matrix4(1.0f),
                                                    Hollo3D::Vector3(column * cellWidth, row * cellHeight, 0.0f));
                quads.push_back(glm::scale(m, Hollo3D::Vector3(cellWidth / 140.0f, cellHeight / 190.0f, 1.0f)));
            }
        }
    }
    ~WindowPass() { textures.clear(); }

    void frame() {
        engine->Begin2D(projection);
        const Hollo3D::Vector4 white(1.0f);
        for (size_t i = 0; i < quads.size(); ++i) {
            engine->DrawTexture2D(textures[i % kTextures].get(), quads[i], white, nullptr);
        }
        engine->EndDraw();
        finish();
    }

    std::vector<std::unique_ptr<Hollo3D::CTexture>> textures;
    std::vector<Hollo3D::Matrix4> quads;
    Hollo3D::Matrix4 projection{1.0f};
};

void BM_WindowPass300Quads(benchmark::State& state) {
    WindowPass pass;
    pass.frame();
    for (auto _ : state) {
        pass.frame();
    }
    state.counters["quads"] = static_cast<double>(pass.quads.size());
    state.counters["per_quad"] = benchmark::Counter(static_cast<double>(state.iterations() * pass.quads.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_WindowPass300Quads)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (const char* frames = std::getenv("LUMORA_BENCH_FRAMES")) {
        WindowPass pass;
        for (int i = std::atoi(frames); i > 0; --i) {
            pass.frame();
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
