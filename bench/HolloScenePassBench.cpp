// The engine's 3D test scene drawn by the Hollo3D render engine on the headless Mesa context, one
// RenderSceneFrame into a 1280 x 720 record and glFinish per frame: plain, with a 1024 x 1024
// shadow map, and with the water's 640 x 360 reflection and refraction.
//
// LUMORA_BENCH_FRAMES=N LUMORA_BENCH_MODE=plain|shadow|water draws N frames of one variant and
// exits without timing, for a GL trace of the same frames.

#include "bench/HolloHeadlessEngine.h"
#include "engine/platform/FileUtils.h"
#include "game3d/scene/CScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kSceneBenchWidth = 1280;
constexpr int kSceneBenchHeight = 720;

enum class Variant { Plain, Shadow, Water };

struct ScenePass : bench::HolloHeadlessEngine {
    explicit ScenePass(Variant variant)
        : HolloHeadlessEngine(
              kSceneBenchWidth, kSceneBenchHeight,
              SFrameBuffer::FBO_COLOR_BUFFER | SFrameBuffer::FBO_DEPTH_BUFFER | SFrameBuffer::FBO_STENCIL) {
        lumo2d::FileUtils::getInstance()->addSearchPath((plat::Bundle::main().bundlePath() / "res_tavro").string() +
                                                        "/");
        scene = std::make_unique<Hollo3D::CScene>();
        scene->Init();
        scene->BuildTestScene();
        scene->m_camera.SetViewport(0, 0, kSceneBenchWidth, kSceneBenchHeight);
        scene->m_light.m_bShadow = variant == Variant::Shadow;
        if (variant == Variant::Shadow) {
            engine->InitShadowMap(1024, 1024);
        }
        if (variant == Variant::Water) {
            engine->InitMirror(false, kSceneBenchWidth / 2, kSceneBenchHeight / 2);
        } else {
            scene->m_water.m_bReflection = 0;
            scene->m_water.m_bRefraction = 0;
        }
        scene->Update(0.0f);
    }
    ~ScenePass() { scene.reset(); }

    void frame() {
        engine->RenderSceneFrame(scene.get());
        finish();
    }

    std::unique_ptr<Hollo3D::CScene> scene;
};

void runScenePass(benchmark::State& state, Variant variant) {
    ScenePass pass(variant);
    pass.frame();
    for (auto _ : state) {
        pass.frame();
    }
}

void BM_ScenePlain(benchmark::State& state) {
    runScenePass(state, Variant::Plain);
}
void BM_SceneShadowMap(benchmark::State& state) {
    runScenePass(state, Variant::Shadow);
}
void BM_SceneWater(benchmark::State& state) {
    runScenePass(state, Variant::Water);
}

}  // namespace

BENCHMARK(BM_ScenePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneShadowMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneWater)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (const char* frames = std::getenv("LUMORA_BENCH_FRAMES")) {
        const char* mode = std::getenv("LUMORA_BENCH_MODE");
        Variant variant = Variant::Plain;
        if (mode != nullptr && std::strcmp(mode, "shadow") == 0) {
            variant = Variant::Shadow;
        } else if (mode != nullptr && std::strcmp(mode, "water") == 0) {
            variant = Variant::Water;
        }
        ScenePass pass(variant);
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
