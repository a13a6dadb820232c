// The latest-frame buffer under load: two producers hand over frames at 120 frames/s each while the
// consumer's writes take 50 ms. Reports how long a sendData() call takes (p50, p99) and how many
// frames reach the consumer, next to a bare single-slot std::atomic<std::shared_ptr> exchange fed
// and drained the same way.

#include "app/sending/ZKBufferController.h"
#include "platform/core/DispatchQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducers = 2;
constexpr double kFramesPerSecond = 120.0;
constexpr auto kWrite = std::chrono::milliseconds(50);
constexpr auto kRun = std::chrono::seconds(3);
constexpr size_t kFrameBytes = 100 * 1024;

// Runs the producers, each handing `handOver` one frame per tick; returns every call's duration.
template <typename HandOver>
std::vector<double> produce(HandOver&& handOver) {
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            const auto tick =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFramesPerSecond));
            std::vector<double> mine;
            const auto end = Clock::now() + kRun;
            for (auto next = Clock::now(); next < end; next += tick) {
                std::this_thread::sleep_until(next);
                plat::Data frame(kFrameBytes, uint8_t(p + mine.size()));
                const auto start = Clock::now();
                handOver(std::move(frame));
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    return latencies;
}

void report(benchmark::State& state, std::vector<double> latencies, int delivered) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["frames_in"] = double(latencies.size());
    state.counters["delivered"] = delivered;
}

// A consumer like the projector sender: one write at a time, each taking kWrite.
class SlowConsumer : public ZKBufferControllerDelegate {
public:
    std::weak_ptr<ZKBufferController> buffer;
    std::atomic<int> delivered{0};

    bool readyToSendData() override { return !m_inFlight; }
    void sendData(const std::shared_ptr<const plat::Data>&) override {
        m_inFlight = true;
        ++delivered;
        plat::DispatchQueue::global().after(std::chrono::duration<double>(kWrite).count(), [this] {
            m_inFlight = false;
            if (auto owner = buffer.lock()) {
                owner->delegateDidBecomeReady();
            }
        });
    }

private:
    std::atomic<bool> m_inFlight{false};
};

void BufferController(benchmark::State& state) {
    for (auto _ : state) {
        auto consumer = std::make_shared<SlowConsumer>();
        auto buffer = ZKBufferController::create();
        consumer->buffer = buffer;
        buffer->setDelegate(consumer);
        buffer->startConsumerThreads();
        auto latencies = produce([&](plat::Data frame) { buffer->sendData(std::move(frame)); });
        std::this_thread::sleep_for(2 * kWrite);  // the last write ends
        report(state, std::move(latencies), consumer->delivered);
        buffer.reset();
        std::this_thread::sleep_for(2 * kWrite);  // pending completions find the buffer gone
    }
}
BENCHMARK(BufferController)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One slot: producers store the newest frame, a consumer thread takes it whenever its write is done.
void AtomicSingleSlot(benchmark::State& state) {
    for (auto _ : state) {
        std::atomic<std::shared_ptr<const plat::Data>> slot;
        std::atomic<bool> done{false};
        int delivered = 0;
        std::thread consumer([&] {
            while (!done) {
                if (slot.exchange(nullptr)) {
                    ++delivered;
                    std::this_thread::sleep_for(kWrite);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        auto latencies =
            produce([&](plat::Data frame) { slot.store(std::make_shared<const plat::Data>(std::move(frame))); });
        std::this_thread::sleep_for(2 * kWrite);
        done = true;
        consumer.join();
        report(state, std::move(latencies), delivered);
    }
}
BENCHMARK(AtomicSingleSlot)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
