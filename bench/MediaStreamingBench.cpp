// A film served to a fake projector over loopback, the way a receiver pulls it: one read request
// at position 0, then blocks of 32,768 bytes, one in flight, until the end-of-file notice. The
// file is MEDIA_FILE (a movie file name) and the fake writes what it receives to MEDIA_OUT;
// bench/media_streaming_vs_socat.sh makes the file, checks the copy and times socat on the same
// path.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKDPFImageSender.h"
#include "platform/core/Clock.h"
#include "tests/support/peers/FakeProjector.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

constexpr uint32_t kMediaTag = 8, kRead = 5, kEndOfFile = 7;

class Location : public ZKDPFImageSenderMediaStreamingDelegate {
public:
    explicit Location(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> mediaLocation() override { return m_path; }
    void projectorDidAcceptMediaStreaming() override {}
    void projectorDidRejectMediaStreaming() override {}
    void projectorDidEndMediaStreamingWithError(const std::optional<plat::Error>&) override {}
    void mediaStreamingTotalTime(uint32_t) override {}
    void mediaStreamingElapseTime(uint32_t) override {}

private:
    std::string m_path;
};

void ServeFilm(benchmark::State& state) {
    const char* file = std::getenv("MEDIA_FILE");
    const char* out = std::getenv("MEDIA_OUT");
    if (!file || !out) {
        state.SkipWithError("MEDIA_FILE and MEDIA_OUT name the film and the copy");
        return;
    }
    struct stat status {};
    stat(file, &status);
    std::mutex mutex;
    std::condition_variable ended;
    bool endOfFile = false;
    support::FakeProjector fake(
        {.keepPayloads = false, .mediaFilePath = out, .onFrame = [&](const support::ProjectorFrame& frame) {
             if (frame.tag == kMediaTag && frame.words[0] == kEndOfFile) {
                 std::lock_guard lock(mutex);
                 endOfFile = true;
                 ended.notify_all();
             }
         }});
    auto location = std::make_shared<Location>(file);
    auto sender = ZKDPFImageSender::create(fake.port());
    sender->setMediaStreamingDelegate(location);
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("2");
    sender->connectToProjector(projector);
    fake.waitForConnection();
    sender->requestForMediaStreaming();
    for (auto _ : state) {
        const double start = plat::Clock::now();
        fake.sendMediaCommand(kRead, 2, 0);
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return endOfFile; });
        state.SetIterationTime(plat::Clock::now() - start);
        state.counters["MB_per_s"] = double(status.st_size) / 1e6 / (plat::Clock::now() - start);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(status.st_size));
    sender->stopMediaStreaming();
    sender->disconnect();
}

}  // namespace

BENCHMARK(ServeFilm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
