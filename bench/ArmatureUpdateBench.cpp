// Fifty armatures of thirty bones (one chain each) looping one movement, updated frame by frame
// without listeners: time per bone per frame and allocations per frame. Next to it, in the same run,
// the same chains composed with glm from the same key frames: the arithmetic ceiling.

#include "bench/CountingAllocator.h"
#include "bench/HeadlessDirector.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/BoneData.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace lumostudio;

// Both benchmarks work through 50 × 30 = 1,500 bones per frame, the figure the per-bone counter
// divides by.
constexpr int kArmatures = 50;
constexpr int kBones = 30;
// Used as the fixed iteration count of both benchmarks. In the glm loop, 600 steps of one frame
// make exactly ten passes over the 60-frame movement, so every part of it weighs equally.
constexpr int kFrames = 600;
constexpr int kMovementFrames = 60;
constexpr float kBenchFrame = 1.0f / 60;
constexpr const char* kChainName = "bench_chain";

// The values of key frame k (0 or 1) of bone i.
struct ChainKey {
    // The skews are in radians: the glm loop passes them straight to cos and sin.
    float x, y, skewX, skewY, scaleX, scaleY;
};

// Both benchmarks take their poses from here, so a change to these numbers reaches both. Bone 4,
// for example, goes from (14, 2) at key 0 to (16, -2) at key 1.
ChainKey chainKey(int bone, int k) {
    const float b = static_cast<float>(bone);
    return k == 0 ? ChainKey{10 + b, b * 0.5f, 0.1f, 0.1f, 1.0f, 1.0f}
                  : ChainKey{12 + b, -b * 0.5f, 0.4f, 0.3f, 1.2f, 0.9f};
}

// The caller owns the returned frame and must release it once a track has taken it.
FrameData* chainFrame(int bone, int k, int frameIndex) {
    auto* frame = new FrameData();
    const ChainKey key = chainKey(bone, k);
    frame->x = key.x;
    frame->y = key.y;
    frame->skewX = key.skewX;
    frame->skewY = key.skewY;
    frame->scaleX = key.scaleX;
    frame->scaleY = key.scaleY;
    frame->frameIndex = frameIndex;
    frame->duration = kMovementFrames / 2;
    return frame;
}

// One chain of kBones bones and one looping movement over them, registered under kChainName.
void registerChain() {
    // Each object made with new here is released as soon as its container has been given it, which
    // leaves the container as the owner.
    auto* armature = new ArmatureData();
    armature->name = kChainName;
    armature->version = 1.0f;
    auto* movement = new MovementData();
    movement->name = "loop";
    movement->duration = kMovementFrames;
    movement->loop = true;
    for (int i = 0; i < kBones; ++i) {
        auto* bone = new BoneData();
        bone->name = "bone" + std::to_string(i);
        // Bone 0 has no parent and is the root; each later bone hangs from the one before it, so
        // parents are added ahead of their children.
        bone->parentName = i == 0 ? "" : "bone" + std::to_string(i - 1);
        armature->addBoneData(bone);
        bone->release();

        auto* track = new MovementBoneData();
        track->name = bone->name;
        track->duration = kMovementFrames;
        // Out and back, the end frame repeating the first as the readers make it.
        for (auto [k, at] : {std::pair{0, 0}, std::pair{1, kMovementFrames / 2}, std::pair{0, kMovementFrames}}) {
            // Bone 4 gets x = 14 at frame 0, 16 at frame 30 and 14 again at frame 60, so the loop
            // closes without a jump.
            FrameData* frame = chainFrame(i, k, at);
            track->addFrameData(frame);
            frame->release();
        }
        movement->addMovementBoneData(track);
        track->release();
    }
    auto* animation = new AnimationData();
    animation->name = kChainName;
    animation->addMovement(movement);
    movement->release();

    ArmatureDataManager::getInstance()->addArmatureData(kChainName, armature);
    ArmatureDataManager::getInstance()->addAnimationData(kChainName, animation);
    armature->release();
    animation->release();
}

void setBoneFrameCounter(benchmark::State& state) {
    state.counters["per bone-frame"] =
        benchmark::Counter(static_cast<double>(kArmatures * kBones),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ArmatureUpdate(benchmark::State& state) {
    bench::HeadlessDirector stage(64, 64);
    registerChain();
    std::vector<Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        Armature* armature = Armature::create(kChainName);
        // This reference keeps the armature alive when the pool is cleared below; the release
        // after the counting pairs with it.
        armature->retain();
        armature->getAnimation()->play("loop", 0, 1);
        armatures.push_back(armature);
    }
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();

    // Shared by the timed loop and the allocation count, which carries on from the pose where the
    // timing stopped.
    const auto frame = [&armatures] {
        for (Armature* armature : armatures) {
            armature->update(kBenchFrame);
        }
    };
    for (auto _ : state) {
        frame();
    }
    setBoneFrameCounter(state);
    countAllocations(state, frame);

    for (Armature* armature : armatures) {
        armature->release();
    }
    // Each repetition runs this function again and registers the chain anew, so the manager goes
    // away at the end, after the armatures have been released.
    ArmatureDataManager::destroyInstance();
}

// The same chains: key frames lerped at the same progress, each bone's matrix from its skew and
// scale, composed onto its parent's.
void BM_GlmChainCeiling(benchmark::State& state) {
    // The buffers are sized before the timing starts, so a frame only overwrites them and
    // allocates nothing.
    std::vector<glm::mat4> world(static_cast<size_t>(kArmatures * kBones));
    std::vector<ChainKey> from(kBones);
    std::vector<ChainKey> to(kBones);
    for (int i = 0; i < kBones; ++i) {
        from[static_cast<size_t>(i)] = chainKey(i, 0);
        to[static_cast<size_t>(i)] = chainKey(i, 1);
    }
    float currentFrame = 0;
    const auto frame = [&] {
        // Wraps 59 + 1 to 0, so frame 60 is never evaluated; its pose equals that of frame 0.
        currentFrame = std::fmod(currentFrame + 1, static_cast<float>(kMovementFrames));
        const float half = kMovementFrames / 2.0f;
        // Progress rises and falls: 0.5 at frame 15, 1 at frame 30, 0.5 again at frame 45. One
        // pair of keys therefore serves both halves of the movement.
        const float p = currentFrame < half ? currentFrame / half : (kMovementFrames - currentFrame) / half;
        for (int a = 0; a < kArmatures; ++a) {
            // Starts again from identity for each armature, so no chain builds on the previous
            // one.
            glm::mat4 parent(1.0f);
            for (int i = 0; i < kBones; ++i) {
                const ChainKey& f = from[static_cast<size_t>(i)];
                const ChainKey& t = to[static_cast<size_t>(i)];
                const float skewX = f.skewX + p * (t.skewX - f.skewX);
                const float skewY = f.skewY + p * (t.skewY - f.skewY);
                const float scaleX = f.scaleX + p * (t.scaleX - f.scaleX);
                const float scaleY = f.scaleY + p * (t.scaleY - f.scaleY);
                glm::mat4 local(1.0f);
                // glm indexes column first: skewY turns the x axis, skewX the y axis, and column 3
                // holds the position. With equal skews and unit scale, as at key 0, this is a
                // plain rotation by 0.1.
                local[0][0] = std::cos(skewY) * scaleX;
                local[0][1] = std::sin(skewY) * scaleX;
                local[1][0] = -std::sin(skewX) * scaleY;
                local[1][1] = std::cos(skewX) * scaleY;
                local[3][0] = f.x + p * (t.x - f.x);
                local[3][1] = f.y + p * (t.y - f.y);
                // The parent stands on the left, so the local transform applies first. The product
                // then serves as the parent of bone i + 1, which is why the bones must run in
                // ascending order.
                parent = parent * local;
                world[static_cast<size_t>(a * kBones + i)] = parent;
            }
        }
        // Makes the matrices count as used, so the optimiser cannot drop the work that writes
        // them.
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        frame();
    }
    setBoneFrameCounter(state);
    countAllocations(state, frame);
}

}  // namespace

BENCHMARK(BM_ArmatureUpdate)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlmChainCeiling)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);
