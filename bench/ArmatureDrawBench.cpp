// Frame time of 50 armatures of 30 skins each (1,500 quads) playing a looping movement on a 1280x720
// headless Mesa view (llvmpipe, two threads), each frame (update, visit, render) finished with
// glFinish:
// - every skin's frame on one sheet: consecutive quads share their material and batch together;
// - the frames spread over three sheets, the sheet changing from one bone to the next (the sheets
//   fit one atlas, so the skins still batch together);
// - the GL ceiling in the same run: the same 1,500 quads sent with one glBufferData and drawn with
//   one glDrawElements by the same program, texture and blending, after clearing colour and depth;
//   and the same after clearing colour alone, which is all the engine's frame clears when nothing
//   in it tests depth.
// Draw calls are the renderer's batches of the last frame. CPU time is the main thread's.

#include "bench/HeadlessDirector.h"
#include "bench/QuadCeiling.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Value.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/Skin.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lumostudio;

constexpr int kArmatures = 50;
constexpr int kSkins = 30;
constexpr int kColumns = 6;  // skins of one armature, in rows of six
constexpr int kCell = 12;    // skin pitch inside an armature
constexpr int kSkinSize = 10;
constexpr int kMovementFrames = 60;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSheetSize = 64;

std::string partName(int i) {
    return "part" + std::to_string(i) + ".png";
}

// A flat-coloured sheet holding every part's 10x10 frame.
lumo2d::Texture2D* makeSheet(uint8_t red) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSheetSize * kSheetSize * 4));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = red;
        pixels[i + 1] = 128;
        pixels[i + 2] = 64;
        pixels[i + 3] = 255;
    }
    auto* texture = new lumo2d::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), lumo2d::Texture2D::PixelFormat::RGBA8888, kSheetSize,
                          kSheetSize, lumo2d::Size(kSheetSize, kSheetSize));
    texture->autorelease();
    return texture;
}

// Frames of the parts i with i % sheets.size() == which, on that sheet.
void registerFrames(lumo2d::Texture2D* sheet, int which, int sheets) {
    lumo2d::ValueMap frames;
    for (int i = which; i < kSkins; i += sheets) {
        const int cell = i % 25;
        lumo2d::ValueMap frame;
        frame["x"] = lumo2d::Value(static_cast<float>(cell % 5 * 12));
        frame["y"] = lumo2d::Value(static_cast<float>(cell / 5 * 12));
        frame["width"] = lumo2d::Value(static_cast<float>(kSkinSize));
        frame["height"] = lumo2d::Value(static_cast<float>(kSkinSize));
        frame["offsetX"] = lumo2d::Value(0.0f);
        frame["offsetY"] = lumo2d::Value(0.0f);
        frame["originalWidth"] = lumo2d::Value(kSkinSize);
        frame["originalHeight"] = lumo2d::Value(kSkinSize);
        frames[partName(i)] = lumo2d::Value(std::move(frame));
    }
    lumo2d::ValueMap dictionary;
    dictionary["frames"] = lumo2d::Value(std::move(frames));
    lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dictionary, sheet);
}

FrameData* swayFrame(int bone, int at, float turn) {
    auto* frame = new FrameData();
    frame->skewX = -turn;
    frame->skewY = turn;
    frame->x = static_cast<float>(bone % 3);
    frame->frameIndex = at;
    frame->duration = kMovementFrames / 2;
    frame->displayIndex = 0;
    return frame;
}

// kSkins top-level bones in a grid, each showing its part and swaying back and forth.
void registerArmature(const std::string& name) {
    auto* armature = new ArmatureData();
    armature->name = name;
    armature->version = 1.0f;
    auto* movement = new MovementData();
    movement->name = "sway";
    movement->duration = kMovementFrames;
    movement->loop = true;
    for (int i = 0; i < kSkins; ++i) {
        auto* bone = new BoneData();
        bone->name = "bone" + std::to_string(i);
        bone->x = static_cast<float>(i % kColumns * kCell);
        bone->y = static_cast<float>(i / kColumns * kCell);
        bone->zOrder = i;
        auto* display = new SpriteDisplayData();
        display->displayName = partName(i);
        bone->addDisplayData(display);
        display->release();
        armature->addBoneData(bone);

        auto* track = new MovementBoneData();
        track->name = bone->name;
        track->duration = kMovementFrames;
        for (auto [at, turn] :
             {std::pair{0, -0.3f}, std::pair{kMovementFrames / 2, 0.3f}, std::pair{kMovementFrames, -0.3f}}) {
            FrameData* frame = swayFrame(i, at, turn);
            track->addFrameData(frame);
            frame->release();
        }
        movement->addMovementBoneData(track);
        track->release();
        bone->release();
    }
    auto* animation = new AnimationData();
    animation->name = name;
    animation->addMovement(movement);
    movement->release();
    ArmatureDataManager::getInstance()->addArmatureData(name, armature);
    ArmatureDataManager::getInstance()->addAnimationData(name, animation);
    armature->release();
    animation->release();
}

// The view with a scene of kArmatures armatures whose parts come from `sheets` sheets.
struct ArmatureStage : bench::HeadlessDirector {
    explicit ArmatureStage(int sheets) : HeadlessDirector(kWidth, kHeight) {
        director->setProjection(lumo2d::Director::Projection::_2D);
        for (int s = 0; s < sheets; ++s) {
            registerFrames(makeSheet(static_cast<uint8_t>(80 * (s + 1))), s, sheets);
        }
        registerArmature("bench_skins");
        auto* scene = lumo2d::Scene::create();
        for (int i = 0; i < kArmatures; ++i) {
            Armature* armature = Armature::create("bench_skins");
            if (armature == nullptr) {
                throw std::runtime_error("the armature was not built");
            }
            armature->setPosition(static_cast<float>(20 + i % 10 * 120), static_cast<float>(40 + i / 10 * 130));
            armature->getAnimation()->play("sway", 0, 1);
            scene->addChild(armature);
            armatures.push_back(armature);
        }
        run(scene);
        frame();
        frame();
    }

    ~ArmatureStage() {
        lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
        ArmatureDataManager::destroyInstance();
    }

    void frame() {
        director->mainLoop();
        finish();
    }

    int64_t drawCalls() const { return director->getRenderer()->getDrawnBatches(); }

    // What the skins submitted last, in view coordinates.
    std::vector<lumo2d::V3F_C4B_T2F_Quad> quads() const {
        std::vector<lumo2d::V3F_C4B_T2F_Quad> all;
        for (Armature* armature : armatures) {
            const lumo2d::Mat4 toView = armature->getNodeToWorldTransform();
            for (const auto& [name, bone] : armature->getBoneDic()) {
                auto* skin = dynamic_cast<Skin*>(bone->getDisplayRenderNode());
                if (skin == nullptr) {
                    continue;
                }
                lumo2d::V3F_C4B_T2F_Quad quad = skin->getQuad();
                for (lumo2d::V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
                    toView.transformPoint(&vertex->vertices);
                }
                all.push_back(quad);
            }
        }
        return all;
    }

    std::vector<Armature*> armatures;
};

void report(benchmark::State& state, const ArmatureStage& stage) {
    state.counters["draw calls"] = static_cast<double>(stage.drawCalls());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ArmaturesOnOneSheet(benchmark::State& state) {
    ArmatureStage stage(1);
    for (auto _ : state) {
        stage.frame();
    }
    report(state, stage);
}

void BM_ArmaturesOnThreeSheets(benchmark::State& state) {
    ArmatureStage stage(3);
    for (auto _ : state) {
        stage.frame();
    }
    report(state, stage);
}

void ceiling1500Quads(benchmark::State& state, GLbitfield clear) {
    ArmatureStage stage(1);
    const std::vector<lumo2d::V3F_C4B_T2F_Quad> quads = stage.quads();
    if (quads.size() != static_cast<size_t>(kArmatures * kSkins)) {
        state.SkipWithError("not every skin was shown");
        return;
    }
    auto* skin = static_cast<Skin*>(stage.armatures.front()->getBone("bone0")->getDisplayRenderNode());
    const bench::QuadCeiling ceiling(static_cast<int>(quads.size()), skin->getGLProgramState()->getGLProgram(),
                                     skin->getTexture()->getName(), skin->getBlendFunc(),
                                     bench::QuadCeiling::Upload::BufferData);
    for (auto _ : state) {
        ceiling.draw(quads, clear);
        stage.finish();
    }
    state.counters["draw calls"] = 1;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GlCeiling1500Quads(benchmark::State& state) {
    ceiling1500Quads(state, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The same with the colour cleared alone, as a frame that never tests depth needs.
void BM_GlColourClearCeiling1500Quads(benchmark::State& state) {
    ceiling1500Quads(state, GL_COLOR_BUFFER_BIT);
}

}  // namespace

BENCHMARK(BM_ArmaturesOnOneSheet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ArmaturesOnThreeSheets)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlCeiling1500Quads)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlColourClearCeiling1500Quads)->Unit(benchmark::kMicrosecond)->UseRealTime();
