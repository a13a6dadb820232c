// CPU time per frame of a 1280x720 headless Mesa view (llvmpipe, two threads) showing 50 panels in
// a 10x5 grid, each with a solid background and two coloured layers that overhang it, clipping by
// stencil, by scissor or not at all (argument 0, 1, 2). Each frame ends with glFinish; the CPU
// column is the main thread's: the engine's work and the GL calls, not llvmpipe's rasterising.
//
// LUMORA_BENCH_FRAMES=N draws N frames of one kind (LUMORA_BENCH_CLIPPING, 0 by default) and exits
// without timing, for a GL trace of the same frames: apitrace trace --api egl, then eglretrace -b.

#include "bench/HeadlessDirector.h"
#include "engine/2d/LayerColor.h"
#include "engine/ui/Layout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kColumns = 10;
constexpr int kRows = 5;

struct PanelStage : bench::HeadlessDirector {
    // clipping: 0 stencil, 1 scissor, 2 none.
    explicit PanelStage(int clipping) : HeadlessDirector(kWidth, kHeight) {
        director->setProjection(lumo2d::Director::Projection::_2D);
        auto* scene = lumo2d::Scene::create();
        const float width = static_cast<float>(kWidth) / kColumns;
        const float height = static_cast<float>(kHeight) / kRows;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                auto* panel = lumo2d::ui::Layout::create();
                panel->setContentSize(lumo2d::Size(width - 8, height - 8));
                panel->setPosition(lumo2d::Vec2(column * width + 4, row * height + 4));
                panel->setBackGroundColor(lumo2d::Color3B(40, 40, static_cast<uint8_t>(80 + row * 30)));
                panel->setBackGroundColorType(lumo2d::ui::Layout::BackGroundColorType::SOLID);
                if (clipping < 2) {
                    panel->setClippingEnabled(true);
                    panel->setClippingType(clipping == 0 ? lumo2d::ui::Layout::ClippingType::STENCIL
                                                         : lumo2d::ui::Layout::ClippingType::SCISSOR);
                }
                for (int i = 0; i < 2; ++i) {
                    auto* layer = lumo2d::LayerColor::create();
                    layer->initWithColor(lumo2d::Color4B(255, static_cast<uint8_t>(120 * i), 0, 200), width, 40);
                    layer->setPosition(lumo2d::Vec2(-20.0f + 30 * i, 20.0f + 50 * i));
                    panel->addChild(layer);
                }
                scene->addChild(panel);
            }
        }
        run(scene);
        frame();
    }

    void frame() {
        director->mainLoop();
        finish();
    }
};

void BM_FiftyPanels(benchmark::State& state) {
    PanelStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage.frame();
    }
    state.SetLabel(state.range(0) == 0 ? "stencil" : state.range(0) == 1 ? "scissor" : "no clipping");
}

}  // namespace

BENCHMARK(BM_FiftyPanels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (const char* frames = std::getenv("LUMORA_BENCH_FRAMES")) {
        const char* clipping = std::getenv("LUMORA_BENCH_CLIPPING");
        PanelStage stage(clipping != nullptr ? std::atoi(clipping) : 0);
        for (int i = std::atoi(frames); i > 0; --i) {
            stage.frame();
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
