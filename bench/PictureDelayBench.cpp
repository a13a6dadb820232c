// How old a picture is when a receiver gets it, on the two picture paths: the screen box's MJPEG
// stream (the Cast receiver's path is the same server) and the projector channel. 1280x720 JPEG
// frames, each with its own number, are handed over at a steady rate in real time; the receiver
// either reads one frame every 200 ms through a 256 KiB receive buffer (slow: the system holding
// 256 KiB, or asked for 256 KiB and holding twice that) or reads as fast as it can (fast). Counters: frames handed over
// and read, the delay from hand-over to receipt (median and worst, ms), whether the numbers read only rise, and whether
// the last one read is the last one handed over.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKDPFImageSender.h"
#include "bench/Pictures.h"
#include "bench/ScreenBoxDisplay.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "tests/support/NumberedJpeg.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeProjector.h"
#include "tests/support/peers/FakeScreenBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr double kSlowInterval = 0.2;

struct Run {
    int frames;         // handed over
    double interval;    // between hand-overs, seconds
    bool slow;          // the receiver reads one frame every kSlowInterval
    int receiveBuffer;  // asked for (the system holds twice as much); 0: the system's own
};

// Slow through a 256 KiB buffer as the system holds it, slow through a 256 KiB buffer as asked
// for, fast.
const Run kRuns[] = {{100, 0.020, true, 128 * 1024}, {100, 0.020, true, 256 * 1024}, {300, 1.0 / 60, false, 0}};

// Hands the numbered frames over on a thread of its own, noting when each went.
class Producer {
public:
    Producer(const Run& run, std::function<void(plat::Data)> handOver) {
        const auto jpeg = bench::pictureOf(1280, 720);
        for (int i = 0; i < run.frames; ++i) {
            m_frames.push_back(support::numberedJpeg(jpeg, uint32_t(i)));
        }
        m_thread = std::thread([this, run, handOver = std::move(handOver)] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < run.frames; ++i) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(i * run.interval));
                {
                    std::lock_guard lock(m_lock);
                    m_handedOver[uint32_t(i)] = plat::Clock::now();
                }
                handOver(m_frames[size_t(i)]);
            }
            m_done = true;
        });
    }
    ~Producer() { m_thread.join(); }
    bool done() const { return m_done; }
    double handedOver(uint32_t number) const {
        std::lock_guard lock(m_lock);
        auto found = m_handedOver.find(number);
        return found == m_handedOver.end() ? 0 : found->second;
    }

private:
    std::vector<plat::Data> m_frames;
    mutable std::mutex m_lock;
    std::map<uint32_t, double> m_handedOver;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// Frame numbers and receipt times into the counters.
void report(benchmark::State& state, const Run& run, const Producer& producer,
            const std::vector<std::pair<uint32_t, double>>& received) {
    std::vector<double> delays;
    bool rising = true;
    for (size_t i = 0; i < received.size(); ++i) {
        delays.push_back((received[i].second - producer.handedOver(received[i].first)) * 1000);
        rising = rising && (i == 0 || received[i].first > received[i - 1].first);
    }
    std::sort(delays.begin(), delays.end());
    state.counters["handed_over"] = run.frames;
    state.counters["read"] = double(received.size());
    state.counters["median_ms"] = delays.empty() ? 0 : delays[delays.size() / 2];
    state.counters["worst_ms"] = delays.empty() ? 0 : delays.back();
    state.counters["rising"] = rising;
    state.counters["last_is_last"] = !received.empty() && received.back().first == uint32_t(run.frames - 1);
}

void ScreenBoxPictureDelay(benchmark::State& state) {
    const Run run = kRuns[state.range(0)];
    bench::ScreenBoxDisplay display;
    auto& box = display.box;
    auto& transmitter = display.transmitter;
    box.setPacedPull(run.receiveBuffer);
    if (!display.open([&] { return box.pacedReader() != nullptr; })) {
        state.SkipWithError("the display did not open");
        return;
    }
    auto reader = box.pacedReader();
    for (auto _ : state) {
        std::vector<std::pair<uint32_t, double>> received;
        Producer producer(run, [&](plat::Data frame) { transmitter->sendImageWithData(std::move(frame)); });
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1;; ++i) {
            if (run.slow) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(i * kSlowInterval));
            }
            auto frame = reader->readFrame(producer.done() ? 1.0 : 10.0);
            if (!frame) {
                break;
            }
            received.emplace_back(support::jpegNumber(frame->jpeg).value_or(0), frame->time);
        }
        report(state, run, producer, received);
    }
}

void ProjectorPictureDelay(benchmark::State& state) {
    const Run run = kRuns[state.range(0)];
    TestHome home;
    std::mutex lock;
    std::vector<std::pair<uint32_t, double>> received;  // guarded by lock
    auto count = [&] {
        std::lock_guard hold(lock);
        return received.size();
    };
    support::FakeProjector fake({.receiveBuffer = run.receiveBuffer,
                                 .keepPayloads = false,
                                 .onFrame =
                                     [&](const support::ProjectorFrame& frame) {
                                         if (frame.tag == 2 && frame.words[0] == 1) {
                                             std::lock_guard hold(lock);
                                             received.emplace_back(support::jpegNumber(frame.payload).value_or(0),
                                                                   frame.arrival);
                                         }
                                     },
                                 .pacedPictures = run.slow});
    auto sender = ZKDPFImageSender::create(fake.port());
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("1");
    sender->connectToProjector(projector);
    if (!fake.waitForConnection()) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        Producer producer(run, [&](plat::Data frame) { sender->sendImageWithData(std::move(frame)); });
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1;; ++i) {
            const double patience = producer.done() ? 1.0 : 10.0;
            if (run.slow) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(i * kSlowInterval));
                if (!fake.readPicture(patience)) {
                    break;
                }
            } else if (const size_t seen = count(); !fake.waitFor([&] { return count() > seen; }, patience)) {
                break;
            }
        }
        std::lock_guard hold(lock);
        report(state, run, producer, received);
    }
    sender->disconnect();
}

// The argument picks the run.
BENCHMARK(ScreenBoxPictureDelay)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ProjectorPictureDelay)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
