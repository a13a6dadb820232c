// The display path of the screen-box transmitter over loopback: 1280x720 JPEG frames produced at
// 60 frames/s by two threads (30 each) are handed to sendImageWithData(); the transmitter's
// latest-frame buffer and MJPEG server carry them to a fake box that pulls the stream and counts
// whole frames. Counters: frames/s reaching the box, frames produced, and frames dropped on the
// way (the buffer keeps only the newest while a write is in flight).

#include "bench/Pictures.h"
#include "bench/ScreenBoxDisplay.h"
#include "platform/core/Clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void ScreenBoxFramesFromTwoThreads(benchmark::State& state) {
    const double seconds = double(state.range(0));
    const auto jpeg = bench::pictureOf(1280, 720);
    bench::ScreenBoxDisplay display;
    auto& box = display.box;
    auto& transmitter = display.transmitter;
    box.setKeepFrames(false);
    if (!display.open([&] { return box.isPulling(); })) {
        state.SkipWithError("the display did not open");
        return;
    }

    size_t produced = 0;
    size_t received = 0;
    for (auto _ : state) {
        const size_t before = box.frameCount();
        std::atomic<size_t> sent = 0;
        auto producer = [&](double offset) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0;; ++i) {
                const auto due = start + std::chrono::duration<double>(offset + i / 30.0);
                if (due - start > std::chrono::duration<double>(seconds)) {
                    return;
                }
                std::this_thread::sleep_until(due);
                transmitter->sendImageWithData(jpeg);
                ++sent;
            }
        };
        std::thread first(producer, 0.0);
        std::thread second(producer, 1.0 / 60.0);
        first.join();
        second.join();
        // The last frame handed over may still be on its way.
        plat::testing::waitUntil([&] { return false; }, 0.2);
        produced += sent;
        received += box.frameCount() - before;
    }
    const double total = seconds * double(state.iterations());
    state.counters["received_fps"] = double(received) / total;
    state.counters["produced"] = double(produced);
    state.counters["dropped"] = double(produced - std::min(produced, received));
    state.SetBytesProcessed(int64_t(received) * int64_t(jpeg.size()));
    state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB JPEG");
}

BENCHMARK(ScreenBoxFramesFromTwoThreads)->Arg(5)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
