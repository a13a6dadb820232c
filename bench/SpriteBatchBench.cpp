// Frame time of 10,000 sprites of one 20x20 cell of the test sheet in one sprite batch node, on a
// 1280x720 headless Mesa view (llvmpipe, two threads), each frame finished with glFinish:
// - every sprite moved every frame;
// - a reorder storm: every sprite's z-order changed every frame, nothing moved;
// - the GL ceiling in the same run: the same 10,000 quads moved by a plain loop, sent with one
//   glBufferData and drawn with one glDrawElements by the same program, texture and blending.

#include "bench/HeadlessDirector.h"
#include "bench/QuadCeiling.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSprites = 10000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const lumo2d::Rect kCell(128, 64, 20, 20);  // "dot.png" of the sheet

std::string sheetPath() {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    return std::string(data != nullptr ? data : LUMORA_SOURCE_DIR "/tests/data") + "/sprites/sheet.png";
}

// Where sprite i stands in frame `frame`: spread over the view, drifting right and up, wrapping.
lumo2d::Vec2 place(int i, int64_t frame) {
    const int64_t x = (i * 37 + frame * (1 + i % 5)) % kWidth;
    const int64_t y = (i * 53 + frame * (1 + i % 3)) % kHeight;
    return lumo2d::Vec2(static_cast<float>(x), static_cast<float>(y));
}

// The view with a scene holding one batch of 10,000 sprites.
struct SpriteStage : bench::HeadlessDirector {
    SpriteStage() : HeadlessDirector(kWidth, kHeight) {
        director->setProjection(lumo2d::Director::Projection::_2D);
        lumo2d::Texture2D* sheet = director->getTextureCache()->addImage(sheetPath());
        if (sheet == nullptr) {
            throw std::runtime_error("no sheet at " + sheetPath());
        }
        batch = lumo2d::SpriteBatchNode::createWithTexture(sheet, kSprites);
        for (int i = 0; i < kSprites; ++i) {
            lumo2d::Sprite* sprite = lumo2d::Sprite::createWithTexture(sheet, kCell);
            sprite->setPosition(place(i, 0));
            batch->addChild(sprite);
            sprites.push_back(sprite);
        }
        auto* scene = lumo2d::Scene::create();
        scene->addChild(batch);
        run(scene);
        frame();
    }

    void frame() {
        director->mainLoop();
        finish();
    }

    lumo2d::SpriteBatchNode* batch = nullptr;
    std::vector<lumo2d::Sprite*> sprites;
};

void BM_BatchOf10000Moving(benchmark::State& state) {
    SpriteStage stage;
    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kSprites; ++i) {
            stage.sprites[static_cast<size_t>(i)]->setPosition(place(i, frame));
        }
        stage.frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BatchOf10000ReorderStorm(benchmark::State& state) {
    SpriteStage stage;
    uint32_t seed = 98;
    for (auto _ : state) {
        for (lumo2d::Sprite* sprite : stage.sprites) {
            seed = seed * 1664525u + 1013904223u;
            const int z = static_cast<int>(seed >> 25);  // 0..127
            stage.batch->reorderChild(sprite, z == sprite->getLocalZOrder() ? z + 128 : z);
        }
        stage.frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GlCeiling10000Quads(benchmark::State& state) {
    SpriteStage stage;
    lumo2d::TextureAtlas* atlas = stage.batch->getTextureAtlas();
    std::vector<lumo2d::V3F_C4B_T2F_Quad> quads(atlas->getQuads(), atlas->getQuads() + atlas->getTotalQuads());
    const bench::QuadCeiling ceiling(kSprites, stage.batch->getGLProgramState()->getGLProgram(),
                                     stage.batch->getTexture()->getName(), stage.batch->getBlendFunc(),
                                     bench::QuadCeiling::Upload::BufferData);

    int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kSprites; ++i) {
            const lumo2d::Vec2 at = place(i, frame);
            lumo2d::V3F_C4B_T2F_Quad& quad = quads[static_cast<size_t>(i)];
            const float x1 = at.x - kCell.size.width / 2, y1 = at.y - kCell.size.height / 2;
            const float x2 = x1 + kCell.size.width, y2 = y1 + kCell.size.height;
            quad.bl.vertices = lumo2d::Vec3(x1, y1, 0);
            quad.br.vertices = lumo2d::Vec3(x2, y1, 0);
            quad.tl.vertices = lumo2d::Vec3(x1, y2, 0);
            quad.tr.vertices = lumo2d::Vec3(x2, y2, 0);
        }
        ceiling.draw(quads);
        stage.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BatchOf10000Moving)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BatchOf10000ReorderStorm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlCeiling10000Quads)->Unit(benchmark::kMicrosecond)->UseRealTime();
