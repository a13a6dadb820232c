// Mat4 product (three-operand and in place) and transformPoint, next to GLM's mat4 * mat4.

#include "engine/base/Mat4.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

namespace {

// Times matrix products and a point transform on fixed inputs; both matrix types are filled from
// the same sixteen-value ramp, so the two libraries multiply equal numbers.
lumo2d::Mat4 sample(float base) {
    lumo2d::Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = base + 0.01f * static_cast<float>(i);
    }
    return m;
}

glm::mat4 sampleGlm(float base) {
    glm::mat4 g;
    for (int i = 0; i < 16; ++i) {
        // GLM indexes column first, so i = 6 goes to g[1][2], the seventh float in storage, as
        // m[6] is in sample.
        g[i / 4][i % 4] = base + 0.01f * static_cast<float>(i);
    }
    return g;
}

void BM_Mat4Multiply(benchmark::State& state) {
    lumo2d::Mat4 a = sample(0.5f), b = sample(-0.25f), dst;
    for (auto _ : state) {
        // Makes the compiler assume the inputs may have changed, so it can't compute the product
        // once outside the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        lumo2d::Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
    }
}

void BM_Mat4MultiplyInPlace(benchmark::State& state) {
    lumo2d::Mat4 a = sample(0.5f);
    lumo2d::Mat4 b;
    lumo2d::Mat4::createRotationX(0.1f, &b);  // a rotation keeps the values bounded
    for (auto _ : state) {
        benchmark::DoNotOptimize(b);
        // Each product feeds the next pass and so must wait for the one before, unlike the
        // three-operand loop.
        a.multiply(b);
        benchmark::DoNotOptimize(a);
    }
}

void BM_Mat4TransformPoint(benchmark::State& state) {
    const lumo2d::Mat4 m = sample(0.5f);
    lumo2d::Vec3 p(1, 2, 3), out;
    for (auto _ : state) {
        // An opaque p is enough to force a new transform each pass, though m stays constant.
        benchmark::DoNotOptimize(p);
        m.transformPoint(p, &out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_GlmMat4Multiply(benchmark::State& state) {
    glm::mat4 a = sampleGlm(0.5f), b = sampleGlm(-0.25f), dst;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        dst = a * b;
        benchmark::DoNotOptimize(dst);
    }
}

}  // namespace

BENCHMARK(BM_Mat4Multiply);
BENCHMARK(BM_Mat4MultiplyInPlace);
BENCHMARK(BM_Mat4TransformPoint);
BENCHMARK(BM_GlmMat4Multiply);
