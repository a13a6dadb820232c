// One scheduler tick with 10,000 per-frame entries and 10,000 timers, next to a plain loop over the
// same 20,000 calls held in a std::vector<std::function<void(float)>>. The allocator is counted, so
// the report shows how many allocations a steady tick makes.

#include "engine/base/Scheduler.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

extern "C" void* malloc(size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

extern "C" void free(void* block) noexcept {
    __libc_free(block);
}

namespace {

constexpr int kTargets = 10000;
constexpr float kFrame = 1.0f / 60;

class Target : public lumo2d::Ref {
public:
    void update(float dt) { m_total += dt; }
    void tick(float dt) { m_total += dt; }
    float total() const { return m_total; }

private:
    float m_total = 0;
};

constexpr int kCountedTicks = 1000;

// Counted outside the timed loop, so nothing of the benchmark library's own bookkeeping is included.
void countAllocations(benchmark::State& state, const std::function<void()>& tick) {
    const long before = g_allocations.load();
    for (int i = 0; i < kCountedTicks; ++i) {
        tick();
    }
    state.counters["allocs/tick"] = static_cast<double>(g_allocations.load() - before) / kCountedTicks;
}

void BM_SchedulerTick(benchmark::State& state) {
    const long beforeSetup = g_allocations.load();
    std::vector<std::unique_ptr<Target>> targets;
    lumo2d::Scheduler scheduler;
    for (int i = 0; i < kTargets; ++i) {
        targets.push_back(std::make_unique<Target>());
        scheduler.scheduleUpdate(targets.back().get(), i % 3 - 1, false);  // all three lists
        scheduler.schedule(static_cast<lumo2d::SEL_SCHEDULE>(&Target::tick), targets.back().get(), 0, false);
    }
    scheduler.update(kFrame);  // the first tick starts the timers' clocks
    state.counters["allocs/setup"] = static_cast<double>(g_allocations.load() - beforeSetup);  // the counter counts
    for (auto _ : state) {
        scheduler.update(kFrame);
    }
    countAllocations(state, [&scheduler] { scheduler.update(kFrame); });
    benchmark::DoNotOptimize(targets.front()->total());
    scheduler.unscheduleAll();
}
BENCHMARK(BM_SchedulerTick);

void BM_FunctionVectorLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::function<void(float)>> calls;
    for (int i = 0; i < kTargets; ++i) {
        targets.push_back(std::make_unique<Target>());
        Target* target = targets.back().get();
        calls.emplace_back([target](float dt) { target->update(dt); });
        calls.emplace_back([target](float dt) { target->tick(dt); });
    }
    auto runAll = [&calls] {
        for (const auto& call : calls) {
            call(kFrame);
        }
    };
    for (auto _ : state) {
        runAll();
    }
    countAllocations(state, runAll);
    benchmark::DoNotOptimize(targets.front()->total());
}
BENCHMARK(BM_FunctionVectorLoop);

}  // namespace
