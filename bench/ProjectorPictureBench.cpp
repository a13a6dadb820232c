// The picture path of the projector sender over loopback: a JPEG handed to the sender, through
// the latest-frame buffer, its consumer and the socket, to a fake projector that reads whole
// frames. One frame at a time (the next is handed over when the last has arrived), at 1280x720
// and 2048x1536. Next to it, in the same run, the same frame bytes written by a plain blocking
// socket to a reader that parses frames the same way. Counters: frames per second and the
// hand-over-to-arrival latency (p50, p99, milliseconds).

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKPicoByteOrder.h"
#include "app/sending/ZKPicoImage.h"
#include "bench/LoopbackSockets.h"
#include "bench/Pictures.h"
#include "platform/core/Clock.h"
#include "tests/support/peers/FakeProjector.h"

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <span>
#include <thread>

namespace {

const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

// The frame index rides in the last four bytes, after the JPEG's end marker.
plat::Data numbered(const plat::Data& jpeg, uint32_t index) {
    plat::Data frame = jpeg;
    ZKPicoByteOrder::appendU32(frame, index);
    return frame;
}

uint32_t indexOf(std::span<const uint8_t> bytes) {
    return ZKPicoByteOrder::readU32(bytes, bytes.size() - 4);
}

// Arrival times by frame index, filled by the receiving side.
class Arrivals {
public:
    void arrived(uint32_t index) {
        const double now = plat::Clock::now();
        std::lock_guard lock(m_mutex);
        m_times[index] = now;
        m_changed.notify_all();
    }
    double waitFor(uint32_t index) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_times.count(index) > 0; });
        return m_times[index];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint32_t, double> m_times;
};

void report(benchmark::State& state, std::vector<double>& latencies, double seconds) {
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))]; };
    state.counters["fps"] = double(latencies.size()) / seconds;
    state.counters["p50_ms"] = at(0.50) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
}

void SenderPictures(benchmark::State& state) {
    const auto jpeg = bench::pictureOf(int(state.range(0)), int(state.range(1)));
    Arrivals arrivals;
    support::FakeProjector fake({.keepPayloads = false, .onFrame = [&](const support::ProjectorFrame& frame) {
                                     if (frame.tag == 2 && frame.payload.size() >= 4) {
                                         arrivals.arrived(indexOf(frame.payload));
                                     }
                                 }});
    auto sender = ZKDPFImageSender::create(fake.port());
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("1");  // pictures flow at once, nothing is read
    sender->connectToProjector(projector);
    while (!sender->readyToSendImage()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<double> latencies;
    uint32_t index = 0;
    const double start = plat::Clock::now();
    for (auto _ : state) {
        auto frame = numbered(jpeg, index);
        const double handedOver = plat::Clock::now();
        sender->sendImageWithData(std::move(frame));
        latencies.push_back(arrivals.waitFor(index) - handedOver);
        ++index;
    }
    report(state, latencies, plat::Clock::now() - start);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jpeg.size()));
    state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB JPEG");
    sender->disconnect();
}

// Reads prefixed frames from one loopback connection and records each picture's index.
class BlockingReader {
public:
    explicit BlockingReader(Arrivals& arrivals) : m_arrivals(arrivals) {
        m_listener = bench::listenOnLoopback(m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~BlockingReader() {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

private:
    bool readFully(int fd, uint8_t* into, size_t count) {
        size_t done = 0;
        while (done < count) {
            ssize_t got = recv(fd, into + done, count - done, 0);
            if (got <= 0) {
                return false;
            }
            done += size_t(got);
        }
        return true;
    }
    void run() {
        int connection = accept(m_listener, nullptr, nullptr);
        std::vector<uint8_t> command;
        uint8_t prefix[8];
        while (connection >= 0 && readFully(connection, prefix, 8)) {
            command.resize(ZKPicoByteOrder::readU32(prefix, 4));
            if (!readFully(connection, command.data(), command.size())) {
                break;
            }
            m_arrivals.arrived(indexOf(command));
        }
        close(connection);
    }

    Arrivals& m_arrivals;
    int m_listener;
    uint16_t m_port;
    std::thread m_thread;
};

void BlockingSocketPictures(benchmark::State& state) {
    const auto jpeg = bench::pictureOf(int(state.range(0)), int(state.range(1)));
    Arrivals arrivals;
    BlockingReader reader(arrivals);
    int fd = bench::connectToLoopback(reader.port());
    auto sendAll = [&](const plat::Data& bytes) { return bench::sendAll(fd, bytes.data(), bytes.size()); };
    std::vector<double> latencies;
    uint32_t index = 0;
    const double start = plat::Clock::now();
    for (auto _ : state) {
        const double handedOver = plat::Clock::now();
        const plat::Data command = ZKPicoImage(numbered(jpeg, index)).data();
        plat::Data prefix;
        ZKPicoByteOrder::appendU32(prefix, index);
        ZKPicoByteOrder::appendU32(prefix, uint32_t(command.size()));
        if (!sendAll(prefix) || !sendAll(command)) {
            state.SkipWithError("send failed");
            break;
        }
        latencies.push_back(arrivals.waitFor(index) - handedOver);
        ++index;
    }
    if (!latencies.empty()) {
        report(state, latencies, plat::Clock::now() - start);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jpeg.size()));
    close(fd);
}

}  // namespace

BENCHMARK(SenderPictures)->Args({1280, 720})->Args({2048, 1536})->UseRealTime()->MinTime(2.0);
BENCHMARK(BlockingSocketPictures)->Args({1280, 720})->Args({2048, 1536})->UseRealTime()->MinTime(2.0);
