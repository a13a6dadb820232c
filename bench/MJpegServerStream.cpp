// 1280x720 JPEG frames streamed to one `ffmpeg -f mpjpeg -i … -f null -` client (copying, or
// decoding with decode:1) over loopback: from our MJPEG server, fed as fast as it is ready, and from ffmpeg's own
// MPJPEG muxer
// (`-f mpjpeg -listen 1`) serving the same frames. Each iteration is one client run of kFrames
// frames, timed from starting the client to its exit. LUMORA_BENCH_FRAMES names a folder of
// frame000.jpg, frame001.jpg, … (bench/mjpeg_vs_ffmpeg.sh makes them).

#include "app/sending/ZKMJpegHttpServer.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Enough that the client's start-up (85-90 ms on either side) is under 5 % of a run: a run of the
// faster side takes 2.4 s or more at 25,000 frames a second, so its start is at most 3.8 %.
constexpr int kFrames = 60000;

const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

std::filesystem::path framesFolder() {
    const char* folder = std::getenv("LUMORA_BENCH_FRAMES");
    return folder ? folder : "";
}

std::vector<plat::Data> loadFrames() {
    std::vector<plat::Data> frames;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.jpg", i);
        std::ifstream in(framesFolder() / name, std::ios::binary);
        if (!in) {
            break;
        }
        frames.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return frames;
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

bool exited(pid_t pid, int* status) {
    return waitpid(pid, status, WNOHANG) == pid;
}

// With `decode` the client decodes every frame, as `-f null` does by default; without, it copies.
std::vector<std::string> client(uint16_t port, int packets, bool decode) {
    std::vector<std::string> args{"ffmpeg",    "-nostdin",
                                  "-loglevel", "error",
                                  "-f",        "mpjpeg",
                                  "-i",        "http://127.0.0.1:" + std::to_string(port),
                                  "-frames:v", std::to_string(packets)};
    if (!decode) {
        args.insert(args.end(), {"-c:v", "copy"});
    }
    args.insert(args.end(), {"-f", "null", "-"});
    return args;
}

uint16_t freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// True once something listens on the loopback port (read from /proc, so that the one connection
// ffmpeg accepts is not spent on a probe).
bool listening(uint16_t port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    char local[8];
    std::snprintf(local, sizeof local, ":%04X", port);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state;
        fields >> slot >> localAddress >> remoteAddress >> state;
        if (localAddress.ends_with(local) && state == "0A") {
            return true;
        }
    }
    return false;
}

// Totals over all iterations; the rates divide them by the measured time.
void report(benchmark::State& state, double frames, double bytes) {
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

size_t bytesOfFrames(const std::vector<plat::Data>& frames, int count) {
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        bytes += frames[size_t(i) % frames.size()].size();
    }
    return bytes;
}

void OurServer(benchmark::State& state) {
    auto frames = loadFrames();
    if (frames.empty()) {
        state.SkipWithError("no frames in LUMORA_BENCH_FRAMES");
        return;
    }
    double totalFrames = 0;
    double totalBytes = 0;
    for (auto _ : state) {
        auto server = ZKMJpegHttpServer::create();
        std::mutex lock;
        std::condition_variable readyChanged;
        int readyCalls = 0;
        server->setReceiverAddress("127.0.0.1");
        server->setReadyHandler([&] {
            std::lock_guard guard(lock);
            ++readyCalls;
            readyChanged.notify_one();
        });
        server->startOnPort(
            0, [] {}, [](auto&) {});

        auto start = std::chrono::steady_clock::now();
        // Each frame part is followed by an empty one, which ffmpeg counts as a packet too.
        pid_t pid = spawn(client(server->port(), 2 * kFrames, state.range(0) != 0));
        int status = 0;
        server->sendJpgData(frames[0]);
        for (int sent = 1; !exited(pid, &status); ++sent) {
            std::unique_lock guard(lock);
            if (!readyChanged.wait_for(guard, std::chrono::milliseconds(20), [&] { return readyCalls >= sent; })) {
                --sent;
                continue;
            }
            guard.unlock();
            server->sendJpgData(frames[size_t(sent) % frames.size()]);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        server->stop();
        // The frames whose writes completed: a decoding client may take more than it outputs.
        std::lock_guard guard(lock);
        totalFrames += readyCalls;
        totalBytes += double(bytesOfFrames(frames, readyCalls));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg client failed");
            return;
        }
    }
    report(state, totalFrames, totalBytes);
}

void FfmpegMuxer(benchmark::State& state) {
    auto frames = loadFrames();
    if (frames.empty()) {
        state.SkipWithError("no frames in LUMORA_BENCH_FRAMES");
        return;
    }
    for (auto _ : state) {
        uint16_t port = freePort();
        pid_t server = spawn({"ffmpeg", "-nostdin", "-loglevel", "quiet", "-stream_loop", "-1", "-framerate", "30",
                              "-i", (framesFolder() / "frame%03d.jpg").string(), "-c:v", "copy", "-f", "mpjpeg",
                              "-listen", "1", "http://127.0.0.1:" + std::to_string(port)});
        while (!listening(port)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        auto start = std::chrono::steady_clock::now();
        pid_t pid = spawn(client(port, kFrames, state.range(0) != 0));
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg client failed");
            return;
        }
    }
    report(state, double(kFrames) * double(state.iterations()),
           double(bytesOfFrames(frames, kFrames)) * double(state.iterations()));
}

BENCHMARK(OurServer)->ArgName("decode")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FfmpegMuxer)
    ->ArgName("decode")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
