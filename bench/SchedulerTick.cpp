// One scheduler tick with 10,000 per-frame entries and 10,000 timers, next to a plain loop over the
// same 20,000 calls held in a std::vector<std::function<void(float)>>. The allocator is counted, so
// the report shows how many allocations a steady tick makes.

#include "bench/CountingAllocator.h"
#include "engine/base/Scheduler.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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
    timeCallLoop(state, calls, kFrame);
    benchmark::DoNotOptimize(targets.front()->total());
}
BENCHMARK(BM_FunctionVectorLoop);

}  // namespace
