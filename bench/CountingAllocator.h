#pragma once
// Counts every malloc, calloc and realloc of the program (new goes through malloc). Include it in one
// benchmark program only once: it replaces the C allocator's entry points.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <functional>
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

constexpr int kCountedTicks = 1000;

// Counted outside the timed loop, so nothing of the benchmark library's own bookkeeping is included.
void countAllocations(benchmark::State& state, const std::function<void()>& tick) {
    const long before = g_allocations.load();
    for (int i = 0; i < kCountedTicks; ++i) {
        tick();
    }
    state.counters["allocs/tick"] = static_cast<double>(g_allocations.load() - before) / kCountedTicks;
}

// Times a plain loop over the calls, then counts what one pass allocates.
void timeCallLoop(benchmark::State& state, const std::vector<std::function<void(float)>>& calls, float dt) {
    auto runAll = [&calls, dt] {
        for (const auto& call : calls) {
            call(dt);
        }
    };
    for (auto _ : state) {
        runAll();
    }
    countAllocations(state, runAll);
}

}  // namespace
