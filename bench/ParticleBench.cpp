// Frame time of one particle system holding 16,384 live particles (the most 16-bit indices reach)
// on a 1280x720 headless Mesa view (llvmpipe, two threads), each frame finished with glFinish:
// - the system: the radius-mode test description circling around the view's centre, every
//   particle stepped, its quad rewritten and uploaded, then drawn through the renderer;
// - the step alone (update without drawing);
// - the GL ceiling in the same run: the same 16,384 quads sent with one glBufferSubData and drawn
//   with one glDrawElements by the same program, texture and blending.
// CPU time is the main thread's; the wall time is mostly llvmpipe rasterising.

#include "bench/HeadlessDirector.h"
#include "bench/QuadCeiling.h"
#include "engine/2d/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kParticles = lumo2d::ParticleSystemQuad::MAX_PARTICLES;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::string particleFolder() {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    return std::string(data != nullptr ? data : LUMORA_SOURCE_DIR "/tests/data") + "/particles/";
}

// A system whose quads the ceiling can copy.
struct BenchParticles : lumo2d::ParticleSystemQuad {
    static BenchParticles* create(const std::string& filename) {
        auto* system = new BenchParticles();
        if (!system->initWithFile(filename)) {
            delete system;
            return nullptr;
        }
        system->autorelease();
        return system;
    }
    const lumo2d::V3F_C4B_T2F_Quad* quads() const { return m_quads; }
};

// The view with a scene holding one system whose pool is full of long-lived particles.
struct ParticleStage : bench::HeadlessDirector {
    ParticleStage() : HeadlessDirector(kWidth, kHeight) {
        director->setProjection(lumo2d::Director::Projection::_2D);
        std::srand(1);
        lumo2d::FileUtils::getInstance()->addSearchPath(particleFolder(), true);
        system = BenchParticles::create("radius.plist");
        if (system == nullptr || system->getTexture() == nullptr) {
            throw std::runtime_error("no particle description in " + particleFolder());
        }
        system->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        system->setPosVar(lumo2d::Vec2(300, 200));
        system->setTotalParticles(kParticles);
        system->setLife(10000);
        system->setLifeVar(0);
        system->setEmissionRate(1e9f);
        auto* scene = lumo2d::Scene::create();
        scene->addChild(system);
        run(scene);
        for (int i = 0; i < 100 && system->getParticleCount() < kParticles; ++i) {
            frame();
        }
        if (system->getParticleCount() != kParticles) {
            throw std::runtime_error("the pool did not fill");
        }
    }

    void frame() {
        director->mainLoop();
        finish();
    }

    BenchParticles* system = nullptr;
};

void BM_ParticleSystemOf16384(benchmark::State& state) {
    ParticleStage stage;
    for (auto _ : state) {
        stage.frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The step alone: every particle moved and its quad written, then the one upload.
void BM_ParticleStepOf16384(benchmark::State& state) {
    ParticleStage stage;
    for (auto _ : state) {
        stage.system->update(1.0f / 60);
    }
}

void BM_GlCeiling16384Quads(benchmark::State& state) {
    ParticleStage stage;
    // The system's quads, moved from its space to the view's as the renderer moves them.
    std::vector<lumo2d::V3F_C4B_T2F_Quad> quads(stage.system->quads(), stage.system->quads() + kParticles);
    const lumo2d::Vec2 at = stage.system->getPosition();
    for (lumo2d::V3F_C4B_T2F_Quad& quad : quads) {
        for (lumo2d::V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            vertex->vertices.x += at.x;
            vertex->vertices.y += at.y;
        }
    }
    const bench::QuadCeiling ceiling(kParticles, stage.system->getGLProgramState()->getGLProgram(),
                                     stage.system->getTexture()->getName(), stage.system->getBlendFunc(),
                                     bench::QuadCeiling::Upload::BufferSubData);
    for (auto _ : state) {
        ceiling.draw(quads);
        stage.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ParticleSystemOf16384)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ParticleStepOf16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlCeiling16384Quads)->Unit(benchmark::kMicrosecond)->UseRealTime();
