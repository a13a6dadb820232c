// File serving: 1 MB byte ranges at random offsets of a large file, fetched one after another over
// one kept-alive connection, from our HttpServer and from nginx serving the same file in the same
// run (bench/compare/file_serving.sh starts nginx and makes the file). Then wrk's load against our
// server, with the server's resident memory before and after.

#include "platform/http/HttpServer.h"

#include <curl/curl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

extern char** environ;

namespace {

constexpr uint64_t kRangeSize = 1 << 20;

const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

std::filesystem::path folder() {
    const char* dir = std::getenv("LUMORA_BENCH_FILE_DIR");
    return dir ? dir : "";
}

plat::http::HttpServer& ourServer() {
    static auto server = [] {
        auto made = plat::http::HttpServer::create();
        made->setDocumentRoot(folder());
        made->setBindAddress("127.0.0.1");
        if (made->start()) {
            std::cerr << "server did not start\n";
            std::exit(1);
        }
        return made;
    }();
    return *server;
}

size_t discard(char*, size_t size, size_t count, void* total) {
    *static_cast<uint64_t*>(total) += size * count;
    return size * count;
}

void fetchRandomRanges(benchmark::State& state, const std::string& url) {
    uint64_t size = std::filesystem::file_size(folder() / "big.bin");
    std::mt19937_64 random(42);
    CURL* easy = curl_easy_init();
    uint64_t received = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    for (auto _ : state) {
        uint64_t first = random() % (size - kRangeSize);
        std::string range = std::to_string(first) + "-" + std::to_string(first + kRangeSize - 1);
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        long status = 0;
        if (curl_easy_perform(easy) != CURLE_OK ||
            (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 206)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(received));
    curl_easy_cleanup(easy);
}

void RandomRangesOurs(benchmark::State& state) {
    fetchRandomRanges(state, "http://127.0.0.1:" + std::to_string(ourServer().listeningPort()) + "/big.bin");
}

void RandomRangesNginx(benchmark::State& state) {
    const char* port = std::getenv("LUMORA_BENCH_NGINX_PORT");
    if (!port) {
        state.SkipWithError("LUMORA_BENCH_NGINX_PORT not set");
        return;
    }
    fetchRandomRanges(state, std::string("http://127.0.0.1:") + port + "/big.bin");
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// wrk -t2 -c50 -d5s against a 1 MB file of our server; its report goes to standard error.
void WrkLoadOurs(benchmark::State& state) {
    std::string url = "http://127.0.0.1:" + std::to_string(ourServer().listeningPort()) + "/1mb.bin";
    long before = residentKilobytes();
    for (auto _ : state) {
        std::vector<std::string> args{"wrk", "-t2", "-c50", "-d5s", url};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);  // the report stays off our output
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "wrk", &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
            status != 0) {
            state.SkipWithError("wrk failed");
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    state.counters["rss_before_kb"] = double(before);
    state.counters["rss_after_kb"] = double(residentKilobytes());
}

// Repetitions of the two sides alternate with --benchmark_enable_random_interleaving=true.
BENCHMARK(RandomRangesOurs)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(RandomRangesNginx)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(WrkLoadOurs)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
